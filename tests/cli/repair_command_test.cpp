/*
 * Tests repair_cli::RunMain in-process with a RecordingWordServer on test documents. It checks
 * exit statuses, progress lines, output file names, error text and the JSON-lines report. Each
 * test gets its own registry file, cache and TMPDIR under a TempDir, a CurVer key set to
 * Word.Application.11, and two good documents in docs. The app object is reset before and after
 * each test. Standard output and error go to temporary files through Captured, and message boxes
 * go to a RecordingMessageSink. The last test checks on its own that a FileOutcome survives a trip
 * through one JSON line.
 */
#include "RepairCommand.h"
#include "FileOutcome.h"

#include "RecordingWordServer.h"
#include "RepairJob.h"
#include "app/RecoveryApp.h"
#include "platform/fileops.h"
#include "platform/instance.h"
#include "platform/messagebox.h"
#include "platform/registry.h"
#include "tempdir/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using automation::WordVersion;
using testing_support::TempDir;

namespace {

// Captures what the command writes to a stream.
class Captured {
public:
    // The stream comes from std::tmpfile, so its file goes away when the destructor closes it.
    Captured() : m_file(std::tmpfile()) {}
    ~Captured() { std::fclose(m_file); }
    std::FILE* get() { return m_file; }
    // Flushes and rewinds first, so each call returns everything written so far. Reading leaves
    // the position at the end, so later writes append and a later call sees them too.
    QString Text() {
        std::fflush(m_file);
        std::rewind(m_file);
        QByteArray all;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, m_file)) > 0)
            all.append(buf, static_cast<qsizetype>(n));
        return QString::fromUtf8(all);
    }

private:
    std::FILE* m_file;
};

// Turns a QByteArray into the byte vector that dir.Write is given here.
std::vector<std::uint8_t> Bytes(const QByteArray& b) { return {b.begin(), b.end()}; }

class RepairCommand : public ::testing::Test {
protected:
    // The app is reset before the environment changes, and the registry key is written once
    // TESSALY_REGISTRY names this test's file.
    void SetUp() override {
        ResetTheApp();
        ::setenv("TESSALY_REGISTRY", (dir.host() / "registry.ini").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (dir.host() / "cache").c_str(), 1);
        ::setenv("TMPDIR", (dir.host() / "tmp").c_str(), 1);
        fs::create_directories(dir.host() / "tmp");
        platform::RegKey key;
        key.Create(platform::HKey::ClassesRoot, "Word.Application\\CurVer");
        // Writes the key's default value, the one with an empty name.
        key.SetString(QString(), "Word.Application.11");
        dir.Write("docs/good.doc", Bytes(repair_test::GoodSource()));
        dir.Write("docs/other.doc", Bytes(repair_test::GoodSource()));
        fs::create_directories(dir.host() / "out");
    }
    void TearDown() override {
        ::unsetenv("TESSALY_REGISTRY");
        ::unsetenv("XDG_CACHE_HOME");
        ::unsetenv("TMPDIR");
        ResetTheApp();
    }
    // Sends output into the fixture's out and err, so a test can read them after the run.
    int Run(QStringList args) {
        return repair_cli::RunMain(args, out.get(), err.get());
    }
    QString Host(const char* relative) const { return QString::fromStdString((dir.host() / relative).string()); }
    QStringList Files(const char* relative) const {
        QStringList names;
        for (const auto& e : fs::directory_iterator(dir.host() / relative))
            names << QString::fromStdString(e.path().filename().string());
        names.sort();
        return names;
    }

    TempDir dir;
    Captured out, err;
    recording_server::RecordingWordServer server{WordVersion::Word2003};
    platform::RecordingMessageSink boxes;
    // Every path reports 1 << 40 bytes free (1099511627776), so no run depends on the real disk.
    platform::ScopedFreeSpaceOverride space{[](const QString&) -> std::optional<std::uint64_t> { return std::uint64_t{1} << 40; }};
};

}  // namespace

