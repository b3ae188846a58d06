/*
 * Builds three style sheets from one palette by filling numbered placeholders with QString::arg.
 * The selectors depend on widgets' object names, such as "noticePage" and "noticeHeading".
 */
#include "shell/view/PaneStyle.h"

namespace pane_style {
namespace {
// The colours of the program's icon, as its start page and help use them.
constexpr const char* kInk = "#22292b";
constexpr const char* kPaper = "#fbf7ee";
constexpr const char* kBand = "#17414a";
constexpr const char* kAccent = "#f0a030";
constexpr const char* kMuted = "#1f6f78";
}  // namespace

QString NoticeStyleSheet() {
    // The multi-argument arg fills %1 to %4 in order: paper, band, ink and muted. The heading
    // therefore shares the band colour of the top border.
    return QStringLiteral(
               "#noticePage { background: %1; border-top: 6px solid %2; }"
               "#noticeHeading { color: %2; font-size: 20pt; font-weight: 600; }"
               "#noticeText { color: %3; font-size: 12pt; }"
               "#noticeCause { color: %4; font-size: 9pt; }")
        .arg(QLatin1String(kPaper), QLatin1String(kBand), QLatin1String(kInk), QLatin1String(kMuted));
}

QString DocumentBarStyleSheet() {
    // Only %1 (band) and %2 (accent, the hover border) are filled; the grey-teal of disabled
    // buttons is written out.
    return QStringLiteral(
               "#documentBar { background: %1; }"
               "#documentBar QToolButton { color: white; background: transparent; border: 1px solid transparent;"
               " border-radius: 3px; padding: 3px 8px; font-size: 10pt; }"
               "#documentBar QToolButton:hover { border-color: %2; }"
               "#documentBar QToolButton:disabled { color: #7fbcbf; }"
               "#documentBar QLabel { color: white; font-size: 10pt; padding: 0 8px; }")
        .arg(QLatin1String(kBand), QLatin1String(kAccent));
}

QString PageCss() {
    // Five placeholders: %1 paper, %2 ink, %3 band, %4 accent for the header's rule, and %5 muted
    // for the empty-text note. The .para rule keeps line breaks and tabs and breaks long words, so
    // text stays inside the 52em column.
    return QStringLiteral(
               "html { background: %1; }"
               "body { margin: 0; color: %2; font: 11pt/1.5 'DejaVu Sans', sans-serif; }"
               "header { background: %3; color: white; padding: 14px 32px; border-bottom: 4px solid %4; }"
               "header h1 { margin: 0; font-size: 15pt; font-weight: 600; }"
               "header p { margin: 2px 0 0; font-size: 9.5pt; color: #7fbcbf; }"
               "main { max-width: 52em; margin: 24px auto; padding: 0 32px; }"
               ".para { white-space: pre-wrap; overflow-wrap: anywhere; tab-size: 12; margin: 0 0 0.55em; }"
               ".blank { height: 0.8em; }"
               ".empty { color: %5; font-style: italic; }")
        .arg(QLatin1String(kPaper), QLatin1String(kInk), QLatin1String(kBand), QLatin1String(kAccent),
             QLatin1String(kMuted));
}

}  // namespace pane_style
