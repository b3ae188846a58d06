/*
 * Tests the tree view's RepairFile on one listed source file, with the Word driver replaced by a
 * lambda that records each requested Word version and can fail or skip writing the output. Each
 * test sets flags on the shared CRecoveryApp before calling RepairFile: where the copy goes,
 * processing versus preview, and Word versus text. It then checks the paths, running number,
 * message boxes and files that RepairFile leaves behind. The CurVer value set through SetCurVer
 * picks the driver version, so some tests change it between calls. One test removes the override
 * so the repair runs through the real drivers and a recording Word server.
 */
#include "TreeFixture.h"

#include "RecordingWordServer.h"
#include "RepairJob.h"
#include "platform/fileops.h"

#include <QRegularExpression>

using namespace tree_test;
using automation::WordVersion;

namespace {

// A listed source D.../SRC/REPORT.DOC and the chosen folder OUT.
class RepairFileTest : public TreeTest {
protected:
    // Writes the source, creates OUT, lists SRC with REPORT.DOC as its only file, and makes OUT
    // the destination; item is that folder's first child, the REPORT.DOC file item.
    void SetUp() override {
        TreeTest::SetUp();
        dir.Write("SRC/REPORT.DOC", "source bytes");
        std::filesystem::create_directories(dir.host() / "OUT");
        // Upper-cased because folder items are listed by upper-case text, and the expected paths
        // below are built from that text.
        folder = dir.program("SRC").toUpper();
        item = Child(AddFolder(folder, {"REPORT.DOC"}), 0);
        TheApp().m_strDestination = dir.program("OUT");
        // The drivers write where the routines write: at the output path the
        // job names (for a save, in the work folder).
        view.m_driverOverride = [this](WordVersion v) {
            drivers.push_back(v);
            if (driverResult && writesOutput) {
                const CRecoveryApp& app = TheApp();
                QString out = app.m_strWordOutputPath;
                if (app.m_bSaveAsText)
                    out = out.toLower().replace(".doc", ".txt");
                platform::WriteNewFile(out, std::vector<std::uint8_t>{'o', 'k'});
            }
            return driverResult;
        };
    }
    QString folder;
    HTREEITEM item = nullptr;
    std::vector<WordVersion> drivers;
    // Returned as the driver's result; setting it to 0 makes the repair return 0 without writing
    // anything.
    std::int32_t driverResult = 1;
    bool writesOutput = true;
};

// The single box text expected whenever no supported Word version can be read: an unknown, empty
// or too-long CurVer value, or a missing key.
const QString kNoWordVersion =
    QStringLiteral("Error in loading MS Word. (HKEY_CLASSES_ROOT\\Word.Application\\CurVer names no Word version)");

}  // namespace

