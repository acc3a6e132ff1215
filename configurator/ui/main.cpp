// IrvakConfigurator: the configurator of the Irvak security-alarm devices. It works in the
// current directory (IrvakConfigurator.ini, devices.xml, templates) and loads its plug-ins and
// station client libraries from beside the executable.
#include <QApplication>

#include "base/HugePageHeap.h"
#include "ui/ProgramStart.h"
#include "ui/QtTranslation.h"

int main(int argc, char** argv) {
    RestartWithHugePageHeap(argv);
    KeepLargeBlocksInHeap();
    ShareOneHeap();
    QApplication application(argc, argv);
    QApplication::setApplicationName("IrvakConfigurator");
    InstallQtTranslation();
    return RunProgram();
}
