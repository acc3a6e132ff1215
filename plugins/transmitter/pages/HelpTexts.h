#pragma once

#include <string>
#include <string_view>

#include "transmitter/pages/PageLayouts.h"

// The descriptions the transmitter pages keep of their tabs. The program shows its own copies of
// them, from IrvakConfigurator.xml, under the same tab captions.

// "Оповещение": the channel list and the settings of each channel of the layout, with examples
// of access point settings when a channel has them.
std::string NotificationHelpText(const NotificationLayout& layout);
// "Дополнительно": the SIM cards' PIN codes.
std::string ExtendedHelpText();
