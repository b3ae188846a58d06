#include "shell/view/TessalyView.h"

#include "app/RecoveryApp.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "shell/view/BrowserPage.h"
#include "shell/view/DocumentPage.h"
#include "shell/view/ExternalDispatch.h"
#include "shell/view/NoticePage.h"
#include "shell/view/PaneAddress.h"
#include "shell/view/RenderJobs.h"
#include "shell/view/TextViewPage.h"
#include "wordserver/DocumentRender.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <algorithm>
#include <array>

const QString CTessalyView::kCannotShowText =
    QStringLiteral("This repaired document cannot be shown; save it to open it in your word processor");

namespace {

// A burst of size changes (a person dragging the splitter) reloads once.
constexpr int kReloadDelayMs = 150;
// Text View reads a text-format preview of at most this size.
constexpr qint64 kMaxTextFile = 256LL * 1024 * 1024;

// The object page scripts get as window.external: the application's, made
// at start-up, or one of the pane's own when the program made none.
CExternalDispatch& ExternalDispatch() {
    CRecoveryApp& app = TheApp();
    if (!app.m_pExternalDispatch) {
        static CExternalDispatch own;
        app.m_pExternalDispatch = &own;
    }
    return *app.m_pExternalDispatch;
}

// Marks documents of the installed Word document class as safe to open in
// place: "EditFlags" = 0x10000 under the class "Word.Document\CurVer" names.
// Any failure skips the write.
void MarkWordDocumentsSafe() {
    platform::RegKey curVer;
    if (curVer.Open(platform::HKey::ClassesRoot, QStringLiteral("Word.Document\\CurVer"), platform::RegAccess::Read) !=
        platform::kErrorSuccess)
        return;
    std::array<std::byte, 260> buffer{};
    std::uint32_t type = 0;
    std::uint32_t size = buffer.size();
    const long rc = curVer.QueryValue(QString(), &type, buffer, &size);
    curVer.Close();
    if (rc != platform::kErrorSuccess || type != platform::REG_SZ)
        return;
    const QString className =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data()), static_cast<qsizetype>(size / 2))
            .section(QChar(u'\0'), 0, 0);
    if (className.isEmpty())
        return;
    platform::RegKey classKey;
    if (classKey.Open(platform::HKey::ClassesRoot, className, platform::RegAccess::AllAccess) !=
        platform::kErrorSuccess)
        return;
    constexpr std::uint32_t kOpenInPlaceIsSafe = 0x10000;
    std::uint32_t current = 0;
    if (!classKey.QueryDword(QStringLiteral("EditFlags"), &current) || current != kOpenInPlaceIsSafe)
        classKey.SetDword(QStringLiteral("EditFlags"), kOpenInPlaceIsSafe);
    classKey.Close();
}

QDateTime Modified(const QString& hostPath) { return QFileInfo(hostPath).lastModified(); }

QString HostOf(const QString& programPath) {
    const auto host = platform::ToHostPath(programPath);
    return host ? QString::fromStdString(host->string()) : QString();
}

}  // namespace

CTessalyView::CTessalyView(QWidget* parent)
    : QWidget(parent),
      m_stack(new QStackedWidget(this)),
      m_profile(new QWebEngineProfile(this)),
      m_page(new CBrowserPage(
          m_profile, [this](const QUrl& url) { return OnMainFrameNavigation(url); }, this)),
      m_browser(new QWebEngineView(this)),
      m_document(new CDocumentPage(this)),
      m_notice(new CNoticePage(this)),
      m_renders(new CRenderJobs(this)) {
    setContextMenuPolicy(Qt::NoContextMenu);
    m_browser->setContextMenuPolicy(Qt::NoContextMenu);
    m_browser->setPage(m_page);
    m_page->scripts().insert(ExternalDispatch().Script());
    // Nothing is kept on disk for these pages, and nothing is downloaded.
    connect(m_profile, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest* download) { download->cancel(); });
    connect(m_page, &QWebEnginePage::linkHovered, this, &CTessalyView::OnStatusTextChange);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &CTessalyView::OnBrowserLoading);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                if (status == QWebEnginePage::NormalTerminationStatus || m_current.kind != Kind::Browser)
                    return;
                ShowNotice(QStringLiteral("This page cannot be shown"), QString(),
                           QStringLiteral("the browser's page process ended (exit code %1)").arg(exitCode));
                Complete();
            });
    connect(m_renders, &CRenderJobs::Finished, this, &CTessalyView::OnRenderFinished);

    m_stack->addWidget(m_browser);
    m_stack->addWidget(m_document);
    m_stack->addWidget(m_notice);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    m_reloadTimer.setSingleShot(true);
    m_reloadTimer.setInterval(kReloadDelayMs);
    connect(&m_reloadTimer, &QTimer::timeout, this, [this] {
        if (!m_strURL.isEmpty())
            Navigate(AddressOf(m_strURL), /*reload=*/true);
    });
}

