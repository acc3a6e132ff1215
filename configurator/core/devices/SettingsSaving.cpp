#include "devices/SettingsSaving.h"

#include <cerrno>
#include <new>
#include <string>

#include "base/SystemErrors.h"

bool SaveSettingsOrReport(const CConfig& config, CUserInterface& ui) {
    std::string error;
    try {
        if (config.Save(&error)) {
            return true;
        }
    } catch (const std::bad_alloc&) {
        // No memory for the file's text: the file is as it was.
        error.clear();
    }
    if (error.empty()) {
        error = SystemErrorText(ENOMEM);
    }
    ui.ReportSaveFailure(config.GetPath(), error);
    return false;
}
