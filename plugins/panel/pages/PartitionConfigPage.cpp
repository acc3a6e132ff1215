/*
 * Builds the partition "Конфигурация" page as a form. It holds an optional arming-attempts list,
 * the arming delay, lists bound to parameters by the model's ListBinding entries, bound check
 * boxes, an optional service code and an optional restore-time list. Load sets every control from
 * the device, and each control writes its parameter as it changes. On models with keypad
 * passwords, a change of arming method makes the host reload its pages, which refreshes the key
 * base page.
 */
#include "panel/pages/PartitionConfigPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "panel/codecs/PartitionBlocks.h"
#include "panel/pages/HelpTexts.h"
#include "plugin_framework/Device.h"
#include "plugin_framework/DeviceViewHelper.h"

namespace panel::par {

namespace {

constexpr int kAttemptsList = 1009;
constexpr int kDelayEdit = 1004;
constexpr int kServiceCodeEdit = 1016;
// The stored attempts value that means no limit; it is shown as the list's last entry.
constexpr int kUnlimitedAttempts = 255;
constexpr int kMostAttempts = 10;

// A form row whose label and control are hidden together.
void AddFormRow(QFormLayout* form, QWidget* page, const QString& label, QWidget* control,
                bool hidden) {
    QLabel* buddy = MakeBuddyLabel(label, control, page);
    form->addRow(buddy, control);
    // Hiding both keeps a hidden row from leaving its label behind.
    buddy->setHidden(hidden);
    control->setHidden(hidden);
}

}  // namespace

CFrame_Configuration::CFrame_Configuration(const PartitionPageModel& model)
    : CPanelPage("CFrame_Configuration", "Конфигурация",
                 ConfigurationPageHelp(model.armingFirstHelp)),
      model_(model) {}

QWidget* CFrame_Configuration::CreateWindow(QWidget* parent) {
    QWidget* page = MakePageWidget(parent);
    // A new window starts empty, so the lists and optional controls of a window destroyed before
    // are never loaded.
    lists_.clear();
    attempts_ = nullptr;
    serviceCode_ = nullptr;
    auto* layout = new QVBoxLayout(page);
    auto* form = MakeForm();
    layout->addLayout(form);

    if (model_.attempts) {
        attempts_ = new QComboBox(page);
        attempts_->setObjectName(ControlName(kAttemptsList));
        // Entries "0" to "10" sit at indexes equal to their numbers, followed by "Не ограничено"
        // at index 11.
        for (int n = 0; n <= kMostAttempts; ++n) {
            attempts_->addItem(QString::number(n));
        }
        attempts_->addItem(QStringLiteral("Не ограничено"));
        QObject::connect(attempts_, &QComboBox::currentIndexChanged, page,
                         [this](int index) { OnAttemptsChanged(index); });
        AddFormRow(form, page, QStringLiteral("Число попыток постановки с неисправным шлейфом"),
                   attempts_, false);
    }

    delay_ = new QSpinBox(page);
    delay_->setObjectName(ControlName(kDelayEdit));
    // The C locale keeps the number free of the system's digit grouping.
    delay_->setLocale(QLocale::c());
    delay_->setRange(0, model_.delayMaximum);
    delay_->setMinimumWidth(100);
    QObject::connect(delay_, &QSpinBox::valueChanged, page,
                     [this](int value) { WriteParameterInt(kArmingDelay, value); });
    AddFormRow(form, page, QStringLiteral("Время задержки на постановку, сек."), delay_,
               model_.delayHidden);

    // AddList adds nothing for a binding whose parameterId is negative.
    AddList(page, form, model_.loopMode);
    AddList(page, form, model_.method);
    for (const CheckBinding& binding : model_.checks) {
        layout->addWidget(AddBoundCheck(page, binding));
    }
    if (model_.serviceCode) {
        serviceCode_ = new QLineEdit(page);
        serviceCode_->setObjectName(ControlName(kServiceCodeEdit));
        serviceCode_->setMaxLength(static_cast<int>(kServiceCodeBytes));
        serviceCode_->setEchoMode(QLineEdit::Password);
        serviceCode_->setMaximumWidth(100);
        QObject::connect(serviceCode_, &QLineEdit::textChanged, page, [this](const QString& text) {
            WriteParameterText(kServiceCode, text.toStdString());
        });
        auto* codeForm = MakeForm();
        codeForm->addRow(MakeBuddyLabel(QStringLiteral("Сервисный код"), serviceCode_, page),
                         serviceCode_);
        layout->addLayout(codeForm);
    }
    // The restore-time list goes in a form of its own below the check boxes.
    if (model_.restoreTime.parameterId >= 0) {
        auto* restoreForm = MakeForm();
        AddList(page, restoreForm, model_.restoreTime);
        layout->addLayout(restoreForm);
    }
    layout->addStretch();
    return page;
}

void CFrame_Configuration::AddList(QWidget* page, QFormLayout* form, const ListBinding& binding) {
    if (binding.parameterId < 0) {
        return;
    }
    QComboBox* list = MakeChoiceList(binding.controlId, binding.entries, page);
    // The binding is kept by address into the model, which the page holds by reference; the lambda
    // takes its own copy of the pair.
    lists_.push_back({list, &binding});
    const BoundList bound = lists_.back();
    QObject::connect(list, &QComboBox::currentIndexChanged, page,
                     [this, bound](int index) { OnListChanged(bound, index); });
    AddFormRow(form, page, binding.label, list, binding.hidden);
}

void CFrame_Configuration::OnListChanged(const BoundList& bound, int index) {
    // Nothing follows when no entry is selected or the write is refused.
    if (index < 0 ||
        !WriteParameterInt(bound.binding->parameterId, bound.list->itemData(index).toInt())) {
        return;
    }
    // The key base page shows keys or keypad passwords after the arming method.
    if (model_.passwordMode && bound.binding->parameterId == kArmingMethod &&
        GetHost() != nullptr) {
        GetHost()->ReloadPages();
    }
}

void CFrame_Configuration::LoadAttempts() {
    const int64_t value = GetDevice()->GetParameterInt(kArmingAttempts);
    // Example: 255 selects the last entry, and a stored text "3" selects index 3. A value such as
    // 42 with no matching entry selects 1, and 0 or a negative value with no match selects 0.
    int index = attempts_->count() - 1;
    if (value != kUnlimitedAttempts) {
        index = attempts_->findText(
            QString::fromStdString(GetDevice()->GetParameterText(kArmingAttempts)),
            Qt::MatchExactly);
        if (index < 0) {
            index = value > 0 ? 1 : 0;
        }
    }
    attempts_->setCurrentIndex(index);
}

void CFrame_Configuration::OnAttemptsChanged(int index) {
    // Index -1 or the last entry store 255; any other index is stored as the count itself, since
    // the entries are numbered from 0.
    const bool unlimited = index < 0 || index == attempts_->count() - 1;
    WriteParameterInt(kArmingAttempts, unlimited ? kUnlimitedAttempts : index);
}

void CFrame_Configuration::Load() {
    CDevice& device = *GetDevice();
    if (attempts_ != nullptr) {
        LoadAttempts();
    }
    // The value is cut to int for the spin box, which clamps anything outside 0 to the model's
    // maximum.
    delay_->setValue(static_cast<int>(device.GetParameterInt(kArmingDelay)));
    // Each list selects the entry whose data equals its parameter, or the binding's fallback index
    // when none does.
    for (const BoundList& bound : lists_) {
        SelectByData(bound.list,
                     static_cast<int>(device.GetParameterInt(bound.binding->parameterId)),
                     bound.binding->fallback);
    }
    LoadBoundChecks();
    if (serviceCode_ != nullptr) {
        serviceCode_->setText(QString::fromStdString(device.GetParameterText(kServiceCode)));
    }
}

}  // namespace panel::par
