/*
 * Shows two digits-only edits bound to device parameters 4102 and 4103. OnInitDialog builds both
 * edits and connects each one's text changes to an immediate integer write of its parameter. Load
 * fills the edits from the parameters' text.
 */
#include "transmitter/pages/Frame_ConnectionTimes.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "base/Config.h"
#include "plugin_framework/Device.h"
#include "transmitter/pages/PageForms.h"

namespace {

constexpr int32_t kHoldTime = 4102;
constexpr int32_t kSetUpPeriod = 4103;
constexpr int kMaxTextLength = 255;

}  // namespace

CFrame_ConnectionTimes::CFrame_ConnectionTimes(std::string caption, std::string helpText)
    : CDeviceView(std::move(caption), std::move(helpText)) {}

QWidget* CFrame_ConnectionTimes::CreateWindow(QWidget* parent) {
    QWidget* page = MakePageWindow(parent, "CFrame_ConnectionTimes");
    OnInitDialog(page);
    return page;
}

void CFrame_ConnectionTimes::OnInitDialog(QWidget* page) {
    SetMinimumDialogSize(page, 235, 86);
    auto* form = new QFormLayout(page);
    // Builds one labelled, digits-only edit for a parameter; the returned pointer is kept so that
    // Load can refill that edit.
    auto addEdit = [this, page, form](int control, int32_t parameter, const QString& caption) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QStringLiteral("id%1").arg(control));
        edit->setMaxLength(kMaxTextLength);
        AcceptDigitsOnly(edit);
        form->addRow(MakeLabel(caption, edit, page), edit);
        QObject::connect(edit, &QLineEdit::textChanged, edit,
                         [this, parameter](const QString& text) {
                             // textChanged also fires when Load's setText changes the text, so
                             // loading writes the shown value back; the stored number is
                             // LeadingInt of the whole text.
                             WriteParameterInt(parameter, LeadingInt(text.toStdString()));
                         });
        return edit;
    };
    holdTime_ = addEdit(1011, kHoldTime, QStringLiteral("Время удержания, сек"));
    setUpPeriod_ = addEdit(1012, kSetUpPeriod, QStringLiteral("Период установки, мин"));
}

void CFrame_ConnectionTimes::Load() {
    holdTime_->setText(QString::fromStdString(GetDevice()->GetParameterText(kHoldTime)));
    setUpPeriod_->setText(QString::fromStdString(GetDevice()->GetParameterText(kSetUpPeriod)));
}
