#pragma once
// The web page of the preview pane, kept quiet and inside the pane: no
// dialog boxes (script errors, alerts, confirmations, prompts), no console
// output, no new windows, no downloads, no permissions granted. Every
// navigation of the main frame is handed to the pane before it starts.
#include <QWebEnginePage>

#include <functional>

class CBrowserPage : public QWebEnginePage {
    Q_OBJECT
public:
    // Decides on a navigation of the main frame: true lets the browser go
    // on, false means the pane took it over (a Word document).
    using NavigationHook = std::function<bool(const QUrl&)>;

    CBrowserPage(QWebEngineProfile* profile, NavigationHook hook, QObject* parent);

signals:
    // The hook's answer to a navigation of the main frame.
    void NavigationDecided(const QUrl& url, bool accepted);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;

private:
    NavigationHook m_hook;
};
