/*
 * Builds one group box for each SIM card in kSimCards, each holding a visible PIN edit and two
 * hidden edits. MakeEdit records every edit with its parameter in fields_ and connects its text
 * changes to an immediate write, as an integer or as text. Load walks fields_ and fills each edit
 * from its parameter, so fields_ must describe only the current window's edits.
 */
#include "transmitter/pages/Frame_Extended.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "base/Config.h"
#include "plugin_framework/Device.h"
#include "transmitter/pages/PageForms.h"

namespace {

constexpr int kPinLength = 4;

// The controls of one SIM card: its group box, the visible PIN and the hidden fields.
struct SimCard {
    const char* title;
    int pinControl;
    int32_t pinParameter;
    int thresholdControl;
    int32_t thresholdParameter;
    int ussdControl;
    int32_t ussdParameter;
};

// Each row lists the control and parameter numbers of the PIN, the threshold and the USSD request
// in that order; the threshold is the only field stored as a number.
constexpr SimCard kSimCards[] = {
    {"Основная сеть", 1009, 3845, 1005, 3841, 1006, 3842},
    {"Резервная сеть", 1010, 3846, 1007, 3843, 1008, 3844},
};

}  // namespace

CFrame_Extended::CFrame_Extended(std::string caption, std::string helpText)
    : CDeviceView(std::move(caption), std::move(helpText)) {}

QWidget* CFrame_Extended::CreateWindow(QWidget* parent) {
    QWidget* page = MakePageWindow(parent, "CFrame_Extended");
    OnInitDialog(page);
    return page;
}

void CFrame_Extended::OnInitDialog(QWidget* page) {
    fields_.clear();  // the edits of a window destroyed before
    SetMinimumDialogSize(page, 303, 76);
    auto* layout = new QVBoxLayout(page);
    for (const SimCard& card : kSimCards) {
        auto* box = new QGroupBox(QString::fromUtf8(card.title), page);
        auto* form = new QFormLayout(box);
        QLineEdit* pin = MakeEdit(box, card.pinControl, card.pinParameter, false);
        pin->setMaxLength(kPinLength);
        pin->setEchoMode(QLineEdit::Password);
        form->addRow(MakeLabel("PIN", pin, box), pin);
        // The balance threshold and the USSD request travel in the SIM block but are not shown.
        QLineEdit* threshold = MakeEdit(box, card.thresholdControl, card.thresholdParameter, true);
        QLineEdit* ussd = MakeEdit(box, card.ussdControl, card.ussdParameter, false);
        for (auto [text, edit] : {std::pair{"Порог баланса", threshold}, {"USSD запрос", ussd}}) {
            QLabel* label = MakeLabel(QString::fromUtf8(text), edit, box);
            form->addRow(label, edit);
            // The hidden edits stay in fields_, so Load still fills them and any change to their
            // text is still written.
            label->hide();
            edit->hide();
        }
        layout->addWidget(box);
    }
    layout->addStretch();
}

QLineEdit* CFrame_Extended::MakeEdit(QWidget* parent, int control, int32_t parameter, bool number) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("id%1").arg(control));
    if (number) {
        AcceptDigitsOnly(edit);
    }
    // The edit is recorded before it is connected so that Load can find it; the entries hold raw
    // pointers to widgets owned by the page window.
    fields_.push_back({parameter, number, edit});
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [this, parameter, number](const QString& text) {
                         if (number) {
                             WriteParameterInt(parameter, LeadingInt(text.toStdString()));
                         } else {
                             WriteParameterText(parameter, text.toStdString());
                         }
                     });
    return edit;
}

void CFrame_Extended::Load() {
    for (const Field& field : fields_) {
        // Numeric parameters are read as integers and shown in decimal; text parameters are shown
        // as stored.
        const std::string value =
            field.number ? std::to_string(GetDevice()->GetParameterInt(field.parameter))
                         : GetDevice()->GetParameterText(field.parameter);
        field.edit->setText(QString::fromStdString(value));
    }
}
