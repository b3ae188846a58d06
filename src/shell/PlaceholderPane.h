#pragma once
// The right pane until the browser view is built: it says what the view
// would show (the start page, a preview file) and shows the text preview
// as plain text.
#include "PreviewPane.h"

#include <QPointer>

class QLabel;
class QPlainTextEdit;

class CPlaceholderPane : public IPreviewPane {
public:
    CPlaceholderPane();
    ~CPlaceholderPane() override;

    QWidget* Widget() override;
    void OnInitialUpdate() override;
    void Navigate2(const QString& target) override;
    void ShowTextView() override;
    void OnQuit() override;

    // The last target navigated to ("" before the first navigation).
    const QString& CurrentTarget() const { return m_target; }

private:
    QPointer<QWidget> m_widget;
    QLabel* m_title = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QString m_target;
};
