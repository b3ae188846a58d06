/*
 * Emulates registry keys with INI-style text files: a per-user file over an optional system-wide
 * one, with key paths and value names matched by case folding. Nothing is cached. Every query
 * reloads both files, and every write loads the user file alone, changes it and saves it whole, so
 * the system file is only ever read. RegKey itself holds just the joined key path and whether it
 * is open and writable.
 */
#include "platform/registry.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace platform {
namespace {

struct Value {
    QString name;  // as written
    std::uint32_t type = REG_SZ;
    QString text;
    std::uint32_t dword = 0;
};

struct Key {
    QString path;  // as written
    std::vector<Value> values;
};

// Case-insensitive map from key path to key.
using Store = std::map<QString, Key>;

QString Fold(const QString& s) { return s.toCaseFolded(); }

// Escaping keeps every value on one line of the file; e.g. a text holding a newline is written as
// a backslash followed by n.
QString Escape(const QString& s) {
    QString out;
    for (QChar c : s) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

QString Unescape(const QString& s) {
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const QChar n = s[++i];
            // Any other escaped character stands for itself, and a lone backslash at the end is
            // kept.
            out += n == 'n' ? QChar('\n') : n == 'r' ? QChar('\r') : n;
        } else {
            out += s[i];
        }
    }
    return out;
}

Store LoadFile(const fs::path& path) {
    Store store;
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return store;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    Key* current = nullptr;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#'))
            continue;
        // Sections with the same folded path merge into one key, which keeps the first spelling
        // seen.
        if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
            const QString path = trimmed.mid(1, trimmed.size() - 2);
            Key& k = store[Fold(path)];
            if (k.path.isEmpty())
                k.path = path;
            current = &k;
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // Value lines before the first section, and lines without '=', are ignored.
        if (!current || eq < 0)
            continue;
        Value v;
        v.name = line.left(eq).trimmed();
        if (v.name == "@")
            v.name.clear();
        // The data is not trimmed, so the type prefix must follow '=' directly; "x = REG_SZ:y" is
        // dropped.
        const QString data = line.mid(eq + 1);
        if (data.startsWith("REG_DWORD:")) {
            bool ok = false;
            v.type = REG_DWORD;
            // Base 0 accepts both "0x10" and "16" as sixteen; an unparsable number drops the line.
            v.dword = data.mid(10).trimmed().toUInt(&ok, 0);
            if (!ok)
                continue;
        } else if (data.startsWith("REG_SZ:")) {
            v.type = REG_SZ;
            v.text = Unescape(data.mid(7));
        } else {
            continue;
        }
        // A repeated name replaces the earlier one, so the last line for a name wins.
        std::erase_if(current->values, [&](const Value& o) { return Fold(o.name) == Fold(v.name); });
        current->values.push_back(std::move(v));
    }
    return store;
}

bool Save(const Store& store) {
    const fs::path path = RegistryFilePath();
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    QSaveFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    out << "; Tessaly registry\n";
    // Keys come out in folded-path order, not in the order they were read. A DWORD is written as
    // eight hex digits, e.g. 255 as 0x000000ff.
    for (const auto& [folded, key] : store) {
        out << "\n[" << key.path << "]\n";
        for (const auto& v : key.values) {
            out << (v.name.isEmpty() ? QStringLiteral("@") : v.name) << '=';
            if (v.type == REG_DWORD)
                out << "REG_DWORD:0x" << QString::number(v.dword, 16).rightJustified(8, '0') << '\n';
            else
                out << "REG_SZ:" << Escape(v.text) << '\n';
        }
    }
    out.flush();
    // commit replaces the file only when everything was written, so a failed save leaves the old
    // file in place.
    return file.commit();
}

bool StoreWritable() {
    const fs::path path = RegistryFilePath();
    std::error_code ec;
    // An existing file also needs a writable folder, since QSaveFile writes a new file beside it
    // and renames it.
    if (fs::exists(path, ec))
        return fs::is_regular_file(path, ec) && ::access(path.c_str(), W_OK) == 0 &&
               ::access(path.parent_path().c_str(), W_OK) == 0;
    // The folders still to be made go below the nearest existing folder.
    fs::path dir = path.parent_path();
    while (!dir.empty() && !fs::exists(dir, ec))
        dir = dir.parent_path();
    // E.g. for ~/.config/tessaly/registry.ini with only ~/.config present, ~/.config must be
    // writable. A relative path whose folders are all missing ends empty and counts as not
    // writable.
    return !dir.empty() && fs::is_directory(dir, ec) && ::access(dir.c_str(), W_OK) == 0;
}

