/*
 * Maps the five connection channels between their ini section names and the dialog's texts by
 * their position in kChannels. It also builds the string lists for the channel, speed and port
 * combos. Both lookups scan in order and return the first match's index, or -1 with nothing
 * changed.
 */
#include "ui/ConnectionSettings.h"

#include "channels/serial/LineSpeed.h"
#include "link/ConnectorDevice.h"

namespace settings {

// The array's order is the dialog's order, so an index from either lookup is also a combo index.
const std::array<ChannelChoice, 5> kChannels = {{
    {CConnectorDevice::kPortSection, "Соединение через адаптер"},
    {CConnectorDevice::kLanSection, "Соединение через TCP/IP сервера ПЦН"},
    {CConnectorDevice::kModemSection, "Соединение через канал DATA"},
    {CConnectorDevice::kUsbSection, "Соединение через USB"},
    {CConnectorDevice::kNetSection, "Соединение через TCP/IP"},
}};

int FindChannelSection(const std::string& section) {
    for (size_t n = 0; n < kChannels.size(); ++n) {
        if (section == kChannels[n].section) {
            return static_cast<int>(n);
        }
    }
    return -1;
}

int ChannelTextToSection(const std::string& text, std::string& section) {
    for (size_t n = 0; n < kChannels.size(); ++n) {
        if (text == kChannels[n].text) {
            section = kChannels[n].section;
            return static_cast<int>(n);
        }
    }
    return -1;
}

QStringList GetChannelTexts() {
    QStringList texts;
    for (const ChannelChoice& channel : kChannels) {
        texts.append(channel.text);
    }
    return texts;
}

QStringList GetSpeeds() {
    QStringList speeds;
    for (int speed : kSettingsSpeeds) {
        speeds.append(QString::number(speed));
    }
    return speeds;
}

QStringList GetComPorts() {
    QStringList ports;
    for (int n = 1; n <= 32; ++n) {
        ports.append(QString("COM%1").arg(n));
    }
    return ports;
}

// Example: devices {"ttyS0"} with stored "COM40" give "COM40", "ttyS0", "COM1" … "COM32". A stored
// "COM5" adds nothing, because it is already in the list.
QStringList MakePortChoices(const std::vector<std::string>& devices, const QString& stored) {
    QStringList choices;
    for (const std::string& device : devices) {
        choices.append(QString::fromStdString(device));
    }
    choices.append(GetComPorts());
    if (!stored.isEmpty() && !choices.contains(stored)) {
        choices.prepend(stored);
    }
    return choices;
}

}  // namespace settings
