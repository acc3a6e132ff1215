/*
 * Carries the device helper's calls to Qt message boxes, dialogs and the targets set by
 * SetTargets, from whatever thread they come. OnGuiThread runs a call in place on the object's own
 * thread and otherwise posts it there, blocking the caller when an answer is needed. Calls that
 * may come with the helper's lock held are always posted without waiting. Failed saves pass
 * through a set under a mutex, so one path and reason has at most one box pending.
 */
#include "ui/QtUserInterface.h"

#include <QApplication>
#include <QThread>

#include "ui/LoadEventLogDlg.h"
#include "ui/MessageBoxes.h"
#include "ui/NumberDlg.h"
#include "ui/PocessSoftLoadDlg.h"
#include "ui/ProcessCommandDlg.h"

namespace {

// Any icon other than warning and error, including a value the switch does not name, gets the
// information icon.
QMessageBox::Icon ToBoxIcon(CUserInterface::MessageIcon icon) {
    switch (icon) {
        case CUserInterface::MessageIcon::kWarning:
            return QMessageBox::Warning;
        case CUserInterface::MessageIcon::kError:
            return QMessageBox::Critical;
        default:
            return QMessageBox::Information;
    }
}

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

void CQtUserInterface::SetTargets(Targets targets) {
    targets_ = std::move(targets);
}

void CQtUserInterface::OnGuiThread(std::function<void()> work, bool wait) {
    // The check is against the object's own thread: a blocking queued call made on that thread
    // would deadlock, so the work runs before returning instead.
    if (QThread::currentThread() == thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(this, std::move(work),
                              wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

void CQtUserInterface::ShowMessage(const std::string& caption, const std::string& text,
                                   MessageIcon icon) {
    // Capturing by reference holds because the call waits until the box is closed.
    OnGuiThread(
        [&] { ::ShowMessage(targets_.owner, FromUtf8(caption), FromUtf8(text), ToBoxIcon(icon)); },
        true);
}

void CQtUserInterface::ShowMessageLater(const std::string& caption, const std::string& text,
                                        MessageIcon icon) {
    // Always queued: the caller may hold the helper's lock, and a box waits for the user.
    QMetaObject::invokeMethod(
        this,
        [this, caption = FromUtf8(caption), text = FromUtf8(text), icon] {
            ::ShowMessage(targets_.owner, caption, text, ToBoxIcon(icon));
        },
        Qt::QueuedConnection);
}

bool CQtUserInterface::AskYesNo(const std::string& caption, const std::string& text) {
    bool yes = false;
    OnGuiThread([&] { yes = ::AskYesNo(targets_.owner, FromUtf8(caption), FromUtf8(text)); }, true);
    return yes;
}

void CQtUserInterface::ShowInformationText(const std::string& text) {
    OnGuiThread(
        [this, shown = FromUtf8(text)] {
            if (targets_.showInformationText) {
                targets_.showInformationText(shown);
            }
        },
        false);
}

void CQtUserInterface::RefreshTreeItem(int32_t objectId) {
    // Always queued: the caller holds the helper's lock, and the tree asks the helper.
    QMetaObject::invokeMethod(
        this,
        [this, objectId] {
            if (targets_.refreshTreeItem) {
                targets_.refreshTreeItem(objectId);
            }
        },
        Qt::QueuedConnection);
}

QString CQtUserInterface::MakeSaveFailureText(const std::string& path, const std::string& reason) {
    return QString(
               "Не удалось сохранить файл \"%1\": %2.\nИзменения действуют до выхода из "
               "программы, но в файле их нет.")
        .arg(FromUtf8(path), FromUtf8(reason));
}

void CQtUserInterface::ReportSaveFailure(const std::string& path, const std::string& reason) {
    {
        std::lock_guard lock(pendingLock_);
        // emplace returns false for a pair already in the set, so a repeat of the same path and
        // reason while the first box is queued or open shows nothing.
        if (!pendingFailures_.emplace(path, reason).second) {
            return;  // the same fault is on its way to the screen, or on it
        }
    }
    // Always queued: the caller may hold the helper's lock, and a box waits for the user.
    try {
        QMetaObject::invokeMethod(
            this, [this, path, reason] { ShowSaveFailure(path, reason); }, Qt::QueuedConnection);
    } catch (...) {
        // Not on its way after all: the next failure of the kind is told.
        std::lock_guard lock(pendingLock_);
        // If posting throws, the pair is taken out again before the exception goes on; otherwise
        // that fault would stay silenced for good.
        pendingFailures_.erase({path, reason});
        throw;
    }
}

void CQtUserInterface::ShowSaveFailure(const std::string& path, const std::string& reason) {
    ::ShowMessage(targets_.owner, "Ошибка", MakeSaveFailureText(path, reason),
                  QMessageBox::Critical);
    // The pair leaves the set only after the modal box returns, so repeats that come while it is
    // open are dropped and a later failure opens a new box.
    std::lock_guard lock(pendingLock_);
    pendingFailures_.erase({path, reason});
}

QWidget* CQtUserInterface::GetDialogParent() const {
    QWidget* active = QApplication::activeWindow();
    // With no active window and the owner gone or never set, the QPointer yields null and the
    // dialog has no parent.
    return active != nullptr ? active : targets_.owner.data();
}

void CQtUserInterface::RunJobProgress(CJobProgress& progress, const JobProgressOptions& options) {
    // The dialog's event loop lets the job's worker reach the GUI thread meanwhile (a page
    // reload, a question).
    if (options.kind == JobProgressOptions::Kind::kFirmware) {
        // A firmware job shows the upload dialog with the file name; every other kind shows the
        // command dialog, which is given closeWhenDone.
        CPocessSoftLoadDlg dialog(progress, FromUtf8(options.fileName), GetDialogParent());
        dialog.exec();
    } else {
        CProcessCommandDlg dialog(progress, options.closeWhenDone, GetDialogParent());
        dialog.exec();
    }
}

bool CQtUserInterface::AskSerialNumber(std::string& number) {
    bool accepted = false;
    OnGuiThread(
        [&] {
            // number is both the value the dialog opens with and the result, and it changes only
            // when the dialog is accepted.
            CNumberDlg dialog(FromUtf8(number), GetDialogParent());
            accepted = dialog.exec() == QDialog::Accepted;
            if (accepted) {
                number = dialog.GetNumber().toStdString();
            }
        },
        true);
    return accepted;
}

bool CQtUserInterface::AskEventLogParameters(EventLogParameters& parameters) {
    bool accepted = false;
    OnGuiThread(
        [&] {
            // parameters likewise keeps its old values when the dialog is cancelled.
            CLoadEventLogDlg dialog(parameters, GetDialogParent());
            accepted = dialog.exec() == QDialog::Accepted;
            if (accepted) {
                parameters = dialog.GetValues();
            }
        },
        true);
    return accepted;
}
