#pragma once

#include <string>
#include <string_view>

#include "transmitter/pages/PageLayouts.h"

// The descriptions the transmitter pages keep of their tabs. The program shows the same texts
// from the file that comes with it (configurator/ui/data/IrvakConfigurator.xml) under the same
// tab captions; the page suites check that the two agree.

// The channel page ("Оповещение", "Каналы связи"): the channel list and the settings of each
// channel of the layout, with examples of access point settings when a channel has them.
std::string NotificationHelpText(std::string_view caption, const NotificationLayout& layout);
// "Оповещение" of the modules that show a single grid ("EXT.PX", "EXT.ETHERNET").
std::string ModuleNotificationHelpText(std::string_view typeId);
// "Дополнительно": the SIM cards' PIN codes.
std::string ExtendedHelpText();
// "Интерфейс": the serial line, and the radio systems' presets when the layout has them.
std::string InterfaceHelpText(const InterfaceLayout& layout);
std::string ConnectionTimesHelpText();
std::string AstraHelpText();
std::string RirovidHelpText();
