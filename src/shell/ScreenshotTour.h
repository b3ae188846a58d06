#pragma once
// The screenshot tour of tools/screenshots, and nothing else: with
//   tessaly --screenshot-tour OUTDIR --tour-folder FOLDER
// the program adds FOLDER to the tree, ticks everything, repairs it and
// saves a picture of the screen in each state (empty with the start page,
// tree filled, the dialogs, running, the summary, the Result dialog, the
// preview of a damaged document and its Text View) into OUTDIR, then closes.
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class CMainFrame;
class QTimer;

class CScreenshotTour : public QObject {
    Q_OBJECT
public:
    // A tour when the arguments ask for one, else null.
    static std::unique_ptr<CScreenshotTour> FromArguments(CMainFrame& frame, const QStringList& arguments);
    CScreenshotTour(CMainFrame& frame, QString outDir, QString folder);

private:
    void Run();
    void AnswerModal();
    // Double-clicks the tree's `name` and pictures its preview and Text View.
    void PictureThePreview(const QString& name);
    // Runs `step` and waits, within a bound, until the preview pane shows
    // where it was sent.
    void Showing(const std::function<void()>& step);
    void Shot(const QString& name);
    static void Settle(int milliseconds);

    CMainFrame& m_frame;
    QString m_outDir;
    QString m_folder;
    QTimer* m_modalTimer;
    bool m_answering = false;
};
