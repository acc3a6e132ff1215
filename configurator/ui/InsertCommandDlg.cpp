/*
 * Lists the offered command codes as checkable rows, each keeping its code in the row's data. On
 * OK it collects the checked codes into chosen_ along with the state of the execute check box.
 * With nothing checked, OK shows a prompt and the dialog stays open.
 */
#include "ui/InsertCommandDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/CodeTables.h"
#include "ui/DialogParts.h"
#include "ui/ListColumns.h"
#include "ui/MessageBoxes.h"

namespace {

constexpr int kCommandColumnWidth = 400;
constexpr int kCodeRole = Qt::UserRole;

}  // namespace

CInsertCommandDlg::CInsertCommandDlg(const std::vector<int32_t>& codes, QWidget* parent)
    : QDialog(parent),
      list_(new QTreeWidget(this)),
      executeBox_(new QCheckBox("Выполнить выбранные команды", this)) {
    setObjectName("CInsertCommandDlg");
    setWindowTitle("Добавить команду для выполнения");
    list_->setObjectName("id1005");
    list_->setAccessibleName("Команда");
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    SetListColumns(list_, {{"Команда", kCommandColumnWidth}});
    for (int32_t code : codes) {
        // Codes outside 1..kMaxCommandCode get no row, and a code offered twice gets two rows.
        if (code < 1 || code > kMaxCommandCode) {
            continue;
        }
        auto* row = new QTreeWidgetItem(QStringList{QString::fromStdString(GetCommandName(code))});
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, Qt::Unchecked);
        // accept reads the code back from this role, so the shown name never has to be mapped back
        // to a code.
        row->setData(0, kCodeRole, code);
        list_->addTopLevelItem(row);
    }
    executeBox_->setObjectName("id1006");
    executeBox_->setChecked(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addWidget(executeBox_);
    layout->addWidget(MakeOkCancelButtons(this));
    resize(kCommandColumnWidth + 40, 360);
}

void CInsertCommandDlg::accept() {
    std::vector<int32_t> chosen;
    for (int n = 0; n < list_->topLevelItemCount(); ++n) {
        const QTreeWidgetItem* row = list_->topLevelItem(n);
        if (row->checkState(0) == Qt::Checked) {
            chosen.push_back(row->data(0, kCodeRole).toInt());
        }
    }
    // This is stored before the empty check, so it is updated even when OK is refused.
    execute_ = executeBox_->isChecked();
    if (chosen.empty()) {
        ShowMessage(this, "", "Выберите команду");
        return;
    }
    chosen_ = std::move(chosen);
    QDialog::accept();
}
