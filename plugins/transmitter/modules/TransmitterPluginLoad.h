#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "transmitter/devices/PasswordProvider.h"

class CDeviceViewHelper;

// The password dialog as a module's password provider: the password block, built on a job's
// worker thread, asks the user on the GUI thread.
class CPasswordDlgProvider final : public CPasswordProvider {
public:
    std::optional<std::string> AskNewPassword() override;
};

// PluginLoad of a transmitter module: registers the pages of its type in tab order and makes the
// password dialog the module's password provider.
void LoadTransmitterPlugin(CDeviceViewHelper& pages, std::string_view typeId);
