#pragma once

#include "base/Config.h"
#include "devices/UserInterface.h"

// Saves the program's ini file; a failure, memory running out for it too, is reported to the
// user with its reason in Russian. A file that another program changed since it was read or
// written is kept aside (CConfig::Save), and the user is told where it went.
bool SaveSettingsOrReport(CConfig& config, CUserInterface& ui);
