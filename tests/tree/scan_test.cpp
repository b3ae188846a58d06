/*
 * Tests how the tree view's ScanFolder lists .doc files: one folder level as Add Folder does it, a
 * whole drive with its subfolders, and single files added to listed or new folders. The helpers
 * set the CRecoveryApp scan flags before each ScanFolder call, because the flags select the mode.
 * tree.Dump renders the whole tree as text, with each item followed by [1], so one comparison
 * checks names, order and nesting. DriveD maps drive letters to host folders for the life of one
 * test.
 */
#include "TreeFixture.h"

#include <filesystem>

using namespace tree_test;
namespace fs = std::filesystem;

namespace {

class ScanTest : public TreeTest {
protected:
    // Creates any missing parent folders, then a one-byte file.
    void Touch(const std::string& relative) {
        fs::create_directories((dir.host() / relative).parent_path());
        dir.Write(relative, "x");
    }
    // Removes the folder first, so a second add lists it afresh instead of merging into the old
    // item.
    void ScanAsAddFolder(const QString& folder) {
        CRecoveryApp& app = TheApp();
        app.m_bScanFolder = TRUE;
        app.m_bScanSubfolders = FALSE;
        app.m_bAddSingleFile = FALSE;
        view.RemoveListedFolder(folder);
        view.ScanFolder(folder);
    }
    // A drive scan also walks subfolders and reports progress, so a progress bar is put in place
    // before scanning.
    void ScanAsDrive(const QString& drive) {
        CRecoveryApp& app = TheApp();
        app.m_bScanFolder = TRUE;
        app.m_bScanSubfolders = TRUE;
        app.m_bAddSingleFile = FALSE;
        app.m_bBuildingTree = TRUE;
        frame.ReplaceProgressBar(QStringLiteral("Progress"));
        view.ScanFolder(drive);
    }
    // Folder item texts are upper case, so expected folder names are built from this.
    QString Root() const { return dir.program().toUpper(); }
};

// Maps C: to / and D: to the given root through TESSALY_DRIVES. The destructor unsets it and
// reloads, so later tests see the default drives.
class DriveD {
public:
    explicit DriveD(const fs::path& root) {
        ::setenv("TESSALY_DRIVES", ("C:=/,D:=" + root.string()).c_str(), 1);
        platform::ReloadDrives();
    }
    ~DriveD() {
        ::unsetenv("TESSALY_DRIVES");
        platform::ReloadDrives();
    }
};

}  // namespace

// Only direct .doc files count, in any case; the .txt file and the subfolder's file are skipped.
// Folders use images 0 and 1 and files use image 2.
TEST_F(ScanTest, AddFolderListsItsDocFilesOnlyUnderOneUpperCaseItem) {
    Touch("docs/report.doc");
    Touch("docs/Notes.DOC");
    Touch("docs/readme.txt");
    Touch("docs/sub/deeper.doc");
    ScanAsAddFolder(dir.program("docs"));
    ASSERT_EQ(view.FileItems().size(), 2u);
    HTREEITEM f = Child(view.m_hRoot, 0);
    EXPECT_EQ(tree.GetItemText(f), Root() + "\\DOCS");
    EXPECT_EQ(tree.Image(f), 0);
    EXPECT_EQ(tree.SelectedImage(f), 1);
    QStringList names;
    for (HTREEITEM g : view.FileItems()) {
        names << tree.GetItemText(g);
        EXPECT_EQ(tree.GetTickState(g), TICK_UNTICKED);
        EXPECT_EQ(tree.Image(g), 2);
    }
    names.sort();
    EXPECT_EQ(names, QStringList({"NOTES.DOC", "REPORT.DOC"}));
}

