/*
 * Builds a fixed page of three labels that style sheets find by object name, then refills them on
 * each Show; Text reads the labels back, so it returns what is on screen.
 */
#include "shell/view/NoticePage.h"

#include "shell/view/PaneStyle.h"

#include <QLabel>
#include <QVBoxLayout>

CNoticePage::CNoticePage(QWidget* parent)
    : QWidget(parent), m_heading(new QLabel(this)), m_text(new QLabel(this)), m_cause(new QLabel(this)) {
    setObjectName(QStringLiteral("noticePage"));
    // Without this attribute a plain QWidget subclass does not paint the style sheet's background
    // and top border.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(pane_style::NoticeStyleSheet());
    m_heading->setObjectName(QStringLiteral("noticeHeading"));
    m_text->setObjectName(QStringLiteral("noticeText"));
    m_cause->setObjectName(QStringLiteral("noticeCause"));
    for (QLabel* label : {m_heading, m_text, m_cause}) {
        label->setWordWrap(true);
        // Plain text, so any markup in a heading or cause shows as typed.
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setContextMenuPolicy(Qt::NoContextMenu);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(48, 48, 48, 48);
    layout->setSpacing(14);
    layout->addWidget(m_heading);
    layout->addWidget(m_text);
    layout->addWidget(m_cause);
    layout->addStretch(1);
}

void CNoticePage::Show(const QString& heading, const QString& text, const QString& cause) {
    m_heading->setText(heading);
    m_text->setText(text);
    // An empty cause leaves this label empty and hidden, and Text then gives two lines, e.g.
    // "A\nB"; with cause "c" it gives "A\nB\nCause: c".
    m_cause->setText(cause.isEmpty() ? QString() : QStringLiteral("Cause: %1").arg(cause));
    m_cause->setVisible(!cause.isEmpty());
}

QString CNoticePage::Text() const {
    QStringList parts{m_heading->text(), m_text->text()};
    if (!m_cause->text().isEmpty())
        parts << m_cause->text();
    return parts.join(QLatin1Char('\n'));
}
