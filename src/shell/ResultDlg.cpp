#include "ResultDlg.h"

#include "DialogUnits.h"

#include <QLabel>
#include <QListWidget>

namespace {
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
    auto* repairedLabel = new QLabel(QStringLiteral("Repaired Files:"), this);
    du.Place(repairedLabel, 7, 7, 47, 8);
    repairedLabel->adjustSize();
    m_repaired = FileList(repaired, this);
    m_repaired->setObjectName(QStringLiteral("1016"));
    du.Place(m_repaired, 7, 17, 172, 71);
    auto* unrepairedLabel = new QLabel(QStringLiteral("Unrepaired Files:"), this);
    du.Place(unrepairedLabel, 7, 95, 54, 8);
    unrepairedLabel->adjustSize();
    m_unrepaired = FileList(unrepaired, this);
    m_unrepaired->setObjectName(QStringLiteral("1017"));
    du.Place(m_unrepaired, 7, 105, 172, 71);
    setFixedSize(du.Size(186, 183));
}
