#pragma once
// The pane's own short page: a heading, a line for the person and, when
// something failed, its cause in smaller print. It shows while a document is
// being prepared and when one cannot be shown, so the pane is never blank
// and never offers a download.
#include <QWidget>

class QLabel;

class CNoticePage : public QWidget {
    Q_OBJECT
public:
    explicit CNoticePage(QWidget* parent = nullptr);

    void Show(const QString& heading, const QString& text, const QString& cause = {});
    // The page as plain text (heading, text, cause), for the tests.
    QString Text() const;

private:
    QLabel* m_heading;
    QLabel* m_text;
    QLabel* m_cause;
};
