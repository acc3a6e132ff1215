#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

// Every message box of the program goes through here, so that tests can answer them.
struct MessageBoxRequest {
    QString caption;  // empty: an empty window title
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
};

// Shows a modal message box over `parent` (null: the active window) and returns the button
// pressed: QMessageBox::Ok, Yes or No; for a box closed without a button, No when it asks
// Yes/No and Ok otherwise.
QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const MessageBoxRequest& request);

// A box with one OK button.
void ShowMessage(QWidget* parent, const QString& caption, const QString& text,
                 QMessageBox::Icon icon = QMessageBox::NoIcon);
// A question with Yes and No; true for Yes.
bool AskYesNo(QWidget* parent, const QString& caption, const QString& text);

// Replaces the boxes by a function that answers them (tests); an empty function brings the
// boxes back. Called on the GUI thread.
using MessageBoxAnswerer = std::function<QMessageBox::StandardButton(const MessageBoxRequest&)>;
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer);
