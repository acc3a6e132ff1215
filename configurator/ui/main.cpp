// IrvakConfigurator: the configurator of the Irvak security-alarm devices. It works in the
// current directory (IrvakConfigurator.ini, devices.xml, templates) and loads its plug-ins and
// station client libraries from beside the executable.
#include <QApplication>

#include "base/HugePageHeap.h"
#include "ui/MainFrame.h"
#include "ui/QtTranslation.h"

int main(int argc, char** argv) {
    RestartWithHugePageHeap(argv);
    KeepLargeBlocksInHeap();
    ShareOneHeap();
    QApplication application(argc, argv);
    QApplication::setApplicationName("IrvakConfigurator");
    InstallQtTranslation();
    int result = 0;
    {
        // The frame goes before the application: the station session, the helper with its
        // plug-ins and their pages, then the windows.
        CMainFrame frame;
        frame.show();
        result = QApplication::exec();
    }
    return result;
}
