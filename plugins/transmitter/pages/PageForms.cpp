#include "transmitter/pages/PageForms.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

QWidget* MakePageWindow(QWidget* parent, const char* className) {
    auto* page = new QWidget(parent);
    page->setObjectName(QString::fromLatin1(className));
    return page;
}

void SetMinimumDialogSize(QWidget* page, int dialogUnitsWide, int dialogUnitsHigh) {
    const QFontMetrics metrics(page->font());
    page->setMinimumSize(dialogUnitsWide * metrics.averageCharWidth() / 4,
                         dialogUnitsHigh * metrics.height() / 8);
}

QLabel* MakeLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

void AcceptDigitsOnly(QLineEdit* edit) {
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}
