#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

#include "plugin_framework/DeviceView.h"

class CEditableList;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace panel {

// The name tests and screen readers find a numbered control by: "id<number>".
QString ControlName(int controlId);

// A check box bound to a parameter: 0 or 1.
struct CheckBinding {
    int controlId;
    int parameterId;
    QString text;
    bool hidden = false;  // hidden controls still load and store their parameter
};

// Base of the panel-side pages: the page widget named after the page class, and check boxes
// bound to parameters, loaded from the device and stored on every click.
class CPanelPage : public CDeviceView {
public:
    CPanelPage(std::string className, std::string caption, std::string helpText);

    const std::string& GetClassName() const { return className_; }

protected:
    // The page's window, its objectName the page class's name. A page makes its window anew
    // when the one before was destroyed with its parent; what it kept of that one goes.
    QWidget* MakePageWidget(QWidget* parent);
    // A check box whose clicks store its state in the parameter.
    QCheckBox* AddBoundCheck(QWidget* page, const CheckBinding& binding);
    // Sets every bound check box from the integer value of its parameter.
    void LoadBoundChecks();

private:
    std::string className_;
    std::vector<std::pair<QCheckBox*, int>> checks_;
};

// A label and the control it names, the label being the control's buddy.
QLabel* MakeBuddyLabel(const QString& text, QWidget* control, QWidget* parent);
// A form of labelled controls that keep their natural width.
QFormLayout* MakeForm();
// A non-editable drop-down list with entries that carry item data.
QComboBox* MakeChoiceList(int controlId, const std::vector<std::pair<QString, int>>& entries,
                          QWidget* parent);
// Selects the entry whose item data equals `value`, or `fallback` when none does.
void SelectByData(QComboBox* list, int value, int fallback = 0);
// A table named "id<number>" for tests and `accessibleName` for screen readers.
CEditableList* MakeNamedList(int controlId, const QString& accessibleName, QWidget* parent);
// A column's width: `width`, or wider when the widget's font needs it for the longest of `texts`
// and `margins` pixels beside it (the fonts here are wider than those the widths were made for).
int FittingWidth(const QWidget* widget, int width, const QStringList& texts, int margins);
// A number edit that takes up to `digits` decimal digits and nothing else.
QLineEdit* MakeNumberEdit(int controlId, int digits, QWidget* parent);
// The number of a text of digits, read without the locale (as atoi does: 0 when there is none;
// large values saturate).
int64_t ParseLeadingNumber(const QString& text);

}  // namespace panel
