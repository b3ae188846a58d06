// The status-bar progress bar: where it sits in its pane and what Clear gives back.
#include "ShellFixture.h"

#include "StatusProgressBar.h"

using namespace shell_test;

class ProgressBarGeometry : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the caption written into the pane and the bar's size as a percentage of the
    // part of the pane that the caption leaves free.
    void sitsRightOfItsCaption_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("size");
        QTest::newRow("caption, whole pane") << QStringLiteral("Repairing File") << 100;
        QTest::newRow("no caption: from the pane's left edge") << QString() << 100;
        QTest::newRow("size 50: the left half of the free part") << QStringLiteral("Repairing File") << 50;
    }
    void sitsRightOfItsCaption() {
        QFETCH(QString, caption);
        QFETCH(int, size);
        Environment env;
        Frame f;
        f.ShowActive();
        // The pane is expected to be 300 pixels wide at both frame widths, so the expected bar
        // geometry comes out the same for both.
        for (int width : {900, 1200}) {
            f.frame->resize(width, 600);
            // The resize of a shown window can take effect later, so this waits until the frame
            // reports the new width before the bar is built.
            QTRY_COMPARE(f.frame->width(), width);
            // A fresh bar is made for each width, so its geometry is the one worked out at
            // construction. The last argument is the pane index: pane 0 here.
            CStatusProgressBar bar(f.frame->StatusBar(), caption, size, 100, TRUE, 0);
            const QRect pane = f.frame->StatusBar()->GetItemRect(0);
            QCOMPARE(pane.width(), 300);
            const QFontMetrics metrics = f.frame->StatusBar()->fontMetrics();
            // The bar starts after the caption plus the width of four spaces. With no caption, it
            // starts at the pane's left edge.
            const int left =
                pane.left() + (caption.isEmpty() ? 0 : metrics.horizontalAdvance(caption) + 4 * metrics.horizontalAdvance(' '));
            const int paneRight = pane.left() + pane.width();
            // Worked example: the pane runs from 0 to 300 and the caption ends at 120. Size 50
            // gives right = 300 - (50 * 180) / 100 = 210, so the bar is 90 wide, half of the free
            // 180. Integer division truncates.
            const int right = paneRight - ((100 - size) * (paneRight - left)) / 100;
            // A tenth of the pane's height is kept free above and below. A 20-pixel pane gives an
            // inset of 2 and a 16-pixel bar.
            const int inset = pane.height() / 10;
            QCOMPARE(bar.Control()->geometry(), QRect(left, pane.top() + inset, right - left, pane.height() - 2 * inset));
            QCOMPARE(f.PaneText(0), caption);
        }
    }

    // The bar follows its pane when the status bar is laid out anew.
    void followsThePane() {
        Environment env;
        Frame f;
        f.ShowActive();
        CStatusProgressBar bar(f.frame->StatusBar(), QStringLiteral("Progress"), 100, 100, TRUE, 1);
        const int before = bar.Control()->geometry().right();
        f.frame->resize(f.frame->width() + 200, f.frame->height());
        // This bar sits in pane 1 at full size. Widening the frame by 200 is expected to move its
        // right edge by the same 200 once the status bar is laid out again.
        QTRY_COMPARE(bar.Control()->geometry().right(), before + 200);
    }

    void clearGivesThePaneItsTextBack_data() {
        QTest::addColumn<int>("pane");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // Pane 0 is expected to read the Ready string after Clear, whatever it read before. Pane 1
        // gets back the text it had before the bar took it over.
        QTest::newRow("message pane reads Ready") << 0 << QStringLiteral("Add file") << S(app::IDS_READY);
        QTest::newRow("path pane reads what it read") << 1 << QStringLiteral("D:\\DOCS\\A.DOC")
                                                      << QStringLiteral("D:\\DOCS\\A.DOC");
    }
    void clearGivesThePaneItsTextBack() {
        QFETCH(int, pane);
        QFETCH(QString, before);
        QFETCH(QString, after);
        Environment env;
        Frame f;
        f.ShowActive();
        f.frame->StatusBar()->SetPaneText(pane, before);
        CStatusProgressBar bar(f.frame->StatusBar(), QStringLiteral("Preparing Preview"), 100, 100, TRUE, pane);
        QCOMPARE(f.PaneText(pane), QStringLiteral("Preparing Preview"));
        bar.Clear();
        QVERIFY(bar.Control()->isHidden());
        QCOMPARE(f.PaneText(pane), after);
        // Stepping shows it again, one step on.
        bar.SetRange(0, 10, 2);
        bar.StepIt();
        QVERIFY(!bar.Control()->isHidden());
        QCOMPARE(bar.Control()->value(), 2);
        QCOMPARE(f.PaneText(pane), QStringLiteral("Preparing Preview"));
    }

    // Without a status bar the object exists and does nothing.
    void withoutStatusBarNothingHappens() {
        // With a null status bar no control is made. SetRange reports failure, SetPos returns 0,
        // and StepIt and Clear only have to return.
        CStatusProgressBar bar(nullptr, QStringLiteral("Progress"));
        QVERIFY(!bar.Control());
        QVERIFY(!bar.SetRange(0, 10, 1));
        QCOMPARE(bar.SetPos(5), 0);
        bar.StepIt();
        bar.Clear();
    }
};

QTEST_MAIN(ProgressBarGeometry)
#include "progress_bar_test.moc"
