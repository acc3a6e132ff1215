#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

// Every message box of a page goes through ShowPageMessage with the text, caption and buttons
// the page names, so that tests can answer it. An empty caption is an empty window title.
// Runs on the GUI thread.
QMessageBox::StandardButton ShowPageMessage(QWidget* parent, const QString& text,
                                            const QString& caption,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                            QMessageBox::Icon icon = QMessageBox::Warning);

// What answers the message boxes instead of a user (tests): it gets what the box would show
// and returns the button pressed.
using PageMessageAnswerer = std::function<QMessageBox::StandardButton(
    QWidget* parent, const QString& text, const QString& caption,
    QMessageBox::StandardButtons buttons)>;
// Installs an answerer (an empty one restores real message boxes); returns the previous one.
PageMessageAnswerer SetPageMessageAnswerer(PageMessageAnswerer answerer);