QString JoinPath(HKey root, const QString& subkey) {
    QString sub = subkey;
    while (sub.startsWith('\\'))
        sub.remove(0, 1);
    while (sub.endsWith('\\'))
        sub.chop(1);
    // E.g. CurrentUser with "\Software\X\" gives "HKEY_CURRENT_USER\Software\X"; an empty subkey
    // names the root itself.
    return sub.isEmpty() ? RootName(root) : RootName(root) + "\\" + sub;
}

const Value* StoreValue(const Store& store, const QString& keyPath, const QString& name) {
    auto it = store.find(Fold(keyPath));
    if (it == store.end())
        return nullptr;
    for (const auto& v : it->second.values)
        if (Fold(v.name) == Fold(name))
            return &v;
    return nullptr;
}

// A key exists when it or a key below it is in the store.
bool StoreHasKey(const Store& store, const QString& keyPath) {
    const QString folded = Fold(keyPath);
    if (store.count(folded) > 0)
        return true;
    // Keys beginning with the folded path plus a backslash sort together from lower_bound, so
    // checking the first one is enough. The backslash keeps "...\ab" from counting as below
    // "...\a".
    const auto below = store.lower_bound(folded + "\\");
    return below != store.end() && below->first.startsWith(folded + "\\");
}

// What a program sees: the per-user store over the system-wide one.
struct Layers {
    Store user;
    Store system;

    // User values shadow system values of the same name, while a key exists if either file has it.
    bool HasKey(const QString& keyPath) const { return StoreHasKey(user, keyPath) || StoreHasKey(system, keyPath); }
    const Value* FindValue(const QString& keyPath, const QString& name) const {
        if (const Value* v = StoreValue(user, keyPath, name))
            return v;
        return StoreValue(system, keyPath, name);
    }
};

Store Load() { return LoadFile(RegistryFilePath()); }

Layers LoadLayers() {
    Layers layers{Load(), {}};
    if (const auto system = SystemRegistryFilePath())
        layers.system = LoadFile(*system);
    return layers;
}

}  // namespace

std::optional<fs::path> SystemRegistryFilePath() {
    if (const char* env = std::getenv("TESSALY_SYSTEM_REGISTRY"); env && *env)
        return fs::path(env);
    // Naming a user file through TESSALY_REGISTRY without naming a system file leaves no system
    // layer, so that file alone is seen.
    if (const char* env = std::getenv("TESSALY_REGISTRY"); env && *env)
        return std::nullopt;
    return fs::path(TESSALY_SYSTEM_REGISTRY_FILE);
}

fs::path RegistryFilePath() {
    if (const char* env = std::getenv("TESSALY_REGISTRY"); env && *env)
        return fs::path(env);
    if (const char* cfg = std::getenv("XDG_CONFIG_HOME"); cfg && *cfg)
        return fs::path(cfg) / "tessaly" / "registry.ini";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".config" / "tessaly" / "registry.ini";
}

QString RootName(HKey root) {
    switch (root) {
    case HKey::ClassesRoot: return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKey::CurrentUser: return QStringLiteral("HKEY_CURRENT_USER");
    case HKey::LocalMachine: return QStringLiteral("HKEY_LOCAL_MACHINE");
    }
    return {};
}

long RegKey::Open(HKey root, const QString& subkey, RegAccess access) {
    Close();
    const QString path = JoinPath(root, subkey);
    // Read access needs only that the key exists in either file.
    if (!LoadLayers().HasKey(path))
        return kErrorFileNotFound;
    // Writes go to the user file only, so write access is refused up front when that file cannot
    // be saved.
    if (access == RegAccess::AllAccess && !StoreWritable())
        return kErrorAccessDenied;
    m_keyPath = path;
    m_open = true;
    m_writable = access == RegAccess::AllAccess;
    return kErrorSuccess;
}

