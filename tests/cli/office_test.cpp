// tessaly-repair's run through the real Word server on LibreOffice, on
// damaged corpus documents (their compound-file signature overwritten).
#include "RepairCommand.h"

#include "app/RecoveryApp.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "tempdir/TempDir.h"
#include "wordserver/WordServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

fs::path Damaged(const testing_support::TempDir& dir, const fs::path& source, const std::string& name) {
    const fs::path out = dir.host() / "in" / name;
    fs::create_directories(out.parent_path());
    fs::copy_file(source, out, fs::copy_options::overwrite_existing);
    std::fstream f(out, std::ios::in | std::ios::out | std::ios::binary);
    f.write("TESSALY-DAMAGED-SIGNATUR", 24);
    return out;
}

// A private registry naming Word 2003, cache and temporary folder for one
// test, the server registered; the variables go again at its end.
class OfficeRun {
public:
    OfficeRun(const testing_support::TempDir& dir, const std::string& tmpName) {
        ::setenv("TESSALY_REGISTRY", (dir.host() / "registry.ini").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (dir.host() / "cache").c_str(), 1);
        ::setenv("TMPDIR", (dir.host() / tmpName).c_str(), 1);
        fs::create_directories(dir.host() / tmpName);
        platform::RegKey key;
        key.Create(platform::HKey::ClassesRoot, "Word.Application\\CurVer");
        key.SetString(QString(), "Word.Application.11");
        key.Close();
        ResetTheApp();
        wordserver::RegisterWordServer();
    }
    ~OfficeRun() {
        for (const char* name : {"TESSALY_REGISTRY", "XDG_CACHE_HOME", "TMPDIR", "LC_ALL"})
            ::unsetenv(name);
    }
};

}  // namespace

TEST(RepairCommandOffice, RepairsDamagedCorpusDocumentsEndToEnd) {
    const fs::path corpus = TESSALY_CORPUS_DIR;
    const fs::path sample = corpus / "antiword" / "testdoc.doc";
    if (!fs::exists(sample))
        GTEST_SKIP() << "corpus not present";
    testing_support::TempDir dir;
    const OfficeRun run(dir, "tmp");
    fs::create_directories(dir.host() / "out");
    platform::RecordingMessageSink boxes;
    Damaged(dir, sample, "one.doc");
    const QString in = QString::fromStdString((dir.host() / "in").string());
    const QString out = QString::fromStdString((dir.host() / "out").string());

    EXPECT_EQ(repair_cli::RunMain({"--out", out, in}, stdout, stderr), repair_cli::kAllRepaired)
        << boxes.Texts().join(" | ").toStdString();
    EXPECT_TRUE(fs::exists(dir.host() / "out" / "Recovered_1_ONE.DOC"));

    ResetTheApp();
    EXPECT_EQ(repair_cli::RunMain({"--text", in}, stdout, stderr), repair_cli::kAllRepaired)
        << boxes.Texts().join(" | ").toStdString();
    EXPECT_TRUE(fs::exists(dir.host() / "in" / "recovered_one.txt"));
    EXPECT_FALSE(TheApp().IsWordRunning());
}

// Under LANG=C a file with a non-ASCII name, with the work folder below a
// non-ASCII folder too, is repaired under its own name: paths reach the
// office unchanged whatever the locale.
TEST(RepairCommandOffice, NonAsciiNamesUnderTheCLocale) {
    const fs::path sample = fs::path(TESSALY_CORPUS_DIR) / "antiword" / "testdoc.doc";
    if (!fs::exists(sample))
        GTEST_SKIP() << "corpus not present";
    testing_support::TempDir dir;
    const OfficeRun run(dir, "tmp-\xC3\xBC");
    ::setenv("LC_ALL", "C", 1);
    platform::RecordingMessageSink boxes;
    const fs::path source = Damaged(dir, sample, "caf\xC3\xA9.doc");
    EXPECT_EQ(repair_cli::RunMain({QString::fromStdString(source.string())}, stdout, stderr), repair_cli::kAllRepaired)
        << boxes.Texts().join(" | ").toStdString();
    QStringList names;
    for (const auto& e : fs::directory_iterator(dir.host() / "in"))
        names << QString::fromStdString(e.path().filename().string());
    names.sort();
    EXPECT_EQ(names, QStringList({"Recovered_CAF\u00C9.DOC", "caf\u00E9.doc"}));
}
