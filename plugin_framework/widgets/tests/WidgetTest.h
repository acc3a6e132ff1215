#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QVariant>
#include <QWidget>
#include <ostream>

// Readable values in the messages of failed checks.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QVariant& value, std::ostream* out) {
    *out << value.toString().toStdString();
}

// A fixture with an application and an active top-level window, so that focus changes and key
// events reach the widgets as they would for a user. Any warning of Qt fails the test.
class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Shows the window and waits until it is the active one.
    void ShowWindow();
    // A key press and release, and the work it queued (an item view commits an edit ended by
    // Enter only once the event loop runs).
    static void Press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    // A user's double click: press, release, double-click press, release.
    static void DoubleClick(QWidget* widget, const QPoint& position);
    // Opens the drop-down list of a combo box with a click and picks an entry with another click.
    static void PickWithMouse(QComboBox* combo, int index);
    // The widget that has the keyboard focus; fails the test when there is none.
    static QWidget* Focused();

    int argc_ = 1;
    char name_[16] = "widget_tests";
    char* argv_[2] = {name_, nullptr};
    QApplication application_{argc_, argv_};
    QWidget window_;

private:
    QtMessageHandler previousHandler_ = nullptr;
};
