/*
 * Implements the UI test helpers. The fixture sends Qt warnings to a handler that fails the test
 * and records every message box instead of showing it. The free functions send real key events and
 * drive a modal dialog from a timer once the code under test has opened it, so WhenModalOpens is
 * called before the call that opens the dialog.
 */
#include "UiTest.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "QtWarnings.h"

namespace uitest {

void UiTest::SetUp() {
    previousHandler_ = qInstallMessageHandler(testsupport::FailOnQtWarning);
    EXPECT_TRUE(qtTranslated_) << "Qt's Russian translation (qt6-translations-l10n)";
    SetMessageBoxAnswerer([this](const MessageBoxRequest& request) {
        boxes_.push_back(request);
        if (request.buttons.testFlag(QMessageBox::Yes)) {
            return yes_ ? QMessageBox::Yes : QMessageBox::No;
        }
        return QMessageBox::Ok;
    });
}

void UiTest::TearDown() {
    SetMessageBoxAnswerer({});
    qInstallMessageHandler(previousHandler_);
}

void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            // Key_unknown with the character as its text lets letters outside the keyboard layout,
            // Cyrillic included, arrive as typed text.
            QKeyEvent event(type, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &event);
        }
    }
    QApplication::processEvents();
}

void Press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(widget, key, modifiers);
    QApplication::processEvents();
}

void WhenModalOpens(const std::function<bool(QWidget*)>& isWanted,
                    std::function<void(QWidget*)> drive, int limitMs) {
    // Looks every 10 ms until the limit.
    auto attempt = std::make_shared<std::function<void(int)>>();
    *attempt = [=](int left) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && isWanted(modal)) {
            drive(modal);
            return;
        }
        if (left == 0) {
            ADD_FAILURE() << "the dialog did not open";
            return;
        }
        QTimer::singleShot(10, [attempt, left] { (*attempt)(left - 1); });
    };
    // The function is held by a shared pointer so each timer callback can reschedule that same
    // function. With limitMs 1000 it counts down from 100 and looks once more at 0, so it looks
    // 101 times; a limit under 10 ms still gives two looks.
    QTimer::singleShot(0, [attempt, limitMs] { (*attempt)(std::max(limitMs / 10, 1)); });
}

void PickWithKeys(QComboBox* box, int index) {
    ASSERT_NE(box, nullptr);
    ASSERT_GE(index, 0);
    ASSERT_LT(index, box->count());
    // Moves from the current entry. For example, current 1 and index 3 give two Down presses, then
    // Return.
    const int steps = index - box->currentIndex();
    for (int n = 0; n < std::abs(steps); ++n) {
        Press(box, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
    }
    Press(box, Qt::Key_Return);
}

}  // namespace uitest
