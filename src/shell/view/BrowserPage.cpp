/*
 * Sets up a web page that stays inside the preview pane. The settings turn off script-opened
 * windows, clipboard access, plugins, the built-in PDF viewer, full screen, screen capture and
 * WebGL. Every permission, full-screen and file-system request is refused. Main-frame navigations
 * go through the hook and are reported by NavigationDecided, while subframes load without it.
 */
#include "shell/view/BrowserPage.h"

#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

CBrowserPage::CBrowserPage(QWebEngineProfile* profile, NavigationHook hook, QObject* parent)
    : QWebEnginePage(profile, parent), m_hook(std::move(hook)) {
    QWebEngineSettings* s = settings();
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    // Local pages may read other local files but cannot reach remote addresses.
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    // Documents are shown by the pane's own document page, never by the
    // browser's viewer.
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    // A page shown in the pane must not take the keyboard away from the tree.
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);

    connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl& origin, Feature feature) {
        // Any feature a page asks for is denied at once.
        setFeaturePermission(origin, feature, PermissionDeniedByUser);
    });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
}

bool CBrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    // Frames inside the page load without consulting the hook.
    if (!isMainFrame)
        return true;
    // Without a hook every navigation is allowed; the signal is sent for both answers.
    const bool accepted = m_hook ? m_hook(url) : true;
    emit NavigationDecided(url, accepted);
    return accepted;
}

// Returning null refuses every new window or tab.
QWebEnginePage* CBrowserPage::createWindow(WebWindowType) { return nullptr; }

void CBrowserPage::javaScriptAlert(const QUrl&, const QString&) {}

// Confirmations answer as if cancelled and prompts report no input; alerts and console messages
// are dropped.
bool CBrowserPage::javaScriptConfirm(const QUrl&, const QString&) { return false; }

bool CBrowserPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) { return false; }

void CBrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) {}