TEST_F(RepairFileTest, OutputNamingByMode) {
    // A preview goes to the work folder as ~$temp_ followed by two numbers and .DOC; the folder
    // part is escaped so its backslashes match literally.
    const QString tempPattern = QRegularExpression::escape(TheApp().m_strTempFolder + "\\") + R"(~\$temp_\d+_\d+\.DOC)";
    // Only a new-folder save during processing uses a running number (1 becomes 2). The last row
    // shows that choosing a new folder without processing still writes next to the source.
    const struct {
        const char* name;
        BOOL toOriginal, toNew, processing;
        QString pattern, outputFolder;
        std::int32_t indexAfter;
    } rows[] = {
        {"preview", TRUE, FALSE, FALSE, tempPattern, folder + "\\REPORT.DOC", 1},
        {"new folder", FALSE, TRUE, TRUE, QRegularExpression::escape(dir.program("OUT") + "\\Recovered_1_REPORT.DOC"),
         dir.program("OUT"), 2},
        {"original, processing", TRUE, FALSE, TRUE, QRegularExpression::escape(folder + "\\Recovered_REPORT.DOC"), folder, 1},
        {"new folder chosen, but a preview", FALSE, TRUE, FALSE,
         QRegularExpression::escape(folder + "\\Recovered_REPORT.DOC"), folder, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CRecoveryApp& app = TheApp();
        // Reset on each row, so that indexAfter shows only what this one call consumed.
        app.m_nRecoveredIndex = 1;
        app.m_bToOriginalFolder = row.toOriginal;
        app.m_bToNewFolder = row.toNew;
        app.m_bProcessing = row.processing;
        EXPECT_EQ(view.RepairFile(item), 1);
        EXPECT_TRUE(QRegularExpression("^" + row.pattern + "$").match(app.m_strWordOutputPath).hasMatch())
            << app.m_strWordOutputPath.toStdString();
        EXPECT_EQ(app.m_strOutputFolder, row.outputFolder);
        EXPECT_EQ(app.m_strSourcePath, folder + "\\REPORT.DOC");
        EXPECT_EQ(app.m_nRecoveredIndex, row.indexAfter);
        // The frame's last two recorded paths are an empty one followed by the source.
        EXPECT_EQ(frame.paths.mid(frame.paths.size() - 2), QStringList({"", folder + "\\REPORT.DOC"}));
        // Only the first row, a preview into the original folder, keeps its file.
        if (row.processing || !row.toOriginal)
            platform::DeleteFile(app.m_strWordOutputPath);  // the next row may want the same name
    }
    // No mode touches the source itself.
    EXPECT_TRUE(platform::FileExists(folder + "\\REPORT.DOC"));
}

// Starting from 1, four new-folder saves use the numbers 1, 2, 3 and 4, so the index ends at 5.
// Only calls 1 and 4 leave files, because call 2 gets a failing driver and call 3 runs no driver
// at all.
TEST_F(RepairFileTest, RunningNumberAdvancesWithEveryNewFolderSaveAlsoAFailedOne) {
    CRecoveryApp& app = TheApp();
    app.m_bToNewFolder = TRUE;
    app.m_bProcessing = TRUE;
    EXPECT_EQ(view.RepairFile(item), 1);
    driverResult = 0;
    EXPECT_EQ(view.RepairFile(item), 0);
    // Version 12 maps to no driver, so RepairFile fails before any driver runs.
    SetCurVer("Word.Application.12");  // Word unusable: the number is used up too
    EXPECT_EQ(view.RepairFile(item), 0);
    SetCurVer("Word.Application.11");
    driverResult = 1;
    EXPECT_EQ(view.RepairFile(item), 1);
    EXPECT_EQ(app.m_strWordOutputPath, dir.program("OUT") + "\\Recovered_4_REPORT.DOC");
    EXPECT_EQ(app.m_nRecoveredIndex, 5);
    EXPECT_TRUE(std::filesystem::exists(dir.host() / "OUT" / "Recovered_1_REPORT.DOC"));
    EXPECT_FALSE(std::filesystem::exists(dir.host() / "OUT" / "Recovered_2_REPORT.DOC"));
    EXPECT_TRUE(view.Previews().empty()) << "saves keep no preview";
}

TEST_F(RepairFileTest, CurVerChoosesTheDriver) {
    const struct {
        QString value;
        std::optional<WordVersion> version;
    } rows[] = {
        {"Word.Application.11", WordVersion::Word2003},
        {"Word.Application.10", WordVersion::Word2002},
        {"Word.Application.9", WordVersion::Word2000},
        {"Word.Application.8", WordVersion::Word97},
        {"Word.Application.118", WordVersion::Word97},  // "8" is looked for first
        {"Word.Application.12", std::nullopt},
        {"", std::nullopt},
        {"Word.Application." + QString(200, '1'), std::nullopt},  // longer than the 260-byte buffer
    };
    // Set so that each row is a real save and not a preview.
    TheApp().m_bProcessing = TRUE;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value.toStdString());
        SetCurVer(row.value);
        // Cleared per row so that each row's checks see only that call's drivers and boxes.
        drivers.clear();
        boxes.Clear();
        const std::int32_t result = view.RepairFile(item);
        if (row.version) {
            EXPECT_EQ(result, 1);
            ASSERT_EQ(drivers.size(), 1u);
            EXPECT_EQ(drivers[0], *row.version);
            EXPECT_EQ(TheApp().m_strWordVersion, automation::WordVersionName(*row.version));
            EXPECT_TRUE(boxes.Boxes().empty());
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(drivers.empty());
            ASSERT_EQ(boxes.Boxes().size(), 1u);
            EXPECT_EQ(boxes.Boxes()[0].text, kNoWordVersion);
            EXPECT_EQ(boxes.Boxes()[0].icon, platform::MbIcon::Error);
            EXPECT_EQ(boxes.Boxes()[0].topmost, platform::MbTopmost::Yes);
        }
    }
}

