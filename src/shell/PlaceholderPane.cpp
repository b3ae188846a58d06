/*
 * Stands in for the preview pane. A wrapping plain-text label says which page or file would be
 * shown, and a read-only text box, hidden except in the text view, shows the recovered text.
 * Navigate2 records every target and picks the label text from it. ShowTextView reads the filtered
 * text and the source path from the application object.
 */
#include "PlaceholderPane.h"

#include "app/RecoveryApp.h"
#include "platform/codepage.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

CPlaceholderPane::CPlaceholderPane() : m_widget(new QWidget) {
    auto* layout = new QVBoxLayout(m_widget);
    m_title = new QLabel(m_widget);
    m_title->setWordWrap(true);
    m_title->setTextFormat(Qt::PlainText);
    m_text = new QPlainTextEdit(m_widget);
    m_text->setReadOnly(true);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_title);
    layout->addWidget(m_text, 1);
    layout->addStretch(0);
    m_text->hide();
}

// QPointer turns null if the widget is deleted elsewhere, so the check never touches a freed
// widget.
CPlaceholderPane::~CPlaceholderPane() {
    // Owned by the splitter once it is placed there; alone otherwise.
    if (m_widget && !m_widget->parent())
        delete m_widget.data();
}

QWidget* CPlaceholderPane::Widget() { return m_widget; }

void CPlaceholderPane::OnInitialUpdate() { Navigate2(TheApp().m_strProgramFolder + QStringLiteral("first.htm")); }

void CPlaceholderPane::Navigate2(const QString& target) {
    m_target = target;
    m_text->clear();
    m_text->hide();
    // "about:" blanks the label as well; OnQuit relies on this.
    if (target == QLatin1String("about:")) {
        m_title->clear();
        return;
    }
    if (target.endsWith(QLatin1String("first.htm"), Qt::CaseInsensitive)) {
        m_title->setText(QStringLiteral("Add a file, a folder or a drive to the tree on the left, tick the documents "
                                        "and click Start Repairing.\n\nDouble-click a document to preview its repair."));
        return;
    }
    m_title->setText(QStringLiteral("The repaired document is ready for its preview:\n%1").arg(target));
}

void CPlaceholderPane::ShowTextView() {
    const CRecoveryApp& app = TheApp();
    // The text ends at the first NUL byte and is converted from the ANSI code page. Each carriage
    // return becomes a line break, so "a\r\nb" shows as "a", an empty line, then "b".
    std::string bytes(app.m_pszFilteredText.begin(), app.m_pszFilteredText.end());
    if (const auto end = bytes.find('\0'); end != std::string::npos)
        bytes.resize(end);
    m_title->setText(QStringLiteral("The text recovered from %1:").arg(app.m_strSourcePath));
    m_text->show();
    m_text->setPlainText(platform::AnsiToUtf16(bytes).replace(QLatin1Char('\r'), QLatin1Char('\n')));
}

void CPlaceholderPane::OnQuit() { Navigate2(QStringLiteral("about:")); }
