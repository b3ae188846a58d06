#pragma once
// CTessalyView: the right pane of the main window. It shows the start page
// (the installation folder's first.htm), the blank page "about:", the
// repaired Word document of a preview, or the document's text (Text View).
// Web pages are shown by Qt WebEngine. A Word-format file is rendered to PDF
// by the Word server's render office into the work folder, next to the
// preview file, and shown on the pane's document page; while that is under
// way, or when it fails, the pane shows a short page of its own.
#include "shell/PreviewPane.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <optional>

class CBrowserPage;
class CDocumentPage;
class CNoticePage;
class CRenderJobs;
class QStackedWidget;
class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEngineView;

class CTessalyView : public QWidget, public IPreviewPane {
    Q_OBJECT
public:
    // What the pane has on show.
    enum class Content { Page, Document, Notice };

    explicit CTessalyView(QWidget* parent = nullptr);
    // Goes back to "about:" first, so that no file stays open.
    ~CTessalyView() override;

    // IPreviewPane.
    QWidget* Widget() override { return this; }
    void OnInitialUpdate() override;
    void Navigate2(const QString& target) override;
    void ShowTextView() override;
    void OnQuit() override;

    // The browser's events: a navigation starts, the status text changes, a
    // navigation has ended.
    void OnBeforeNavigate2(const QString& url);
    void OnStatusTextChange(const QString& text);
    void OnDownloadComplete();

    // The address of the last navigation started; a change of the pane's
    // size shows it again.
    QString m_strURL;

    Content ShownContent() const;
    QWebEngineView* Browser() const { return m_browser; }
    CBrowserPage* BrowserPage() const { return m_page; }
    CDocumentPage* DocumentPage() const { return m_document; }
    CNoticePage* NoticePage() const { return m_notice; }

    // The pane's wording.
    static const QString kCannotShowText;

signals:
    // A navigation has ended with its page, document or notice on show.
    void NavigationComplete(const QString& url);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Kind { Browser, Document };
    struct Navigation {
        Kind kind = Kind::Browser;
        QUrl url;
        bool reload = false;  // the pane's own reload after a change of size
    };
    struct Failure {
        QDateTime modified;
        QString cause;
    };

    void Navigate(const QUrl& url, bool reload);
    // The page's hook for every navigation of its main frame.
    bool OnMainFrameNavigation(const QUrl& url);
    void OnBrowserLoading(const QWebEngineLoadingInfo& info);
    void ShowDocument(const QString& hostPath);
    void ShowPdf(const QString& pdfPath);
    void ShowNotice(const QString& heading, const QString& text, const QString& cause);
    void ShowCannotShow(const QString& cause);
    void OnRenderFinished(const QString& document, const QString& pdf, bool rendered, const QString& cause);
    void Complete();

    QStackedWidget* m_stack;
    QWebEngineProfile* m_profile;
    CBrowserPage* m_page;
    QWebEngineView* m_browser;
    CDocumentPage* m_document;
    CNoticePage* m_notice;
    CRenderJobs* m_renders;
    QTimer m_reloadTimer;
    Navigation m_current;
    bool m_initialUpdateDone = false;
    bool m_quit = false;
    // Addresses the pane has asked the browser for whose start the browser
    // has not yet reported ("about:" never reports one), oldest first.
    QList<QUrl> m_requested;
    QString m_awaitedPdf;           // the PDF the current navigation waits for
    QSet<QString> m_rendering;      // PDFs being made
    QHash<QString, Failure> m_failed;  // documents that could not be rendered, by host path
};
