/*
 * Small Qt helpers the transmitter pages share: UTF-8 text conversion, page windows named after
 * their class, sizes in dialog units, font-fitted column widths, labels tied to their controls,
 * and the digits-only input pattern.
 */
#include "transmitter/pages/PageForms.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <algorithm>

#include "widgets/EditableList.h"

QString ToQString(std::string_view text) {
    // The explicit length is passed, so the view need not be zero-terminated.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QWidget* MakePageWindow(QWidget* parent, const char* className) {
    auto* page = new QWidget(parent);
    page->setObjectName(QString::fromLatin1(className));
    return page;
}

void SetMinimumDialogSize(QWidget* page, int dialogUnitsWide, int dialogUnitsHigh) {
    const QFontMetrics metrics(page->font());
    // Multiplying before dividing rounds only once. For example, 186 units at an average character
    // width of 7 px gives 186*7/4 = 325 px, and 46 units at a 16 px line gives 92 px.
    page->setMinimumSize(dialogUnitsWide * metrics.averageCharWidth() / 4,
                         dialogUnitsHigh * metrics.height() / 8);
}

int FitColumnWidth(const QWidget* widget, int width, const QStringList& texts, int padding) {
    const QFontMetrics metrics(widget->font());
    for (const QString& text : texts) {
        // The width only grows. With padding 44, a 150 px text leaves 200 unchanged, while a 170
        // px text lifts it to 214.
        width = std::max(width, metrics.horizontalAdvance(text) + padding);
    }
    return width;
}

QLabel* MakeLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

QLabel* MakeLabel(const QString& text, CEditableList* table, QWidget* parent) {
    table->SetTableName(text);
    // The cast selects the QWidget overload; without it the call would resolve to this overload
    // again and recurse.
    return MakeLabel(text, static_cast<QWidget*>(table), parent);
}

QRegularExpression DigitsPattern() {
    // The star also matches an empty string, so a digits-only row can be cleared.
    return QRegularExpression(QStringLiteral("[0-9]*"));
}

void AcceptDigitsOnly(QLineEdit* edit) {
    // QRegularExpressionValidator requires the whole text to match, so "12a" is refused. The
    // validator is parented to the edit and is deleted with it.
    edit->setValidator(new QRegularExpressionValidator(DigitsPattern(), edit));
}
