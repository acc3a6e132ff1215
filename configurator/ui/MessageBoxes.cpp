/*
 * Every message box of the program goes through ShowMessageBox. When an answerer is installed, it
 * gets the request and no box is shown. Otherwise a modal QMessageBox runs, and its result is
 * reduced to one of the request's buttons. ShowMessage and AskYesNo only build requests for it.
 */
#include "ui/MessageBoxes.h"

#include <QApplication>

namespace {

// A function-local static, made on first use. SetMessageBoxAnswerer and ShowMessageBox share this
// one function object.
MessageBoxAnswerer& Answerer() {
    static MessageBoxAnswerer answerer;
    return answerer;
}

QMessageBox::StandardButton DefaultAnswer(const MessageBoxRequest& request) {
    // Used when the box returns a value that is not one of the request's buttons. A box that
    // offers No answers No; any other box answers Ok.
    return request.buttons.testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
}

}  // namespace

QMessageBox::StandardButton ShowMessageBox(QWidget* parent, const MessageBoxRequest& request) {
    if (Answerer()) {
        return Answerer()(request);
    }
    // The texts keep their CR LF line ends; a label breaks lines at LF alone.
    QString text = request.text;
    // For example, "ВНИМАНИЕ!\r\nИдет..." becomes two lines with no stray carriage return.
    text.replace("\r\n", "\n");
    QMessageBox box(request.icon, request.caption, text, request.buttons,
                    parent != nullptr ? parent : QApplication::activeWindow());
    box.setObjectName("messageBox");
    const int pressed = box.exec();
    const auto button = static_cast<QMessageBox::StandardButton>(pressed);
    // Whatever exec returns that is not among the requested buttons is replaced by the default
    // answer. The caller therefore only ever sees a button it asked for, or Ok.
    return request.buttons.testFlag(button) ? button : DefaultAnswer(request);
}

void ShowMessage(QWidget* parent, const QString& caption, const QString& text,
                 QMessageBox::Icon icon) {
    ShowMessageBox(parent, {caption, text, icon, QMessageBox::Ok});
}

bool AskYesNo(QWidget* parent, const QString& caption, const QString& text) {
    return ShowMessageBox(parent, {caption, text, QMessageBox::Question,
                                   QMessageBox::Yes | QMessageBox::No}) == QMessageBox::Yes;
}

void SetMessageBoxAnswerer(MessageBoxAnswerer answerer) {
    Answerer() = std::move(answerer);
}
