#include "devices/SettingsSaving.h"

#include <cerrno>
#include <new>
#include <string>

#include "base/SystemErrors.h"
#include "devices/FileKeptAside.h"

namespace {

// What a save wrote in the place of another program's settings file, which it kept aside.
constexpr const char* kSettingsWrittenOverChanged =
    "На его место записаны настройки конфигуратора.";

}  // namespace

bool SaveSettingsOrReport(CConfig& config, CUserInterface& ui) {
    std::string error;
    std::string aside;
    bool saved = false;
    try {
        saved = config.Save(&error, &aside);
    } catch (const std::bad_alloc&) {
        // No memory for the file's text: the file is as it was.
        error.clear();
    }
    if (!aside.empty()) {
        TellFileKeptAside(ui, config.GetPath(), aside, kSettingsWrittenOverChanged);
    }
    if (saved) {
        return true;
    }
    if (error.empty()) {
        error = SystemErrorText(ENOMEM);
    }
    ui.ReportSaveFailure(config.GetPath(), error);
    return false;
}
