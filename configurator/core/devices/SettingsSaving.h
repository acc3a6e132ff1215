#pragma once

#include "base/Config.h"
#include "devices/UserInterface.h"

// Saves the program's ini file; a failure, memory running out for it too, is reported to the
// user with its reason in Russian.
bool SaveSettingsOrReport(const CConfig& config, CUserInterface& ui);
