/*
 * Implements the fixture's input helpers, which drive widgets through QTest events and event-loop
 * waits the way a user would. SetUp swaps in a message handler that fails the test on any Qt
 * warning and keeps the old handler, and TearDown puts it back. ShowWindow has to run before any
 * helper that relies on focus or on key events reaching widgets.
 */
#include "WidgetTest.h"

#include <QAbstractItemView>

#include "QtWarnings.h"
#include "WaitLimit.h"

void WidgetTest::SetUp() {
    // The returned handler is kept so that TearDown can restore it; without that, later code would
    // keep the failing handler.
    previousHandler_ = qInstallMessageHandler(testsupport::FailOnQtWarning);
    window_.resize(800, 600);
}

void WidgetTest::TearDown() {
    qInstallMessageHandler(previousHandler_);
}

void WidgetTest::ShowWindow() {
    window_.show();
    window_.activateWindow();
    // A failed ASSERT here ends only this helper, so the calling test runs on unless it checks for
    // a fatal failure.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_, testsupport::kWaitLimitMs));
}

void WidgetTest::Press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(widget, key, modifiers);
    QApplication::processEvents();
}

void WidgetTest::DoubleClick(QWidget* widget, const QPoint& position) {
    QTest::mousePress(widget, Qt::LeftButton, {}, position);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, position);
    // The press and release come first because mouseDClick sends only the double-click press, and
    // widgets expect a plain click before it.
    QTest::mouseDClick(widget, Qt::LeftButton, {}, position);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, position);
}

void WidgetTest::PickWithMouse(QComboBox* combo, int index) {
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView* popup = combo->view();
    ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }, testsupport::kWaitLimitMs));
    // The pop-up takes no release within a double-click time of the click that opened it, and a
    // loaded machine can deliver the click late; a click that was not taken leaves it open.
    for (int attempt = 0; attempt < 5; ++attempt) {
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        const QRect entry = popup->visualRect(popup->model()->index(index, 0));
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, entry.center());
        // Each attempt waits at most 500 ms for the list to close; after five attempts the check
        // below reports the failure.
        if (QTest::qWaitFor([popup] { return !popup->isVisible(); }, 500)) {
            break;
        }
    }
    ASSERT_FALSE(popup->isVisible()) << "the pick was not taken";
}

QWidget* WidgetTest::Focused() {
    QWidget* focused = QApplication::focusWidget();
    // EXPECT is used instead of ASSERT because ASSERT cannot return a value, so callers may
    // receive nullptr and must handle it.
    EXPECT_NE(focused, nullptr) << "no widget has the focus";
    return focused;
}
