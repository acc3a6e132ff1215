#pragma once

#include <QStringList>
#include <array>
#include <string>
#include <vector>

// What the settings dialog edits in IrvakConfigurator.ini: the channel of the device jobs and
// that channel's parameters.
namespace settings {

inline constexpr const char* kChannelKey = "Channel";  // of section Main
inline constexpr const char* kPortKey = "Port";
inline constexpr const char* kSpeedKey = "Speed";
inline constexpr const char* kInitKey = "Init";
inline constexpr const char* kHostKey = "Host";

struct ChannelChoice {
    const char* section;
    const char* text;
};
// The five channels in the order the dialog lists them.
extern const std::array<ChannelChoice, 5> kChannels;
inline constexpr int kDefaultChannel = 0;  // "Channel.Port"

// The index of a channel section (exact, case-sensitive), -1 for none.
int FindChannelSection(const std::string& section);
// The index of a channel's text and its section; -1 and `section` untouched for an unknown text.
int ChannelTextToSection(const std::string& text, std::string& section);
QStringList GetChannelTexts();

// "300" to "115200"; an unknown speed becomes kDefaultSpeed.
QStringList GetSpeeds();
inline constexpr const char* kDefaultSpeed = "9600";
// "COM1" to "COM32"; a missing port becomes kDefaultPort.
QStringList GetComPorts();
inline constexpr const char* kDefaultPort = "COM1";

// The choices of a port row: the serial devices that exist, then "COM1" to "COM32". A stored
// port that is none of them (a USB adapter unplugged) comes first, so that it stays chosen.
QStringList MakePortChoices(const std::vector<std::string>& devices, const QString& stored);

}  // namespace settings
