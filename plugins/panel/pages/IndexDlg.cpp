/*
 * Provides a modal choice of an output index. The combo box offers "Не задан" with data 0,
 * followed by each selectable index with its own value as data. The constructor preselects
 * `current`, and GetIndex reads the chosen item's data.
 */
#include "panel/pages/IndexDlg.h"

#include <QComboBox>
#include <QVBoxLayout>

#include "panel/pages/PanelPage.h"
#include "plugin_framework/DialogButtons.h"

namespace panel::bus {

namespace {

constexpr int kIndexCombo = 1013;

}  // namespace

CIndexDlg::CIndexDlg(QWidget* parent, int current, const std::vector<int>& selectable)
    : QDialog(parent) {
    setObjectName(QStringLiteral("CIndexDlg"));
    setWindowTitle(QStringLiteral("Индекс выхода управления"));
    combo_ = new QComboBox(this);
    combo_->setObjectName(ControlName(kIndexCombo));
    combo_->setAccessibleName(QStringLiteral("Индекс"));
    combo_->setMaxVisibleItems(12);
    combo_->addItem(QStringLiteral("Не задан"), 0);
    for (int index : selectable) {
        combo_->addItem(QString::number(index), index);
    }
    // Relies on the item data set above, so the preselection matches a value, not a row position.
    SelectByData(combo_, current);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(combo_);
    layout->addWidget(MakeOkCancelButtons(this));
    setMinimumWidth(260);
}

int CIndexDlg::GetIndex() const {
    // Returns the item data, so choosing "7" yields 7 whatever its row is.
    return combo_->currentData().toInt();
}

}  // namespace panel::bus