// Each row must give kBadUsage, name its reason on standard error and point to --help. Afterwards
// docs holds only what was there before, out is empty and no server instance was started.
TEST_F(RepairCommand, BadUsageIsExplainedAndWritesNothing) {
    const struct {
        QStringList args;
        const char* says;
    } rows[] = {
        {{}, "no PATH given"},
        {{"--bogus", Host("docs")}, "unknown option: --bogus"},
        {{"--out"}, "option --out needs a folder"},
        {{"--out", Host("nowhere"), Host("docs")}, "output folder does not exist"},
        {{Host("docs/missing.doc")}, "no such file or folder"},
        {{Host("registry.ini")}, "This is not a valid MS Word file."},
        // A device or a fifo would block the run or never end.
        {{"/dev/zero"}, "not a regular file: /dev/zero"},
        {{Host("docs/fifo.doc")}, "not a regular file"},
        {{"--out", Host("docs/good.doc"), Host("docs")}, "output folder is not a folder"},
        {{"--jobs", "0", Host("docs")}, "option --jobs needs a number of at least 1, not 0"},
        {{"--jobs=many", Host("docs")}, "option --jobs needs a number of at least 1, not many"},
        {{"--jobs"}, "option --jobs needs a value"},
        // A report never replaces a file, and needs a folder to go into.
        {{"--report", Host("docs/good.doc"), Host("docs")}, "the file exists, and no file is ever replaced"},
        {{"--report", Host("nowhere/report.jsonl"), Host("docs")}, "does not exist"},
    };
    // The fifo is made before the loop so that the fifo row finds it, and it is then listed among
    // the docs files.
    ASSERT_EQ(::mkfifo((dir.host() / "docs" / "fifo.doc").c_str(), 0600), 0);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.says);
        // A fresh capture for each row, so each check sees only that row's message.
        Captured e;
        EXPECT_EQ(repair_cli::RunMain(row.args, out.get(), e.get()), repair_cli::kBadUsage);
        EXPECT_TRUE(e.Text().contains(row.says)) << e.Text().toStdString();
        EXPECT_TRUE(e.Text().contains("--help"));
    }
    EXPECT_EQ(Files("docs"), QStringList({"fifo.doc", "good.doc", "other.doc"}));
    EXPECT_TRUE(Files("out").isEmpty());
    EXPECT_EQ(server.Instances(), 0);
}

TEST_F(RepairCommand, HelpDocumentsEveryOption) {
    EXPECT_EQ(Run({"--help"}), repair_cli::kAllRepaired);
    const QString help = out.Text();
    for (const char* word : {"--text", "--out DIR", "--recursive", "--jobs N", "--report FILE", "text_source", "road",
                             "--help", "Exit status", "Recovered_<n>_NAME"})
        EXPECT_TRUE(help.contains(word)) << word;
}

TEST_F(RepairCommand, FolderRepairedNextToTheSourcesWithAProgressLineEachAndStatusZero) {
    EXPECT_EQ(Run({Host("docs")}), repair_cli::kAllRepaired) << boxes.Texts().join("|").toStdString();
    EXPECT_EQ(Files("docs"), QStringList({"Recovered_GOOD.DOC", "Recovered_OTHER.DOC", "good.doc", "other.doc"}));
    // One progress line per file, counted as "[i/n]", with nothing else on standard output.
    const QStringList lines = out.Text().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("[1/2] ") && lines[0].contains(": repaired -> ") && lines[0].contains("Recovered_", Qt::CaseInsensitive)) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(" (opened and re-saved)")) << lines[0].toStdString();
    // The summary arrives as a message box, not as a line on standard output.
    EXPECT_TRUE(boxes.Texts().contains("2 File(s) are repaired out of 2 Files"));
}

TEST_F(RepairCommand, TextIntoAChosenFolderWithRunningNumbers) {
    EXPECT_EQ(Run({"--text", "--out", Host("out"), Host("docs/good.doc"), Host("docs/other.doc")}), repair_cli::kAllRepaired)
        << boxes.Texts().join("|").toStdString();
    // With --out, names get the file's running number from the command line and are lower-case for
    // text output, as in recovered_2_other.txt.
    EXPECT_EQ(Files("out"), QStringList({"recovered_1_good.txt", "recovered_2_other.txt"}));
}

TEST_F(RepairCommand, AFileThatCannotBeRepairedGivesStatusOneAndTheOthersStillRun) {
    dir.Write("docs/broken.doc", Bytes(repair_test::DamagedSource()));
    const int status = Run({Host("docs")});
    EXPECT_EQ(status, repair_cli::kSomeNotRepaired);
    // The file's own line says why, and so does the summary.
    const QRegularExpression why(R"(broken\.doc: not repaired: File is severely corrupted and  cannot be repaired\. \(.+\))");
    EXPECT_TRUE(why.match(out.Text()).hasMatch()) << out.Text().toStdString();
    EXPECT_TRUE(why.match(err.Text()).hasMatch()) << err.Text().toStdString();
    // docs now holds three files, so there is one line for each: two repaired and one not.
    EXPECT_EQ(out.Text().count('\n'), 3);
}

