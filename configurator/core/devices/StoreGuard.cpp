// How CDeviceHelper keeps other programs from its files: the files a save finds changed by
// another program.
#include <new>
#include <string>

#include "devices/DeviceHelper.h"

void CDeviceHelper::TellFileKeptAside(const std::string& path, const std::string& aside,
                                      const char* consequence) {
    try {
        connector_.LogFailure("Changed on disk since the program read or wrote it: " + path,
                              "kept as " + aside);
        ui_.ShowMessageLater(
            "Внимание",
            "Файл \"" + path +
                "\" изменён другой программой после того, как конфигуратор "
                "прочитал или записал его.\nИзменённый файл сохранён под именем \"" +
                aside + "\". " + consequence,
            CUserInterface::MessageIcon::kWarning);
    } catch (const std::bad_alloc&) {
        // The save itself is done and the file kept under its new name: only the word of it is
        // lost, which must not make the save count as failed.
    }
}
