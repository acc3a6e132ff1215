/*
 * Lays out two control-panel pages from a ControlPanelPageModel. The power page shows one bound
 * check box for each entry in model.powerChecks. The extended page does the same for
 * extendedChecks and, when relayControls is set, adds the relay inversion box and a tactic combo
 * box. LoadBoundChecks refreshes the bound boxes together, while the tactic combo writes its own
 * parameter on each change and is reselected in Load. The model is held by reference, so it must
 * outlive the page.
 */
#include "panel/pages/CheckPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "panel/codecs/PanelIds.h"
#include "panel/pages/HelpTexts.h"
#include "plugin_framework/Device.h"

namespace panel::pkp {

namespace {

constexpr int kRelayInversionBox = 1018;
constexpr int kRelayTacticList = 1020;

}  // namespace

CFrame_Power::CFrame_Power(const ControlPanelPageModel& model)
    : CPanelPage("CFrame_Power", "Контроль питания", PowerPageHelp(model.help)), model_(model) {}

QWidget* CFrame_Power::CreateWindow(QWidget* parent) {
    QWidget* page = MakePageWidget(parent);
    auto* layout = new QVBoxLayout(page);
    // An empty powerChecks list, as DrvModel sets, leaves a page holding only the stretch.
    for (const CheckBinding& binding : model_.powerChecks) {
        layout->addWidget(AddBoundCheck(page, binding));
    }
    layout->addStretch();
    return page;
}

void CFrame_Power::Load() {
    LoadBoundChecks();
}

CFrame_Extended::CFrame_Extended(const ControlPanelPageModel& model)
    : CPanelPage("CFrame_Extended", "Дополнительно", ExtendedPageHelp(model.help)), model_(model) {}

QWidget* CFrame_Extended::CreateWindow(QWidget* parent) {
    QWidget* page = MakePageWidget(parent);
    auto* layout = new QVBoxLayout(page);
    for (const CheckBinding& binding : model_.extendedChecks) {
        layout->addWidget(AddBoundCheck(page, binding));
    }
    // relayTactic_ stays null unless this branch runs, and Load uses that null to skip the combo.
    if (model_.relayControls) {
        layout->addWidget(AddBoundCheck(
            page, {kRelayInversionBox, kRelayInversion, QStringLiteral("Инверсия РЕЛЕ")}));
        // The tactic texts are UTF-8 C strings, converted here so MakeChoiceList gets QString
        // texts with each tactic's stored value as item data.
        std::vector<std::pair<QString, int>> tactics;
        for (const auto& [text, value] : RelayTactics()) {
            tactics.emplace_back(QString::fromUtf8(text), value);
        }
        relayTactic_ = MakeChoiceList(kRelayTacticList, tactics, page);
        QObject::connect(relayTactic_, &QComboBox::currentIndexChanged, page, [this](int index) {
            // An index of -1 means no current item, and nothing is written then.
            if (index >= 0) {
                // Writes the item data rather than the row, so "По умолчанию" stores 255, not 0.
                WriteParameterInt(kRelayTactic, relayTactic_->itemData(index).toInt());
            }
        });
        auto* form = MakeForm();
        form->addRow(MakeBuddyLabel(QStringLiteral("Тактика работы РЕЛЕ"), relayTactic_, page),
                     relayTactic_);
        layout->addLayout(form);
    }
    layout->addStretch();
    return page;
}

void CFrame_Extended::Load() {
    LoadBoundChecks();
    if (relayTactic_ != nullptr) {
        SelectByData(relayTactic_, static_cast<int>(GetDevice()->GetParameterInt(kRelayTactic)));
    }
}

}  // namespace panel::pkp
