/*
 * A dialog lists the given starts as one-based numbers and keeps the chosen start after OK. Until
 * then, GetStart returns the `current` passed in. Each combo index equals the position in starts_,
 * and accept relies on that.
 */
#include "panel/pages/SelectNumberDlg.h"

#include <QComboBox>
#include <QVBoxLayout>
#include <algorithm>

#include "panel/pages/PanelPage.h"
#include "plugin_framework/DialogButtons.h"
#include "plugin_framework/PageMessages.h"

namespace panel::pkp {

CSelectNumberDlg::CSelectNumberDlg(QWidget* parent, const std::vector<int>& starts, int current,
                                   int comboId, bool wide)
    : QDialog(parent), starts_(starts), start_(current) {
    setObjectName(QStringLiteral("CSelectNumberDlg"));
    setWindowTitle(QStringLiteral("Выбор начального номера"));
    combo_ = new QComboBox(this);
    combo_->setObjectName(ControlName(comboId));
    combo_->setAccessibleName(QStringLiteral("Начальный номер"));
    combo_->setMaxVisibleItems(12);
    for (int start : starts_) {
        combo_->addItem(QString::number(start + 1));
    }
    // With starts {0, 8, 16} and current 8, "9" at index 1 is selected. A current that is not
    // among the starts leaves index -1.
    auto found = std::find(starts_.begin(), starts_.end(), current);
    combo_->setCurrentIndex(found != starts_.end() ? static_cast<int>(found - starts_.begin())
                                                   : -1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(combo_);
    layout->addWidget(MakeOkCancelButtons(this));
    setMinimumWidth(wide ? 320 : 240);
}

void CSelectNumberDlg::accept() {
    const int index = combo_->currentIndex();
    // Covers index -1 and an empty list. The message keeps the dialog open until a number is
    // picked.
    if (index < 0 || index >= static_cast<int>(starts_.size())) {
        ShowPageMessage(this, QStringLiteral("Выберите номер шлейфа"), QString(), QMessageBox::Ok);
        return;
    }
    start_ = starts_[static_cast<size_t>(index)];
    QDialog::accept();
}

}  // namespace panel::pkp
