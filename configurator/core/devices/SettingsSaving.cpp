#include "devices/SettingsSaving.h"

#include <cerrno>

#include "base/SystemErrors.h"

bool SaveSettingsOrReport(const CConfig& config, CUserInterface& ui) {
    if (config.Save()) {
        return true;
    }
    ui.ReportSaveFailure(config.GetPath(), SystemErrorText(errno));
    return false;
}
