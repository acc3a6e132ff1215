#include "WidgetTest.h"

#include "QtWarnings.h"

void WidgetTest::SetUp() {
    previousHandler_ = qInstallMessageHandler(testsupport::FailOnQtWarning);
    window_.resize(800, 600);
}

void WidgetTest::TearDown() {
    qInstallMessageHandler(previousHandler_);
}

void WidgetTest::ShowWindow() {
    window_.show();
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
}

void WidgetTest::Press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(widget, key, modifiers);
    QApplication::processEvents();
}

void WidgetTest::DoubleClick(QWidget* widget, const QPoint& position) {
    QTest::mousePress(widget, Qt::LeftButton, {}, position);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, position);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, position);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, position);
}

QWidget* WidgetTest::Focused() {
    QWidget* focused = QApplication::focusWidget();
    EXPECT_NE(focused, nullptr) << "no widget has the focus";
    return focused;
}
