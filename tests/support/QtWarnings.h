#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

namespace testsupport {

// A Qt message handler that fails the running test on any warning of Qt (a widget touched from
// another thread, a bad parent). The offscreen platform lacks some window functions (size
// limits, raising, grabs); those notes are no fault of the code under test.
inline void FailOnQtWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (message.startsWith("This plugin does not support")) {
        return;
    }
    if (type != QtDebugMsg && type != QtInfoMsg) {
        ADD_FAILURE() << "Qt: " << message.toStdString();
    }
}

}  // namespace testsupport
