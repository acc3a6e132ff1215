#include "devices/SettingsSaving.h"

#include <string>

bool SaveSettingsOrReport(const CConfig& config, CUserInterface& ui) {
    std::string error;
    if (config.Save(&error)) {
        return true;
    }
    ui.ReportSaveFailure(config.GetPath(), error);
    return false;
}
