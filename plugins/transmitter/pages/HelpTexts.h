#pragma once

#include <string>
#include <string_view>

#include "transmitter/pages/PageLayouts.h"

// The descriptions the transmitter pages keep of their tabs. The program shows its own texts
// from the file that comes with it (configurator/ui/data/IrvakConfigurator.xml) under the same
// tab captions; where a page keeps a description, the page suites check that the file holds it.

// The channel page of the transmitters ("Оповещение"): the channel list and the settings of each
// channel of the layout, with examples of access point settings when a channel has them.
std::string NotificationHelpText(std::string_view caption, const NotificationLayout& layout);
// "Оповещение" of the modules that show a single grid ("EXT.PX", "EXT.ETHERNET").
std::string ModuleNotificationHelpText(std::string_view typeId);
// "Дополнительно": the SIM cards' PIN codes.
std::string ExtendedHelpText();

// The pages that keep no description: "Интерфейс" and the channel page of the PV series keep an
// empty line, "Временные параметры соединения" a blank line, the zone tables a blank.
inline constexpr std::string_view kEmptyLineHelpText = "\r\n";
inline constexpr std::string_view kBlankLineHelpText = " \r\n";
inline constexpr std::string_view kBlankHelpText = " ";
