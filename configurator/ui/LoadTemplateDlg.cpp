/*
 * Shows the offered template names as a single-selection list with the first row preselected. On
 * OK it records the selected row's index, which equals that name's position in `names` because
 * rows are added in order.
 */
#include "ui/LoadTemplateDlg.h"

#include <QDialogButtonBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/DialogParts.h"
#include "ui/ListColumns.h"

namespace {

constexpr int kNameColumnWidth = 200;

}  // namespace

CLoadTemplateDlg::CLoadTemplateDlg(const QString& title, const QStringList& names, QWidget* parent)
    : QDialog(parent), list_(new QTreeWidget(this)) {
    setObjectName("CLoadTemplateDlg");
    setWindowTitle(title);
    list_->setObjectName("id1005");
    list_->setAccessibleName("Имя шаблона");
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    SetListColumns(list_, {{"Имя шаблона", kNameColumnWidth}});
    for (const QString& name : names) {
        list_->addTopLevelItem(new QTreeWidgetItem(QStringList{name}));
    }
    // With no names there is no row 0, and nothing is preselected.
    if (QTreeWidgetItem* first = list_->topLevelItem(0)) {
        list_->setCurrentItem(first);
        first->setSelected(true);
        list_->scrollToItem(first);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addWidget(MakeOkCancelButtons(this));
    resize(260, 300);
}

void CLoadTemplateDlg::accept() {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    // With nothing selected, OK is ignored: the dialog stays open and chosen_ keeps -1.
    if (selected.isEmpty()) {
        return;
    }
    // Single selection makes the front item the only selected row.
    chosen_ = list_->indexOfTopLevelItem(selected.front());
    QDialog::accept();
}