CTessalyView::~CTessalyView() {
    disconnect(m_renders, nullptr, this, nullptr);
    disconnect(m_page, nullptr, this, nullptr);
    if (!m_quit)
        OnQuit();
    // The page must go before its profile.
    delete m_browser;
    delete m_page;
}

void CTessalyView::OnInitialUpdate() {
    m_initialUpdateDone = true;
    Navigate2(TheApp().m_strProgramFolder + QStringLiteral("first.htm"));
}

void CTessalyView::Navigate2(const QString& target) { Navigate(AddressOf(target), /*reload=*/false); }

void CTessalyView::OnQuit() {
    m_quit = true;
    Navigate2(QStringLiteral("about:"));
    wordserver::EndRenderOffice();
}

CTessalyView::Content CTessalyView::ShownContent() const {
    if (m_stack->currentWidget() == m_document)
        return Content::Document;
    if (m_stack->currentWidget() == m_notice)
        return Content::Notice;
    return Content::Page;
}

void CTessalyView::Navigate(const QUrl& url, bool reload) {
    // A reload still due would take the pane back to the earlier address.
    if (!reload)
        m_reloadTimer.stop();
    m_awaitedPdf.clear();
    if (url.isLocalFile() && KindOfFile(url.toLocalFile()) != FileKind::Other) {
        m_current = Navigation{Kind::Document, url, reload};
        OnBeforeNavigate2(url.toString());
        ShowDocument(url.toLocalFile());
        return;
    }
    // An address that cannot be made into a URL still goes to the browser,
    // which shows its own error page.
    const QUrl address = url.isValid() ? url : QUrl(QStringLiteral("about:blank"));
    m_current = Navigation{Kind::Browser, address, reload};
    OnBeforeNavigate2(address.toString());
    m_document->Close();
    m_stack->setCurrentWidget(m_browser);
    if (address.scheme() != QLatin1String("about"))
        m_requested.append(address);
    m_browser->load(address);
}

bool CTessalyView::OnMainFrameNavigation(const QUrl& url) {
    const auto same = [&](const QUrl& other) {
        return other.adjusted(QUrl::NormalizePathSegments) == url.adjusted(QUrl::NormalizePathSegments);
    };
    if (const auto asked = std::find_if(m_requested.begin(), m_requested.end(), same); asked != m_requested.end()) {
        // One the pane asked for; the ones before it will never start.
        m_requested.erase(m_requested.begin(), asked + 1);
        // A later navigation has replaced it: it must not take the pane back.
        return m_requested.isEmpty() && m_current.kind == Kind::Browser && same(m_current.url);
    }
    if (url.isLocalFile() && KindOfFile(url.toLocalFile()) != FileKind::Other) {
        // A link in a page to a document: the pane shows it itself.
        QMetaObject::invokeMethod(this, [this, url] { Navigate(url, /*reload=*/false); }, Qt::QueuedConnection);
        return false;
    }
    // Started by the page (a link, a script).
    m_reloadTimer.stop();
    m_current = Navigation{Kind::Browser, url, false};
    OnBeforeNavigate2(url.toString());
    m_document->Close();
    m_stack->setCurrentWidget(m_browser);
    return true;
}

void CTessalyView::OnBeforeNavigate2(const QString& url) {
    // The browser is always silent: its page shows no dialog boxes.
    m_strURL = url;
    MarkWordDocumentsSafe();
}

void CTessalyView::OnStatusTextChange(const QString&) {
    // The browser's status texts never reach the main window's status bar.
}

void CTessalyView::OnDownloadComplete() {
    CRecoveryApp& app = TheApp();
    // Only a navigation someone asked for releases the operation that waits
    // for it; the pane's own reload after a change of size, or a page loaded
    // while a run over the ticked files, a removal or a drive scan works,
    // must not end that operation's guard.
    if (!app.m_bRunning || app.m_bProcessing || m_current.reload)
        return;
    app.m_bRunning = FALSE;
    app.OnIdle(0);
}

