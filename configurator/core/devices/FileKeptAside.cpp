#include "devices/FileKeptAside.h"

#include <new>

void TellFileKeptAside(CUserInterface& ui, const std::string& path, const std::string& aside,
                       const char* consequence) {
    try {
        ui.ShowMessageLater(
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
