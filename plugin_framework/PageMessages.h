#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

// A message box a page or a page's dialog shows: its text, its window title (empty for the
// refusals of dialog input) and its buttons.
struct PageMessage {
    QString text;
    QString caption;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
};

// Every message box of the pages goes through ShowPageMessage, so that tests can answer it: with
// an answerer set, the answerer is asked instead of a box being shown. Runs on the GUI thread.
using PageMessageAnswerer = std::function<QMessageBox::StandardButton(const PageMessage&)>;

// Shows the message modally over `owner` and returns the button the user pressed.
QMessageBox::StandardButton ShowPageMessage(QWidget* owner, const PageMessage& message);
// Replaces the answerer (an empty one shows real boxes again); returns the previous one.
PageMessageAnswerer SetPageMessageAnswerer(PageMessageAnswerer answerer);
