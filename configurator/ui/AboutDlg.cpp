/*
 * Builds the fixed-size "О программе ..." dialog: a 64-pixel program icon beside the product text
 * inside a group box, with one centred OK button that accepts. The icon is aligned to the top, and
 * the text takes the remaining width.
 */
#include "ui/AboutDlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/DeviceIcons.h"
#include "ui/ProductInfo.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("CAboutDlg");
    setWindowTitle("О программе ...");
    auto* icon = new QLabel(this);
    icon->setObjectName("programIcon");
    icon->setPixmap(GetProgramIcon().pixmap(64, 64));
    // The name, version text and description each fill one line, in that order, joined by
    // newlines.
    auto* text = new QLabel(
        QString("%1\n%2\n%3").arg(product::kName, product::kVersionText, product::kDescription),
        this);
    text->setObjectName("aboutText");
    text->setAlignment(Qt::AlignCenter);
    auto* group = new QGroupBox(this);
    auto* inside = new QHBoxLayout(group);
    inside->addWidget(icon, 0, Qt::AlignTop);
    inside->addWidget(text, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText("OK");
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    // SetFixedSize makes the dialog take the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