long RegKey::Create(HKey root, const QString& subkey) {
    Close();
    if (!StoreWritable())
        return kErrorAccessDenied;
    const QString path = JoinPath(root, subkey);
    // A key that exists in either file is not written again; a new key is saved at once as an
    // empty section of the user file.
    if (!LoadLayers().HasKey(path)) {
        Store store = Load();
        store[Fold(path)].path = path;
        if (!Save(store))
            return kErrorAccessDenied;
    }
    m_keyPath = path;
    m_open = true;
    m_writable = true;
    return kErrorSuccess;
}

void RegKey::Close() {
    m_keyPath.clear();
    m_open = false;
    m_writable = false;
}

long RegKey::QueryValue(const QString& name, std::uint32_t* type, std::span<std::byte> data, std::uint32_t* size) const {
    if (!m_open)
        return kErrorInvalidData;
    const Layers layers = LoadLayers();
    const Value* v = layers.FindValue(m_keyPath, name);
    if (!v)
        return kErrorFileNotFound;
    std::vector<std::byte> bytes;
    // The bytes follow the Windows layout: a DWORD as four little-endian bytes, a string as
    // UTF-16LE plus a two-byte terminator; e.g. "ab" is 61 00 62 00 00 00, size 6.
    if (v->type == REG_DWORD) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::byte>((v->dword >> (8 * i)) & 0xFF));
    } else {
        for (QChar c : v->text) {
            bytes.push_back(static_cast<std::byte>(c.unicode() & 0xFF));
            bytes.push_back(static_cast<std::byte>(c.unicode() >> 8));
        }
        bytes.push_back(std::byte{0});
        bytes.push_back(std::byte{0});
    }
    // Type and size are set before the length check, so a call with an empty span learns the size
    // needed and gets kErrorMoreData.
    if (type)
        *type = v->type;
    if (size)
        *size = static_cast<std::uint32_t>(bytes.size());
    if (bytes.size() > data.size())
        return kErrorMoreData;
    std::memcpy(data.data(), bytes.data(), bytes.size());
    return kErrorSuccess;
}

bool RegKey::QueryString(const QString& name, QString* value) const {
    if (!m_open)
        return false;
    const Layers layers = LoadLayers();
    const Value* v = layers.FindValue(m_keyPath, name);
    // A value of the other type fails like a missing one and leaves *value untouched.
    if (!v || v->type != REG_SZ)
        return false;
    *value = v->text;
    return true;
}

bool RegKey::QueryDword(const QString& name, std::uint32_t* value) const {
    if (!m_open)
        return false;
    const Layers layers = LoadLayers();
    const Value* v = layers.FindValue(m_keyPath, name);
    if (!v || v->type != REG_DWORD)
        return false;
    *value = v->dword;
    return true;
}

namespace {
long Put(const QString& keyPath, bool writable, Value value) {
    if (!writable)
        return kErrorAccessDenied;
    Store store = Load();
    // The key is added to the user file if missing, e.g. when it exists only in the system file.
    Key& k = store[Fold(keyPath)];
    if (k.path.isEmpty())
        k.path = keyPath;
    // The old value of the same folded name is replaced, moves to the end, and takes the new
    // name's spelling.
    std::erase_if(k.values, [&](const Value& o) { return Fold(o.name) == Fold(value.name); });
    k.values.push_back(std::move(value));
    return Save(store) ? kErrorSuccess : kErrorAccessDenied;
}
}  // namespace

long RegKey::SetString(const QString& name, const QString& value) {
    // Only a key opened with AllAccess or made by Create can be written.
    return Put(m_keyPath, m_open && m_writable, Value{name, REG_SZ, value, 0});
}

long RegKey::SetDword(const QString& name, std::uint32_t value) {
    return Put(m_keyPath, m_open && m_writable, Value{name, REG_DWORD, {}, value});
}

long RegKey::DeleteValue(const QString& name) {
    if (!m_open || !m_writable)
        return kErrorAccessDenied;
    Layers layers = LoadLayers();
    if (!StoreValue(layers.user, m_keyPath, name))
        return StoreValue(layers.system, m_keyPath, name) ? kErrorAccessDenied : kErrorFileNotFound;
    std::erase_if(layers.user[Fold(m_keyPath)].values, [&](const Value& o) { return Fold(o.name) == Fold(name); });
    return Save(layers.user) ? kErrorSuccess : kErrorAccessDenied;
}

}  // namespace platform