// Returns false when it adds the file (and sets m_bFolderFound to 1), and true for a duplicate,
// which leaves the tree unchanged. For an unlisted folder it returns false and sets m_bFolderFound
// to 0.
TEST_F(ScanTest, AddFileUnderAListedFolderAndItsDuplicate) {
    Touch("docs/a.doc");
    ScanAsAddFolder(dir.program("docs"));
    const QString folder = Root() + "\\DOCS";
    EXPECT_FALSE(view.AddFileToListedFolder(folder, "B.DOC"));
    EXPECT_EQ(view.m_bFolderFound, 1);
    EXPECT_EQ(tree.Dump(), "WORD FILES[1]{" + folder + "[1]{A.DOC[1] B.DOC[1]}}");
    EXPECT_TRUE(view.AddFileToListedFolder(folder, "B.DOC"));
    EXPECT_EQ(tree.Dump(), "WORD FILES[1]{" + folder + "[1]{A.DOC[1] B.DOC[1]}}");
    EXPECT_FALSE(view.AddFileToListedFolder(Root() + "\\OTHER", "C.DOC"));
    EXPECT_EQ(view.m_bFolderFound, 0);
}

// A single file from folder a gets a new folder item, and that item sorts before the existing B.
TEST_F(ScanTest, AddFileOfAnUnlistedFolderMakesItsFolderItemAndSortsFolders) {
    Touch("b/one.doc");
    ScanAsAddFolder(dir.program("b"));
    CRecoveryApp& app = TheApp();
    app.m_strItemFolder = dir.program("a");
    app.m_bScanFolder = FALSE;
    app.m_bAddSingleFile = TRUE;
    view.ScanFolder("two.doc");
    EXPECT_EQ(tree.Dump(), "WORD FILES[1]{" + Root() + "\\A[1]{TWO.DOC[1]} " + Root() + "\\B[1]{ONE.DOC[1]}}");
}

// Re-adding replaces the ticked folder with one unticked item that holds both files.
TEST_F(ScanTest, ReaddedFolderIsListedAfreshAndUnticked) {
    Touch("docs/a.doc");
    ScanAsAddFolder(dir.program("docs"));
    Tick(view.m_hRoot);
    Touch("docs/b.doc");
    ScanAsAddFolder(dir.program("docs"));
    EXPECT_EQ(view.m_bFolderFound, 1);
    ASSERT_EQ(tree.GetChildItem(view.m_hRoot), Child(view.m_hRoot, 0));
    EXPECT_EQ(Child(view.m_hRoot, 1), nullptr);
    EXPECT_EQ(view.FileItems().size(), 2u);
    for (HTREEITEM g : view.FileItems())
        EXPECT_EQ(tree.GetTickState(g), TICK_UNTICKED);
    EXPECT_EQ(tree.GetTickState(Child(view.m_hRoot, 0)), TICK_UNTICKED);
}

// A dot-prefixed file is hidden: a folder holding only such files gets no item at all.
TEST_F(ScanTest, HiddenFilesAreNeverListedAndDoNotHideTheirSiblings) {
    Touch("owneronly/.~owner.doc");
    Touch("mixed/.~owner.doc");
    Touch("mixed/visible.doc");
    ScanAsAddFolder(dir.program("owneronly"));
    EXPECT_EQ(tree.Dump(), "WORD FILES[1]");
    ScanAsAddFolder(dir.program("mixed"));
    EXPECT_EQ(tree.Dump(), "WORD FILES[1]{" + Root() + "\\MIXED[1]{VISIBLE.DOC[1]}}");
}

// The drive root is shown as "D:". Folders without .doc files are left out, the hidden folder is
// not entered, and every folder sits directly under the root.
TEST_F(ScanTest, DriveScanListsEveryFolderWithDocsFlatSkipsHiddenFoldersAndNamesTheRootByItsLetter) {
    Touch("top.doc");
    Touch("x/y/deep.doc");
    Touch("x/nodocs.txt");
    Touch(".hidden/secret.doc");
    DriveD drive(dir.host());
    ScanAsDrive("D:");
    EXPECT_EQ(tree.Dump(), "WORD FILES[1]{D:[1]{TOP.DOC[1]} D:\\X\\Y[1]{DEEP.DOC[1]}}");
    EXPECT_GE(frame.m_pProgressBar->Pos(), 1);
}