// Deleting registry.ini removes the CurVer key, and that is reported with the same text as an
// unusable value.
TEST_F(RepairFileTest, MissingCurVerKeyIsReported) {
    std::filesystem::remove(dir.host() / "registry.ini");
    TheApp().m_bProcessing = TRUE;
    EXPECT_EQ(view.RepairFile(item), 0);
    EXPECT_EQ(boxes.Texts(), QStringList({kNoWordVersion}));
}

TEST_F(RepairFileTest, MissingSourceIsReportedAndNothingIsChosen) {
    std::filesystem::remove(dir.host() / "SRC" / "REPORT.DOC");
    CRecoveryApp& app = TheApp();
    app.m_bToNewFolder = TRUE;
    app.m_bProcessing = TRUE;
    // A sentinel value that reveals whether RepairFile assigned the source path before it found
    // the file missing.
    app.m_strSourcePath = "untouched";
    EXPECT_EQ(view.RepairFile(item), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, folder + "\\REPORT.DOC File does not exist. (no such file or folder)");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Tessaly");
    EXPECT_EQ(boxes.Boxes()[0].icon, platform::MbIcon::Warning);
    EXPECT_EQ(app.m_strSourcePath, "untouched");
    // Still 1: no running number is used up when the source is missing, though the item name was
    // already set.
    EXPECT_EQ(app.m_nRecoveredIndex, 1);
    EXPECT_EQ(app.m_strItemName, "REPORT.DOC");
    EXPECT_TRUE(drivers.empty());
}

