#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

// Small pieces the transmitter pages and dialogs build their forms from.

// The window of a page, under the page host's tab widget; its object name is the page class's.
QWidget* MakePageWindow(QWidget* parent, const char* className);
// The pixel size of a dialog-unit size in the widget's font (a horizontal unit is a quarter of
// the average character width, a vertical one an eighth of the line height); the page keeps it
// as its smallest size.
void SetMinimumDialogSize(QWidget* page, int dialogUnitsWide, int dialogUnitsHigh);
// A label for a control: the control is its buddy, so that it is found by the label's text.
QLabel* MakeLabel(const QString& text, QWidget* buddy, QWidget* parent);
// Makes an edit take decimal digits only.
void AcceptDigitsOnly(QLineEdit* edit);