// The issue's case: a text repair of x.doc next to an earlier Word repair
// Recovered_X.DOC (a source of the same run, too) keeps that file; a name
// that is taken gets the next free one, and the line says which.
TEST_F(RepairCommand, ARepairKeepsEveryFileThatExistedBefore) {
    QByteArray earlier = repair_test::GoodSource();
    // Six bytes at offset 1024 are replaced, so the kept file differs from any fresh repair, and
    // the byte comparison would catch an overwrite.
    earlier.replace(1024, 6, "Howdy\r");  // an earlier repair the person kept
    dir.Write("keep/x.doc", Bytes(repair_test::GoodSource()));
    dir.Write("keep/Recovered_X.DOC", Bytes(earlier));
    EXPECT_EQ(Run({"--text", Host("keep")}), repair_cli::kAllRepaired) << boxes.Texts().join("|").toStdString();
    EXPECT_EQ(testing_support::ReadAll(dir.host() / "keep" / "Recovered_X.DOC"), Bytes(earlier));
    // Recovered_X.DOC is itself a .doc in the folder, so it is repaired too and gives
    // recovered_recovered_x.txt, beside recovered_x.txt from x.doc.
    EXPECT_EQ(Files("keep"), QStringList({"Recovered_X.DOC", "recovered_recovered_x.txt", "recovered_x.txt", "x.doc"}));

    Captured again;
    // A Word repair of x.doc finds Recovered_X.DOC taken, so it writes "Recovered_X (2).DOC" and
    // the progress line names that file.
    EXPECT_EQ(repair_cli::RunMain({Host("keep/x.doc")}, again.get(), err.get()), repair_cli::kAllRepaired);
    EXPECT_TRUE(again.Text().contains("-> " + Host("keep/Recovered_X (2).DOC"))) << again.Text().toStdString();
    EXPECT_EQ(testing_support::ReadAll(dir.host() / "keep" / "Recovered_X.DOC"), Bytes(earlier));
}

// A run works in its own folder inside the per-user one: the files of a run
// in progress beside it are left alone.
TEST_F(RepairCommand, AnotherRunsWorkFilesAreLeftAlone) {
    const fs::path perUser = dir.host() / "tmp" / ("tessaly-" + std::to_string(::getuid()));
    // Tagged with the parent process, which is alive during the test, so that folder counts as a
    // running instance's.
    const fs::path theirs = perUser / platform::InstanceTagOf(::getppid()).toStdString() / kWorkFolderNames[0] /
                            kWorkFolderNames[1] / kWorkFolderNames[2] / "~$save_1.DOC";
    fs::create_directories(theirs.parent_path());
    dir.Write(fs::relative(theirs, dir.host()).string(), "another run's copy in work");
    // A file lying directly in the per-user folder is not an instance folder and must stay.
    dir.Write(fs::relative(perUser / "~$temp_1_2.DOC", dir.host()).string(), "an older run's kept preview");
    EXPECT_EQ(Run({Host("docs")}), repair_cli::kAllRepaired);
    EXPECT_TRUE(fs::exists(theirs));
    EXPECT_TRUE(fs::exists(perUser / "~$temp_1_2.DOC"));
    EXPECT_FALSE(fs::exists(perUser / platform::ThisInstanceTag().toStdString())) << "this run's folder is gone";
}

TEST_F(RepairCommand, RecursiveWalksSubfoldersAndPlainDoesNot) {
    for (const char* top : {"flat", "deep"}) {
        dir.Write(std::string(top) + "/top.doc", Bytes(repair_test::GoodSource()));
        dir.Write(std::string(top) + "/sub/inner.doc", Bytes(repair_test::GoodSource()));
    }
    // Without --recursive only the folder's own files are repaired; sub is skipped.
    EXPECT_EQ(Run({Host("flat")}), repair_cli::kAllRepaired);
    EXPECT_TRUE(fs::exists(dir.host() / "flat/Recovered_TOP.DOC"));
    EXPECT_FALSE(fs::exists(dir.host() / "flat/sub/Recovered_INNER.DOC"));
    EXPECT_EQ(Run({"--recursive", Host("deep")}), repair_cli::kAllRepaired);
    EXPECT_TRUE(fs::exists(dir.host() / "deep/Recovered_TOP.DOC"));
    EXPECT_TRUE(fs::exists(dir.host() / "deep/sub/Recovered_INNER.DOC"));
}

