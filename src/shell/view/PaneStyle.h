#pragma once
// The pane's look, shared by its own pages and the start page (first.htm):
// dark ink on warm paper, a deep teal band, an amber accent.
#include <QString>

namespace pane_style {

QString NoticeStyleSheet();
QString DocumentBarStyleSheet();
// The style sheet of the pages the pane writes itself (Text View).
QString PageCss();

}  // namespace pane_style
