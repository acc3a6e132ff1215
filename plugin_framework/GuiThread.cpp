/*
 * Finds the process's Qt widget application and treats its thread as the GUI thread; work asked
 * for from any other thread is carried there and waited for.
 */
#include "plugin_framework/GuiThread.h"

#include <QApplication>
#include <QMetaObject>
#include <QThread>

namespace {

// This is null both when no application exists and when the application is only a
// QCoreApplication, so a console-only process counts as having no GUI.
QApplication* GetGuiApplication() {
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

}  // namespace

bool HasGuiApplication() {
    return GetGuiApplication() != nullptr;
}

bool IsGuiThread() {
    QApplication* application = GetGuiApplication();
    return application != nullptr && QThread::currentThread() == application->thread();
}

bool RunOnGuiThread(const std::function<void()>& work) {
    QApplication* application = GetGuiApplication();
    if (application == nullptr) {
        return false;
    }
    // No exception may unwind through Qt's event loop.
    auto guarded = [&work] {
        try {
            work();
        } catch (...) {
        }
    };
    // On the GUI thread the work runs directly, because a blocking queued call to its own thread
    // would wait forever.
    if (QThread::currentThread() == application->thread()) {
        guarded();
        return true;
    }
    return QMetaObject::invokeMethod(application, guarded, Qt::BlockingQueuedConnection);
}