TEST_F(ScanTest, StopDuringADriveScanKeepsTheFoldersListedSoFarSorted) {
    Touch("b/1.doc");
    Touch("b/2.doc");
    Touch("a/1.doc");
    Touch("c/1.doc");
    DriveD drive(dir.host());
    // Stop is clicked while the second folder's files are listed.
    int listed = 0;
    // Called on each pump; it sets Stop on the second call, so only part of the drive gets listed.
    frame.onPump = [&](int) {
        if (++listed == 2 && TheApp().m_bStop == FALSE)
            TheApp().m_bStop = TRUE;
    };
    ScanAsDrive("D:");
    // After a stop the progress bar is gone, and the folders listed so far stay in sorted order.
    EXPECT_EQ(frame.m_pProgressBar, nullptr);
    const auto folders = [&] {
        QStringList names;
        for (HTREEITEM f = tree.GetChildItem(view.m_hRoot); f; f = tree.GetNextSiblingItem(f))
            names << tree.GetItemText(f);
        return names;
    }();
    ASSERT_FALSE(folders.isEmpty());
    EXPECT_LT(folders.size(), 3);
    QStringList sorted = folders;
    sorted.sort();
    EXPECT_EQ(folders, sorted);
}

// A missing folder adds no item and raises no error.
TEST_F(ScanTest, AFolderThatCannotBeSearchedYieldsNothing) {
    ScanAsAddFolder(dir.program("missing"));
    EXPECT_EQ(tree.Dump(), "WORD FILES[1]");
}

// Links back up the tree and several links to one folder: each real folder
// is walked once, so the walk ends and each file is listed once.
TEST_F(ScanTest, RecursiveScanWalksEachRealFolderOnce) {
    Touch("top/a.doc");
    Touch("top/sub/b.doc");
    fs::create_directory_symlink("..", dir.host() / "top" / "sub" / "up");        // a loop
    fs::create_directory_symlink("sub", dir.host() / "top" / "again");            // the same folder twice
    fs::create_directory_symlink(dir.host() / "top", dir.host() / "top" / "self");  // a loop to itself
    CRecoveryApp& app = TheApp();
    app.m_bScanFolder = TRUE;
    app.m_bScanSubfolders = TRUE;
    app.m_bAddSingleFile = FALSE;
    view.ScanFolder(dir.program("top"));
    QStringList files;
    for (HTREEITEM g : view.FileItems())
        files << view.FullPath(g).section('\\', -1);
    files.sort();
    EXPECT_EQ(files, QStringList({"a.doc", "b.doc"}));
    // A later scan walks the folders again.
    view.OnInitialUpdate();
    view.ScanFolder(dir.program("top"));
    EXPECT_EQ(view.FileItems().size(), 2u);
}

// report.doc and Report.doc are two files: both are listed, each keeps its
// own path behind the one upper-case text.
TEST_F(ScanTest, NamesThatDifferOnlyInCaseStayTwoFiles) {
    // Both show as REPORT.DOC, yet FullPath keeps each file's real name.
    Touch("docs/report.doc");
    Touch("docs/Report.doc");
    ScanAsAddFolder(dir.program("docs"));
    QStringList paths;
    for (HTREEITEM g : view.FileItems()) {
        EXPECT_EQ(tree.GetItemText(g), "REPORT.DOC");
        paths << view.FullPath(g);
    }
    paths.sort();
    EXPECT_EQ(paths, QStringList({dir.program("docs\\Report.doc"), dir.program("docs\\report.doc")}));
    // Adding one of them again finds it; the other is still new.
    TheApp().m_strItemFolder = dir.program("docs");
    EXPECT_TRUE(view.AddFileToListedFolder(dir.program("docs"), "report.doc"));
    // REPORT.doc matches neither file exactly, so it is added as a third item.
    EXPECT_FALSE(view.AddFileToListedFolder(dir.program("docs"), "REPORT.doc"));
    EXPECT_EQ(view.FileItems().size(), 3u);
}