TEST_F(RepairFileTest, PreviewRecordsAndTheirLookup) {
    // The preview record is kept even though no preview file is written.
    writesOutput = false;
    CRecoveryApp& app = TheApp();
    app.m_bToOriginalFolder = TRUE;
    ASSERT_EQ(view.RepairFile(item), 1);
    ASSERT_EQ(view.Previews().size(), 1u);
    const QString kept = app.m_strWordOutputPath;
    EXPECT_EQ(view.Previews().front().pszSource, folder + "\\REPORT.DOC");
    EXPECT_EQ(view.Previews().front().pszWordFile, kept);
    EXPECT_FALSE(view.Previews().front().pszTextFile.has_value());

    // Cleared so the check below shows that FindPreview sets the output path from the record.
    app.m_strWordOutputPath.clear();
    EXPECT_FALSE(view.FindPreview(folder + "\\report.doc")) << "the lookup is exact";
    EXPECT_FALSE(view.FindPreview(folder + "\\REPORT.DOC")) << "the preview file was never written";
    EXPECT_EQ(app.m_strWordOutputPath, kept) << "the paths are set from the record all the same";
    // Creates an empty file under the preview's name in the host work folder, so the same lookup
    // now succeeds.
    std::filesystem::path host = *platform::ToHostPath(app.m_strTempFolder);
    QFile f(QString::fromStdString((host / kept.section('\\', -1).toStdString()).string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(view.FindPreview(folder + "\\REPORT.DOC"));
    // Removes the record and deletes the preview file it names.
    view.ForgetPreview(folder + "\\REPORT.DOC");
    EXPECT_TRUE(view.Previews().empty());
    EXPECT_FALSE(platform::FileExists(kept));
}

// Files named ~$ with a .doc extension in any case are deleted; the same prefix with another
// extension, and the source, are kept.
TEST_F(RepairFileTest, DeleteOwnerFilesRemovesOnlyOwnerFiles) {
    dir.Write("SRC/~$REPORT.doc", "owner");
    dir.Write("SRC/~$other.DOC", "owner");
    dir.Write("SRC/~$notes.txt", "keep");
    view.DeleteOwnerFiles(folder);
    EXPECT_FALSE(std::filesystem::exists(dir.host() / "SRC" / "~$REPORT.doc"));
    EXPECT_FALSE(std::filesystem::exists(dir.host() / "SRC" / "~$other.DOC"));
    EXPECT_TRUE(std::filesystem::exists(dir.host() / "SRC" / "~$notes.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir.host() / "SRC" / "REPORT.DOC"));
}

// Through the real drivers and the engine, with the strict recording server.
TEST_F(RepairFileTest, SaveThroughTheDriverWithTheRecordingServer) {
    // Without the override, RepairFile calls the real drivers, which talk to the recording server.
    view.m_driverOverride = nullptr;
    recording_server::RecordingWordServer server(WordVersion::Word2003);
    // Reports one tebibyte (1 << 40 bytes) free for any path, so the free-space check always
    // passes.
    platform::ScopedFreeSpaceOverride space([](const QString&) -> std::optional<std::uint64_t> { return std::uint64_t{1} << 40; });
    const QByteArray good = repair_test::GoodSource();
    dir.Write("SRC/REPORT.DOC", std::vector<std::uint8_t>(good.begin(), good.end()));
    CRecoveryApp& app = TheApp();
    app.m_bToOriginalFolder = TRUE;
    app.m_bProcessing = TRUE;
    EXPECT_EQ(view.RepairFile(item), 1) << boxes.Texts().join("|").toStdString();
    EXPECT_TRUE(std::filesystem::exists(dir.host() / "SRC" / "Recovered_REPORT.DOC"));
    // The repair writes Recovered_REPORT.DOC and leaves the source bytes unchanged.
    EXPECT_EQ(testing_support::ReadAll(dir.host() / "SRC" / "REPORT.DOC"), std::vector<std::uint8_t>(good.begin(), good.end()));
    repair_test::ExpectWordEnded(server);
}

// An output folder that takes no file is reported at once with the reason,
// before Word is started (Word used to wait two minutes in its save).
TEST_F(RepairFileTest, AnOutputFolderThatTakesNoFileIsReportedBeforeWord) {
    // Two rows: a read-only folder and a folder that does not exist. Both must fail with the
    // destination-full text and the host path, without running any driver.
    std::filesystem::create_directories(dir.host() / "RO");
    testing_support::ReadOnlyFolder readOnly(dir.host() / "RO");
    // Some hosts cannot deny writes to a folder, so the test has nothing to check there.
    if (!readOnly.Usable())
        GTEST_SKIP() << "no read-only folder can be made here";
    CRecoveryApp& app = TheApp();
    const struct {
        const char* name;
        QString destination;
        BOOL toNewFolder;
    } rows[] = {
        {"chosen folder read-only", dir.program("RO"), TRUE},
        {"chosen folder gone", dir.program("GONE"), TRUE},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        boxes.Clear();
        drivers.clear();
        app.m_strDestination = row.destination;
        app.m_bToNewFolder = row.toNewFolder;
        app.m_bToOriginalFolder = !row.toNewFolder;
        app.m_bProcessing = TRUE;
        // Cleared first so that the check below proves this call set the flag.
        app.m_bDestinationError = FALSE;
        EXPECT_EQ(view.RepairFile(item), 0);
        EXPECT_TRUE(drivers.empty()) << "Word was started";
        EXPECT_TRUE(app.m_bDestinationError);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_TRUE(boxes.Boxes()[0].text.startsWith(S(app::IDS_DESTINATION_FULL) + " (" +
                                                      QString::fromStdString(platform::ToHostPath(row.destination)->string())))
            << boxes.Boxes()[0].text.toStdString();
    }
}

// A source folder that takes no file: the copy cannot go next to it.
TEST_F(RepairFileTest, ASourceFolderThatTakesNoFileIsReportedBeforeWord) {
    // The source folder is both the output folder and the place for the copy; the failure is
    // recorded as destination-full with a reason, and no driver runs.
    testing_support::ReadOnlyFolder readOnly(dir.host() / "SRC");
    if (!readOnly.Usable())
        GTEST_SKIP() << "no read-only folder can be made here";
    CRecoveryApp& app = TheApp();
    app.m_bToOriginalFolder = TRUE;
    app.m_bProcessing = TRUE;
    EXPECT_EQ(view.RepairFile(item), 0);
    EXPECT_TRUE(drivers.empty());
    EXPECT_EQ(app.m_nFailureText, app::IDS_DESTINATION_FULL);
    EXPECT_FALSE(app.m_strFailureCause.isEmpty());
}
