#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTest>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "WaitLimit.h"
#include "ui/MessageBoxes.h"
#include "ui/QtTranslation.h"

class CMainFrame;
class QComboBox;
class QTreeWidgetItem;
class QWidget;

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace uitest {

// A fixture with a widget application whose message boxes are answered and recorded instead of
// shown. Any warning of Qt fails the test.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The boxes shown so far.
    const std::vector<MessageBoxRequest>& Boxes() const { return boxes_; }
    void ClearBoxes() { boxes_.clear(); }
    // The answer to the next questions (No at first); boxes with one button get OK.
    void AnswerYes(bool yes) { yes_ = yes; }

    int argc_ = 1;
    char name_[16] = "ui_tests";
    char* argv_[2] = {name_, nullptr};
    QApplication application_{argc_, argv_};
    // As the program starts: Qt's own texts in Russian before any window is made (a window made
    // earlier would take the change of language and lose the labels the program gave it).
    bool qtTranslated_ = InstallQtTranslation();

private:
    std::vector<MessageBoxRequest> boxes_;
    bool yes_ = false;
    QtMessageHandler previousHandler_ = nullptr;
};

// Types a text into a widget key by key, Cyrillic letters too.
void TypeText(QWidget* widget, const QString& text);

// A key press and release, and the work it queued.
void Press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {});

// Runs `drive` on the modal dialog of class Dialog as soon as it is open (the call that opens it
// comes after this one); fails the test when none opens within `limitMs`.
void WhenModalOpens(const std::function<bool(QWidget*)>& isWanted,
                    std::function<void(QWidget*)> drive, int limitMs = testsupport::kWaitLimitMs);
template <class Dialog>
void WhenDialogOpens(std::function<void(Dialog&)> drive) {
    WhenModalOpens(
        [](QWidget* widget) { return dynamic_cast<Dialog*>(widget) != nullptr; },
        [drive = std::move(drive)](QWidget* widget) { drive(*dynamic_cast<Dialog*>(widget)); });
}

// The child of a window with that object name, of that class; fails the test when missing.
template <class Widget>
Widget* Find(const QWidget* window, const char* name) {
    auto* found = window->findChild<Widget*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Picks entry `index` of a closed drop-down list with the arrow keys, then Enter.
void PickWithKeys(QComboBox* box, int index);

}  // namespace uitest
