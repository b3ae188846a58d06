#pragma once
// The pane's look, the program's own (the colours of its icon, as the start
// page first.htm and the help use them): ink on warm paper, a deep teal band,
// an amber rule.
#include <QString>

namespace pane_style {

QString NoticeStyleSheet();
QString DocumentBarStyleSheet();
// The style sheet of the pages the pane writes itself (Text View).
QString PageCss();

}  // namespace pane_style
