#pragma once

#include <functional>

// Qt widgets are touched only on the application's GUI thread. Requests reach a plug-in on the
// program's user-interface thread and on a job's worker thread; whatever they do to pages is
// carried over with these. Without a QApplication (the core's tests) there are no pages.

// True when a Qt widget application exists in this process.
bool HasGuiApplication();
// True on the GUI thread of an existing widget application.
bool IsGuiThread();
// Runs `work` on the GUI thread and waits for it: directly when called there, else through a
// blocking queued call, so the GUI thread must be processing events (the program's progress
// dialog does while a job runs). False, without running it, when there is no widget application.
bool RunOnGuiThread(const std::function<void()>& work);