TEST_F(RepairCommand, AFolderWithoutDocumentsGivesStatusOne) {
    // out is empty when this runs, so no document is found.
    EXPECT_EQ(Run({Host("out")}), repair_cli::kSomeNotRepaired);
    EXPECT_TRUE(boxes.Texts().join("|").contains("no .doc files found"));
}

// The report: one JSON object per file, with what a script needs to know
// of it, and the same outcomes the progress lines show.
TEST_F(RepairCommand, ReportHasOneObjectPerFileWithItsOutcome) {
    dir.Write("docs/broken.doc", Bytes(repair_test::DamagedSource()));
    EXPECT_EQ(Run({"--report", Host("report.jsonl"), Host("docs")}), repair_cli::kSomeNotRepaired);
    QFile file(Host("report.jsonl"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::map<QString, repair_cli::FileOutcome> bySource;
    // Splitting on '\n' leaves an empty piece after the last line, which is skipped.
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const auto outcome = repair_cli::FromJsonLine(line);
        ASSERT_TRUE(outcome) << line.toStdString();
        // Keyed by file name, so the size check below proves three distinct sources were reported.
        bySource[QFileInfo(outcome->source).fileName()] = *outcome;
    }
    ASSERT_EQ(bySource.size(), 3u);
    const repair_cli::FileOutcome& good = bySource["good.doc"];
    EXPECT_EQ(good.result, repair_cli::FileResult::Repaired);
    EXPECT_EQ(good.road, RepairRoad::OpenAndResave);
    EXPECT_FALSE(good.textSource.isEmpty());
    EXPECT_TRUE(fs::exists(good.output.toStdString())) << good.output.toStdString();
    EXPECT_TRUE(good.error.isEmpty());
    const repair_cli::FileOutcome& broken = bySource["broken.doc"];
    EXPECT_EQ(broken.result, repair_cli::FileResult::NotRepaired);
    EXPECT_TRUE(broken.output.isEmpty());
    // The report's error text must be the same text the progress line showed.
    EXPECT_TRUE(out.Text().contains(broken.error)) << broken.error.toStdString();
    EXPECT_FALSE(broken.defects.isEmpty()) << "the engine's findings are missing";
    for (const auto& [name, outcome] : bySource)
        EXPECT_GE(outcome.seconds, 0.0) << name.toStdString();
}

// The line a worker hands back carries every field, whatever text is in it.
TEST(FileOutcomeLine, ReadsBackAsWritten) {
    repair_cli::FileOutcome full;
    full.index = 7;
    // Quotes, a tab and non-ASCII characters in the source, and a newline inside a defect, must
    // all be escaped, because the whole outcome has to fit on one line.
    full.source = QStringLiteral("/srv/docs/r\u00e9sum\u00e9 \"final\"\t.doc");
    full.output = QStringLiteral("/srv/out/Recovered_7_R\u00c9SUM\u00c9.DOC");
    full.result = repair_cli::FileResult::Repaired;
    full.road = RepairRoad::Rebuild;
    full.textSource = QStringLiteral("carved");
    full.defects = {{"fatal", "directory unreadable"}, {"unsure", "line\nbreak"}};
    full.seconds = 1.25;
    full.messages = {QStringLiteral("first"), QStringLiteral("second")};
    // Most fields are left at their defaults, so empty values must read back equal too.
    repair_cli::FileOutcome stopped;
    stopped.index = 1;
    stopped.source = QStringLiteral("/a.doc");
    stopped.result = repair_cli::FileResult::Stopped;
    stopped.error = QStringLiteral("Process aborted - User intervention.");
    for (const repair_cli::FileOutcome& o : {full, stopped}) {
        const QByteArray line = repair_cli::ToJsonLine(o);
        EXPECT_FALSE(line.contains('\n'));
        EXPECT_EQ(repair_cli::FromJsonLine(line), o) << line.toStdString();
    }
    // Each of these must give no outcome: an empty line, text that is not JSON, an empty object,
    // and two incomplete or ill-valued objects.
    for (const char* garbage : {"", "not json", "{}", R"({"index":0,"result":"repaired"})", R"({"index":3,"result":"maybe"})"})
        EXPECT_FALSE(repair_cli::FromJsonLine(garbage)) << garbage;
}