void CTessalyView::OnBrowserLoading(const QWebEngineLoadingInfo& info) {
    if (m_current.kind != Kind::Browser)
        return;
    if (info.status() != QWebEngineLoadingInfo::LoadSucceededStatus &&
        info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
        return;
    if (info.url() != m_current.url)
        return;  // a load this navigation has replaced
    m_stack->setCurrentWidget(m_browser);
    Complete();
}

void CTessalyView::Complete() {
    OnDownloadComplete();
    emit NavigationComplete(m_current.url.toString());
}

void CTessalyView::ShowDocument(const QString& hostPath) {
    if (KindOfFile(hostPath) == FileKind::Pdf) {
        ShowPdf(hostPath);
        return;
    }
    const QFileInfo document(hostPath);
    if (!document.isFile()) {
        ShowCannotShow(QStringLiteral("the file %1 does not exist").arg(hostPath));
        return;
    }
    const auto pdf = PdfPathFor(hostPath, TheApp().m_strTempFolder);
    if (!pdf) {
        ShowCannotShow(QStringLiteral("the program's work folder is not available"));
        return;
    }
    const QFileInfo rendered(*pdf);
    if (rendered.isFile() && rendered.lastModified() >= document.lastModified()) {
        ShowPdf(*pdf);
        return;
    }
    // The pane's own reload does not try a failed render again; a person's
    // navigation does (the office may have been unable to start).
    const auto failed = m_failed.constFind(hostPath);
    if (m_current.reload && failed != m_failed.cend() && failed->modified == document.lastModified()) {
        ShowCannotShow(failed->cause);
        return;
    }
    m_awaitedPdf = *pdf;
    if (!m_rendering.contains(*pdf)) {
        m_rendering.insert(*pdf);
        m_renders->Start(hostPath, *pdf);
    }
    // The earlier document's file is let go while this one is prepared.
    m_document->Close();
    ShowNotice(QStringLiteral("Preparing the preview"),
               QStringLiteral("The repaired document is being laid out for the screen."), QString());
}

void CTessalyView::OnRenderFinished(const QString& document, const QString& pdf, bool rendered, const QString& cause) {
    m_rendering.remove(pdf);
    if (rendered)
        m_failed.remove(document);
    else
        m_failed.insert(document, Failure{Modified(document), cause});
    if (m_current.kind != Kind::Document || m_awaitedPdf != pdf)
        return;  // the pane has moved on; the PDF stays for a later visit
    m_awaitedPdf.clear();
    if (rendered)
        ShowPdf(pdf);
    else
        ShowCannotShow(cause);
}

void CTessalyView::ShowPdf(const QString& pdfPath) {
    // The pane's reload keeps the place in the document it shows.
    const bool samePlace = m_current.reload && m_document->FileName() == pdfPath;
    const int page = m_document->CurrentPage();
    if (const auto error = m_document->Open(pdfPath)) {
        ShowCannotShow(*error);
        return;
    }
    if (samePlace)
        m_document->GoToPage(page);
    m_stack->setCurrentWidget(m_document);
    Complete();
}

void CTessalyView::ShowCannotShow(const QString& cause) {
    m_document->Close();
    ShowNotice(QStringLiteral("The document cannot be shown"), kCannotShowText, cause);
    Complete();
}

void CTessalyView::ShowNotice(const QString& heading, const QString& text, const QString& cause) {
    m_notice->Show(heading, text, cause);
    m_stack->setCurrentWidget(m_notice);
}

void CTessalyView::ShowTextView() {
    const CRecoveryApp& app = TheApp();
    std::optional<QByteArray> bytes;
    if (!app.m_strTextOutputPath.isEmpty()) {
        QFile file(HostOf(app.m_strTextOutputPath));
        if (file.size() <= kMaxTextFile && file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    // The engine's text: its raw form keeps the marks of fields and tables,
    // which the page turns into layout; the filtered copy has lost them.
    for (const auto* text : {&app.m_pszRawText, &app.m_pszFilteredText}) {
        if (bytes || text->empty())
            continue;
        const auto end = std::find(text->begin(), text->end(), std::uint8_t{0});
        bytes = QByteArray(reinterpret_cast<const char*>(text->data()), end - text->begin());
    }
    const QString name = app.m_strSourcePath.section(QLatin1Char('\\'), -1);
    const QString html =
        bytes ? TextViewHtml(name, ReadableText(std::string_view(bytes->constData(), bytes->size())))
              : TextViewHtml(name, std::nullopt);

    const QString page = app.m_strTempFolder.isEmpty() ? QString()
                                                       : HostOf(app.m_strTempFolder + QStringLiteral("\\~$textview.htm"));
    QSaveFile out(page);
    if (page.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(html.toUtf8()) < 0 || !out.commit()) {
        m_current = Navigation{Kind::Document, QUrl(), false};
        ShowNotice(QStringLiteral("The text cannot be shown"), QString(),
                   page.isEmpty() ? QStringLiteral("the program's work folder is not available") : out.errorString());
        Complete();
        return;
    }
    Navigate(QUrl::fromLocalFile(page), /*reload=*/false);
}

void CTessalyView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_initialUpdateDone && !m_quit && !m_strURL.isEmpty())
        m_reloadTimer.start();
}
