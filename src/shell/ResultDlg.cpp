/*
 * Builds the Result dialog: two captioned lists of file names, stacked one above the other.
 * Positions are given in dialog units that are converted from the dialog's font, and the dialog
 * has a fixed size.
 */
#include "ResultDlg.h"

#include "DialogUnits.h"

#include <QLabel>
#include <QListWidget>

namespace {
// Makes a list whose names wrap into columns. Sorting is on before the names are added, and
// sortItems then orders them ascending, so ["b.doc", "a.doc"] shows a.doc first.
QListWidget* FileList(const QStringList& files, QWidget* parent) {
    auto* list = new QListWidget(parent);
    // List mode: the names in columns, top to bottom.
    list->setViewMode(QListView::ListMode);
    list->setFlow(QListView::TopToBottom);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSortingEnabled(true);
    list->addItems(files);
    list->sortItems(Qt::AscendingOrder);
    return list;
}
}  // namespace

CResultDlg::CResultDlg(const QStringList& repaired, const QStringList& unrepaired, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Result"));
    SetModalFrame(*this);
    const CDialogUnits du(font());
    // A caption over its list, both where the template puts them.
    auto captioned = [&](const char* caption, const QStringList& files, int id, int y, int captionWidth) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        du.Place(label, 7, y, captionWidth, 8);
        label->adjustSize();
        QListWidget* list = FileList(files, this);
        // The number becomes the list's object name, so the list can be found by findChild.
        list->setObjectName(QString::number(id));
        du.Place(list, 7, y + 10, 172, 71);
        return list;
    };
    m_repaired = captioned("Repaired Files:", repaired, 1016, 7, 47);
    // The second caption starts 88 units below the first. Its list spans 105 to 176, which fits
    // inside the 183-unit height set next.
    m_unrepaired = captioned("Unrepaired Files:", unrepaired, 1017, 95, 54);
    setFixedSize(du.Size(186, 183));
}
