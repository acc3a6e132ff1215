#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <string_view>

class CEditableList;
class QLabel;
class QLineEdit;
class QWidget;

// Small pieces the transmitter pages and dialogs build their forms from.

// A UTF-8 text of the parameter tables and layouts as a QString.
QString ToQString(std::string_view text);
// The window of a page, under the page host's tab widget; its object name is the page class's.
QWidget* MakePageWindow(QWidget* parent, const char* className);
// The pixel size of a dialog-unit size in the widget's font (a horizontal unit is a quarter of
// the average character width, a vertical one an eighth of the line height); the page keeps it
// as its smallest size.
void SetMinimumDialogSize(QWidget* page, int dialogUnitsWide, int dialogUnitsHigh);
// The width of a column of a page's table or grid: the given width, or more when one of the
// texts in the widget's font, plus `padding` pixels, needs more (the widths were chosen for a
// narrower font than Linux desktops use).
int FitColumnWidth(const QWidget* widget, int width, const QStringList& texts, int padding);
// A label for a control: the control is its buddy, so that it is found by the label's text.
QLabel* MakeLabel(const QString& text, QWidget* buddy, QWidget* parent);
// A label for a table, which also names the table for screen readers.
QLabel* MakeLabel(const QString& text, CEditableList* table, QWidget* parent);
// Decimal digits only: what an edit or grid row that carries a number takes.
QRegularExpression DigitsPattern();
// Makes an edit take decimal digits only.
void AcceptDigitsOnly(QLineEdit* edit);
