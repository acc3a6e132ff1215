#include "panel/pages/IndexDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "panel/pages/PanelPage.h"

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
    SelectByData(combo_, current);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)
        ->setObjectName(ControlName(1));
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)
        ->setObjectName(ControlName(2));
    connect(buttons, &QDialogButtonBox::accepted, this, &CIndexDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CIndexDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(combo_);
    layout->addWidget(buttons);
    setMinimumWidth(260);
}

int CIndexDlg::GetIndex() const {
    return combo_->currentData().toInt();
}

}  // namespace panel::bus
