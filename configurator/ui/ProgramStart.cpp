#include "ui/ProgramStart.h"

#include <QApplication>
#include <utility>

#include "ui/MessageBoxes.h"

QString MakeStoreHeldElsewhereText(const std::string& storePath, pid_t holder) {
    const QString copy = holder > 0 ? QString(" (номер процесса %1)").arg(holder) : QString();
    return QString(
               "Список устройств \"%1\" уже открыт в другой копии программы%2.\nРаботайте в той "
               "копии или закройте её и запустите программу снова. Эта копия будет закрыта, "
               "ничего не изменив в папке.")
        .arg(QString::fromStdString(storePath), copy);
}

int RunProgram(CMainFrame::Options options) {
    // The frame goes before the application: the station session, the helper with its plug-ins
    // and their pages, then the windows.
    CMainFrame frame(std::move(options));
    CDeviceHelper& helper = frame.GetDeviceHelper();
    if (helper.IsStoreHeldElsewhere()) {
        // Two copies would write the one store in turns, each undoing the other's changes.
        ShowMessage(nullptr, "Конфигуратор",
                    MakeStoreHeldElsewhereText(helper.GetStorePath(), helper.GetStoreHolder()),
                    QMessageBox::Warning);
        return kExitStoreHeldElsewhere;
    }
    frame.show();
    return QApplication::exec();
}
