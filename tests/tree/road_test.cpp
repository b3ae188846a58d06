// A save through the whole road: the tree, the real drivers and engine, and
// the recording Word server. What a person relies on: no file that existed
// is replaced, the output appears only when complete, each listed file is
// the file repaired, and bytes that are no document are not "repaired".
#include "RecordingWordServer.h"
#include "RepairJob.h"
#include "TreeFixture.h"
#include "platform/fileops.h"

#include <QDir>

using namespace tree_test;
using automation::WordVersion;
namespace fs = std::filesystem;

namespace {

class RoadTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        fs::create_directories(dir.host() / "SRC");
        fs::create_directories(dir.host() / "OUT");
        TheApp().m_strDestination = dir.program("OUT");
    }
    void WriteSource(const std::string& relative, const QByteArray& bytes) {
        dir.Write(relative, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
    // Lists SRC as Add Folder does.
    void ListSources() {
        CRecoveryApp& app = TheApp();
        app.m_bScanFolder = TRUE;
        app.m_bScanSubfolders = FALSE;
        app.m_bAddSingleFile = FALSE;
        view.ScanFolder(dir.program("SRC"));
    }
    HTREEITEM FileItem(const QString& text) const {
        for (HTREEITEM g : view.FileItems())
            if (tree.GetItemText(g) == text)
                return g;
        return nullptr;
    }
    QStringList Entries(const char* folder) const {
        return QDir(QString::fromStdString((dir.host() / folder).string()))
            .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    void Save(bool text, bool chosenFolder) {
        CRecoveryApp& app = TheApp();
        app.m_bSaveAsText = text ? TRUE : FALSE;
        app.m_bSaveAsWord = text ? FALSE : TRUE;
        app.m_bToNewFolder = chosenFolder ? TRUE : FALSE;
        app.m_bToOriginalFolder = chosenFolder ? FALSE : TRUE;
        app.m_bProcessing = TRUE;
    }

    recording_server::RecordingWordServer server{WordVersion::Word2003};
    platform::ScopedFreeSpaceOverride space{
        [](const QString&) -> std::optional<std::uint64_t> { return std::uint64_t{1} << 40; }};
};

const std::string kPersonsOwn = "a file the person had before the repair";

}  // namespace

// An output name that is taken gets the next free one; the file that had
// it stays exactly as it was (a text save used to write its Word-format
// copy over it and then delete it).
TEST_F(RoadTest, ARepairNeverReplacesAFileThatHadItsName) {
    const struct {
        const char* name;
        bool text, chosenFolder;
        std::vector<std::string> existing;  // in the output folder
        QString written;
        std::int32_t indexAfter;
    } rows[] = {
        {"Word next to the source", false, false, {"Recovered_REPORT.DOC"}, "Recovered_REPORT (2).DOC", 1},
        {"text next to an earlier Word repair", true, false, {"Recovered_REPORT.DOC"}, "recovered_report.txt", 1},
        {"text next to an earlier text repair", true, false, {"recovered_report.txt", "recovered_report (2).txt"},
         "recovered_report (3).txt", 1},
        {"Word into a folder an earlier run numbered", false, true, {"Recovered_1_REPORT.DOC", "Recovered_2_OTHER.DOC"},
         "Recovered_3_REPORT.DOC", 4},
        {"text into a folder an earlier run numbered", true, true, {"recovered_1_report.txt"}, "recovered_2_report.txt", 3},
    };
    WriteSource("SRC/REPORT.DOC", repair_test::GoodSource());
    ListSources();
    const HTREEITEM item = FileItem("REPORT.DOC");
    ASSERT_NE(item, nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string folder = row.chosenFolder ? "OUT" : "SRC";
        for (const std::string& name : row.existing)
            dir.Write(folder + "/" + name, kPersonsOwn);
        QStringList before = Entries(folder.c_str());
        Save(row.text, row.chosenFolder);
        TheApp().m_nRecoveredIndex = 1;

        ASSERT_EQ(view.RepairFile(item), 1) << boxes.Texts().join(" | ").toStdString();
        for (const std::string& name : row.existing)
            EXPECT_EQ(testing_support::ReadAll(dir.host() / folder / name),
                      std::vector<std::uint8_t>(kPersonsOwn.begin(), kPersonsOwn.end()))
                << name << " was changed";
        before << row.written;
        before.sort();
        EXPECT_EQ(Entries(folder.c_str()), before) << "exactly one new file, nothing left beside it";
        const QString written = dir.program(folder) + "\\" + row.written;
        EXPECT_EQ(row.text ? TheApp().m_strTextOutputPath : TheApp().m_strWordOutputPath, written);
        EXPECT_EQ(TheApp().m_nRecoveredIndex, row.indexAfter);
        for (const QString& name : Entries(folder.c_str()))
            if (name != "REPORT.DOC")
                fs::remove(dir.host() / folder / name.toStdString());
    }
}

// Word opens and saves only in the work folder: the output folder shows
// the output under its name only once it is complete, and nothing when
// the repair fails half-way (a killed run leaves no half-made copy there).
TEST_F(RoadTest, TheOutputAppearsOnlyWhenComplete) {
    WriteSource("SRC/REPORT.DOC", repair_test::GoodSource());
    ListSources();
    const HTREEITEM item = FileItem("REPORT.DOC");
    const QString work = TheApp().m_strTempFolder + "\\";
    for (const bool text : {false, true}) {
        SCOPED_TRACE(text ? "text" : "Word");
        for (const bool failing : {false, true}) {
            SCOPED_TRACE(failing ? "Word fails at the save" : "Word saves");
            if (failing) {
                // Every save of this repair fails: the open-and-resave's and the rebuild's.
                const int saves = static_cast<int>(server.CountOf("Document.SaveAs"));
                for (int k = 0; k < 4; ++k)
                    server.FailMember("Document.SaveAs", saves + k);
            }
            Save(text, true);
            const std::size_t callsBefore = server.Calls().size();
            EXPECT_EQ(view.RepairFile(item), failing ? 0 : 1);
            for (std::size_t i = callsBefore; i < server.Calls().size(); ++i) {
                const auto& call = server.Calls()[i];
                if (call.member == "Documents.Open" || call.member == "Document.SaveAs") {
                    EXPECT_TRUE(call.args.at(0).ToString().startsWith(work, Qt::CaseInsensitive))
                        << call.member << " " << call.args.at(0).ToString().toStdString();
                }
            }
            EXPECT_EQ(Entries("OUT").size(), failing ? 0u : 1u) << Entries("OUT").join(" ").toStdString();
            for (const QString& name : Entries("OUT"))
                fs::remove(dir.host() / "OUT" / name.toStdString());
            EXPECT_TRUE(QDir(QString::fromStdString((dir.host() / "TEMP").string())).isEmpty())
                << "the work copy is gone";
        }
    }
}

// Two files whose names differ only in case, and a name with a backslash
// next to a folder of that name: each listed file is the one repaired.
TEST_F(RoadTest, EachListedFileIsTheFileRepaired) {
    WriteSource("SRC/report.doc", repair_test::GoodSource());
    WriteSource("SRC/Report.doc", repair_test::RandomBytes(3, 65536));
    WriteSource("SRC/a\\b.doc", repair_test::GoodSource());
    WriteSource("SRC/a/b.doc", repair_test::RandomBytes(4, 65536));
    ListSources();
    ASSERT_EQ(view.FileItems().size(), 3u) << tree.Dump().toStdString();
    Tick(view.m_hRoot);
    Save(false, false);
    const RunOutcome outcome = view.RunTickedFiles();
    const QString src = dir.program("SRC");
    QStringList repaired = outcome.repaired;
    repaired.sort();
    EXPECT_EQ(repaired, QStringList({src + "\\a" + QChar(0xF05C) + "b.doc", src + "\\report.doc"}));
    EXPECT_EQ(outcome.unrepaired, QStringList({src + "\\Report.doc"}));
    EXPECT_TRUE(fs::exists(dir.host() / "SRC" / "Recovered_A\\B.DOC"));
    EXPECT_FALSE(fs::exists(dir.host() / "SRC" / "a" / "Recovered_B.DOC"));
}

// A megabyte of random bytes is no document: refused before Word starts,
// with the reason on the file's report, and nothing is written.
TEST_F(RoadTest, RandomBytesAreNotRepaired) {
    WriteSource("SRC/NOISE.DOC", repair_test::RandomBytes(1, 1 << 20));
    ListSources();
    Save(false, false);
    EXPECT_EQ(view.RepairFile(FileItem("NOISE.DOC")), 0);
    EXPECT_EQ(server.StartAttempts(), 0);
    EXPECT_EQ(Entries("SRC"), QStringList({"NOISE.DOC"}));
    EXPECT_TRUE(TheApp().FailureReport().startsWith("File is severely corrupted and  cannot be repaired. ("))
        << TheApp().FailureReport().toStdString();
}
