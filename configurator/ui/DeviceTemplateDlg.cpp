/*
 * Builds the dialog that asks for a template name: an editable combo box holding the given names
 * and starting on "Новый шаблон", above OK and Cancel. accept copies the box's current text into
 * name_ before closing, so GetName holds the chosen name only after OK.
 */
#include "ui/DeviceTemplateDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/DialogParts.h"

CDeviceTemplateDlg::CDeviceTemplateDlg(const QString& title, const QStringList& names,
                                       QWidget* parent)
    : QDialog(parent), names_(new QComboBox(this)) {
    setObjectName("CDeviceTemplateDlg");
    setWindowTitle(title);
    names_->setObjectName("id1023");
    names_->setEditable(true);
    // Typed text never joins the list, but it still reaches name_ through currentText.
    names_->setInsertPolicy(QComboBox::NoInsert);
    names_->addItems(names);
    names_->setEditText("Новый шаблон");
    auto* form = new QFormLayout;
    AddFormRow(form, "Имя", names_);
    // The edit inside the box is what the keys reach.
    names_->lineEdit()->setAccessibleName("Имя");
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MakeOkCancelButtons(this));
    setMinimumWidth(300);
}

void CDeviceTemplateDlg::accept() {
    name_ = names_->currentText();
    QDialog::accept();
}
