/*
 * Gives the panel pages their shared pieces: page widgets named after the page class, check boxes
 * bound to integer parameters, and helpers for labels, forms, choice lists, tables, number edits
 * and column widths. For each window, MakePageWidget must come before AddBoundCheck, because it
 * drops the boxes of the window before. LoadBoundChecks then sets the boxes that were added since.
 */
#include "panel/pages/PanelPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <algorithm>
#include <charconv>

#include "plugin_framework/Device.h"
#include "widgets/EditableList.h"

namespace panel {

QString ControlName(int controlId) {
    return QStringLiteral("id%1").arg(controlId);
}

CPanelPage::CPanelPage(std::string className, std::string caption, std::string helpText)
    : CDeviceView(std::move(caption), std::move(helpText)), className_(std::move(className)) {}

QWidget* CPanelPage::MakePageWidget(QWidget* parent) {
    checks_.clear();  // the check boxes of a window destroyed before
    auto* page = new QWidget(parent);
    page->setObjectName(QString::fromStdString(className_));
    return page;
}

QCheckBox* CPanelPage::AddBoundCheck(QWidget* page, const CheckBinding& binding) {
    auto* box = new QCheckBox(binding.text, page);
    box->setObjectName(ControlName(binding.controlId));
    box->setHidden(binding.hidden);
    const int parameterId = binding.parameterId;
    // The parameter id is copied into the lambda, so the binding need not outlive this call.
    QObject::connect(box, &QCheckBox::toggled, page, [this, parameterId](bool checked) {
        WriteParameterInt(parameterId, checked ? 1 : 0);
    });
    // Kept so LoadBoundChecks can set each box; the pointers are valid only while this window
    // lives.
    checks_.emplace_back(box, parameterId);
    return box;
}

void CPanelPage::LoadBoundChecks() {
    for (auto& [box, parameterId] : checks_) {
        box->setChecked(GetDevice()->GetParameterInt(parameterId) != 0);
    }
}

QLabel* MakeBuddyLabel(const QString& text, QWidget* control, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(control);
    return label;
}

QFormLayout* MakeForm() {
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    return form;
}

QComboBox* MakeChoiceList(int controlId, const std::vector<std::pair<QString, int>>& entries,
                          QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(ControlName(controlId));
    for (const auto& [text, data] : entries) {
        list->addItem(text, data);
    }
    return list;
}

void SelectByData(QComboBox* list, int value, int fallback) {
    // findData gives -1 when no entry carries the value.
    int index = list->findData(value);
    list->setCurrentIndex(index >= 0 ? index : fallback);
}

CEditableList* MakeNamedList(int controlId, const QString& accessibleName, QWidget* parent) {
    auto* list = new CEditableList(parent);
    list->setObjectName(ControlName(controlId));
    list->SetTableName(accessibleName);
    return list;
}

int FittingWidth(const QWidget* widget, int width, const QStringList& texts, int margins) {
    for (const QString& text : texts) {
        // Example: width 40, a title advance of 50 px and margins of 16 give 66.
        width = std::max(width, widget->fontMetrics().horizontalAdvance(text) + margins);
    }
    return width;
}

QLineEdit* MakeNumberEdit(int controlId, int digits, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(ControlName(controlId));
    // For five digits the pattern is "[0-9]{0,5}", which also accepts an empty field.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(digits)), edit));
    return edit;
}

int64_t ParseLeadingNumber(const QString& text) {
    const std::string digits = text.trimmed().toStdString();
    int64_t value = 0;
    // from_chars reads the leading digits and stops at the first other character. "12ab" gives 12,
    // and "abc" or "+5" give 0. A run of digits past int64 gives INT64_MAX, and the same run with
    // a leading minus gives INT64_MIN.
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::result_out_of_range) {
        return digits.starts_with('-') ? INT64_MIN : INT64_MAX;
    }
    return error == std::errc() ? value : 0;
}

}  // namespace panel
