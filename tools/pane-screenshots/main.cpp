// tessaly-pane-screenshots OUTDIR: pictures of the preview pane on its own,
// as a person sees it: the start page, the Word preview of the bundled
// sample after its signature was damaged (through the tree's double-click
// and the real Word server), its Text View, and the pane's own page for a
// document that cannot be shown. Writes start-page.png, word-preview.png,
// text-view.png and cannot-show.png into OUTDIR.
#include "PaneHarness.h"

#include "shell/view/DocumentPage.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr int kBound = 180000;

bool Wait(CTessalyView& view, const std::function<void()>& navigate) {
    QSignalSpy done(&view, &CTessalyView::NavigationComplete);
    navigate();
    return QTest::qWaitFor([&] { return !done.isEmpty(); }, kBound);
}

bool Save(CTessalyView& view, const QString& folder, const char* name) {
    // The page has painted what it loaded and holds still.
    QImage last;
    int still = 0;
    const bool settled = QTest::qWaitFor(
        [&] {
            const QImage now = view.grab().toImage();
            still = now == last && pane_harness::Painted(view) ? still + 1 : 0;
            last = now;
            return still >= 10;
        },
        kBound);
    if (!settled)
        return false;
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    if (!view.grab().save(path)) {
        std::fprintf(stderr, "tessaly-pane-screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessaly-pane-screenshots OUTDIR\n");
        return 2;
    }
    QTemporaryDir root;
    pane_harness::PrepareEnvironment(root.path().toStdString());
    QApplication application(argc, argv);
    pane_harness::PrepareApplication(root.path().toStdString());
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(out);

    CTessalyView view;
    view.resize(1000, 760);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return 1;
    bool ok = Wait(view, [&] { view.OnInitialUpdate(); }) && Save(view, out, "start-page.png");

    const fs::path source = root.path().toStdString() + "/DOCUMENTS/TESSALY-SAMPLE.DOC";
    pane_harness::WriteDamaged(TESSALY_SOURCE_DIR "/samples/tessaly-sample.doc", source, "lost-signature");
    pane_harness::OneFileTree tree(view, source);
    ok = ok && Wait(view, [&] { tree.DoubleClick(); }) && view.ShownContent() == CTessalyView::Content::Document &&
         QTest::qWaitFor([&] { return pane_harness::PagePainted(*view.DocumentPage()); }, kBound) &&
         Save(view, out, "word-preview.png");
    ok = ok && Wait(view, [&] { tree.Frame().OnViewText(); }) && Save(view, out, "text-view.png");

    const fs::path unreadable = root.path().toStdString() + "/work/~$temp_0_0.DOC";
    std::ofstream(unreadable, std::ios::binary) << "not a document";
    ok = ok && Wait(view, [&] { view.Navigate2(QString::fromStdString(unreadable.string())); }) &&
         Save(view, out, "cannot-show.png");
    view.OnQuit();
    if (!ok)
        std::fprintf(stderr, "tessaly-pane-screenshots: a step did not end as expected\n");
    return ok ? 0 : 1;
}
