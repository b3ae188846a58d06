/*
 * Drives Word automation objects by member name for the tests. Each call looks the member up in
 * the binding of the given Word version and interface, then invokes it with that member's dispid
 * and kind. Obj carries the interface alongside the pointer, and Get tags each returned object
 * with the member's result interface, so chained lookups hit the right table. Open and SaveAs
 * build the argument lists the repair routines pass, lengthened per version. PrivateEnvironment
 * points the cache and registry at a temporary folder, and Env() makes one for the whole program
 * on first use.
 */
#include "WordCall.h"

#include "platform/codepage.h"
#include "platform/processes.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

namespace wordtest {

// Optional arguments go by reference; True and False are two-byte integers 1 and 0.
Variant True() { return Variant::I2(1).ByRef(); }
Variant False() { return Variant::I2(0).ByRef(); }
// An error variant holding DISP_E_PARAMNOTFOUND is the automation way to leave an optional
// argument out.
Variant Omitted() { return Variant::Error(automation::DISP_E_PARAMNOTFOUND).ByRef(); }
Variant VarStr(const QString& s) { return Variant::Bstr(s).ByRef(); }
Variant VarI4(int v) { return Variant::I4(v).ByRef(); }
// By-value forms, for parameters the binding does not take by reference.
Variant Str(const QString& s) { return Variant::Bstr(s); }
Variant I4(int v) { return Variant::I4(v); }
Variant Ref(const Obj& o) { return Variant::Dispatch(o.get()); }

// A member absent from the version's binding throws DISP_E_MEMBERNOTFOUND before anything is
// invoked.
Variant Call(WordVersion version, const Obj& o, const char* member, std::initializer_list<Variant> args) {
    const auto* m = automation::FindWordMemberByName(version, o.iface(), member);
    if (!m)
        throw automation::AutomationException(automation::DISP_E_MEMBERNOTFOUND,
                                              QStringLiteral("no member %1 in this binding").arg(member));
    std::vector<Variant> list(args);
    return o.get()->Invoke(m->dispid, m->kind, list);
}

Obj Get(WordVersion version, const Obj& o, const char* member, std::initializer_list<Variant> args) {
    const auto* m = automation::FindWordMemberByName(version, o.iface(), member);
    // Call runs before m is used, so a missing member has already thrown by then.
    Variant r = Call(version, o, member, args);
    return Obj(r.DetachDispatch(), m->resultInterface);
}

int GetI4(WordVersion version, const Obj& o, const char* member) { return Call(version, o, member).ToI4(); }

// Sends the value as the only argument; the binding's kind for the member decides whether it is a
// property put.
void Put(WordVersion version, const Obj& o, const char* member, const Variant& value) { Call(version, o, member, {value}); }

// Argument counts: Word97 10, Word2000 12, Word2002 15, Word2003 16.
Obj Open(WordVersion v, const Obj& documents, const QString& file) {
    std::vector<Variant> a = {VarStr(file), False(), False(), False(), VarStr(""), VarStr(""),
                              False(), VarStr(""), VarStr(""), Omitted()};
    if (v != WordVersion::Word97)
        a.insert(a.end(), {False(), False()});
    if (v == WordVersion::Word2002 || v == WordVersion::Word2003)
        a.insert(a.end(), {Omitted(), Omitted(), Omitted()});
    if (v == WordVersion::Word2003)
        a.push_back(Omitted());
    const auto* m = automation::FindWordMemberByName(v, WordInterface::Documents, "Open");
    Variant r = documents.get()->Invoke(m->dispid, m->kind, a);
    return Obj(r.DetachDispatch(), WordInterface::Document);
}

// Word97 and Word2000 get 11 arguments; Word2002 and Word2003 get 16.
void SaveAs(WordVersion v, const Obj& document, const QString& file, int format) {
    std::vector<Variant> a = {VarStr(file), VarI4(format), False(), VarStr(""), False(), VarStr(""),
                              False(), False(), False(), False(), False()};
    if (v == WordVersion::Word2002 || v == WordVersion::Word2003)
        a.insert(a.end(), {False(), False(), False(), VarI4(0), False()});
    const auto* m = automation::FindWordMemberByName(v, WordInterface::Document, "SaveAs");
    document.get()->Invoke(m->dispid, m->kind, a);
}

// The first argument False keeps changes from being saved.
void CloseNoSave(WordVersion v, const Obj& document) { Call(v, document, "Close", {False(), True(), False()}); }
void Quit(WordVersion v, const Obj& app) { Call(v, app, "Quit", {False(), True(), False()}); }

// The Word2003 binding takes two further arguments, passed omitted.
void Protect(WordVersion v, const Obj& document) {
    if (v == WordVersion::Word2003)
        Call(v, document, "Protect", {I4(2), False(), VarStr("kov41tep"), Omitted(), Omitted()});
    else
        Call(v, document, "Protect", {I4(2), False(), VarStr("kov41tep")});
}

// QTemporaryDir replaces XXXXXX with a unique suffix. The variables are set at once, so only code
// that reads them after construction sees the private folder.
PrivateEnvironment::PrivateEnvironment() : m_dir(QDir::tempPath() + "/tessaly-wordserver-test-XXXXXX") {
    qputenv("XDG_CACHE_HOME", (m_dir.path() + "/cache").toUtf8());
    qputenv("TESSALY_REGISTRY", (m_dir.path() + "/registry.ini").toUtf8());
}

// Truncates on every call, so the file only ever holds this one CurVer value.
void PrivateEnvironment::SetCurVer(const QString& value) {
    QFile f(m_dir.path() + "/registry.ini");
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(QStringLiteral("[HKEY_CLASSES_ROOT\\Word.Application\\CurVer]\n@=REG_SZ:%1\n").arg(value).toUtf8());
}

PrivateEnvironment& Env() {
    // Made on the first call and kept until the program ends, when its folder is removed.
    static PrivateEnvironment env;
    return env;
}

std::filesystem::path CorpusDir() { return TESSALY_CORPUS_DIR; }

QString Normalised(QString text) {
    // CRLF becomes two newlines, and the empty line between them is dropped below. For example, "a
    // \r\n\r\n b" gives "a\nb".
    text.replace('\r', '\n');
    QStringList lines;
    for (const QString& l : text.split('\n'))
        if (!l.trimmed().isEmpty())
            lines << l.trimmed();
    return lines.join('\n');
}

QString ReadTextFile(const std::filesystem::path& p) {
    QFile f(QString::fromStdString(p.string()));
    // A file that cannot be opened reads as an empty string.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return platform::AnsiToUtf16(f.readAll().toStdString());
}

int CountProcessesWith(const QString& needle) {
    int n = 0;
    // Counts every process in the snapshot whose command line contains needle; the shown code does
    // not filter by user.
    for (const auto& p : platform::SnapshotProcesses())
        if (p.CommandLine().contains(needle))
            ++n;
    return n;
}

}  // namespace wordtest
