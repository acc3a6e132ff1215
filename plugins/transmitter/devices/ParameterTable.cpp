/*
 * Turns parameter tables written as data into calls on a CDevice. Groups are added one by one.
 * Each parameter row becomes a plain parameter, or a choice parameter with owned label and value
 * strings when it has a choice list. Also defines the choice lists that the transmitter tables
 * share.
 */
#include "transmitter/devices/ParameterTable.h"

#include <string>
#include <vector>

namespace {

// Copies each view into an owned string, since the choice parameter takes vectors of std::string.
std::vector<std::string> ToStrings(std::span<const std::string_view> texts) {
    return {texts.begin(), texts.end()};
}

constexpr std::string_view kGprsPeriodLabels[] = {"Нет",     "5 мин.", "10 мин.",
                                                  "30 мин.", "1 час",  "2 часа"};
constexpr std::string_view kGprsPeriodValues[] = {"0", "5", "10", "30", "60", "120"};
constexpr std::string_view kOnOffLabels[] = {"Выключен", "Включен"};
constexpr std::string_view kOnOffValues[] = {"0", "1"};
// Has no value list, so each label is also its stored value.
constexpr std::string_view kTestPeriods[] = {"5",  "10", "15", "20", "25", "30",
                                             "35", "40", "45", "50", "55", "60"};
constexpr std::string_view kModemProtocolLabels[] = {"v32", "v110"};
constexpr std::string_view kModemProtocolValues[] = {"7", "8"};
constexpr std::string_view kSerialSpeeds[] = {"2400", "4800", "9600", "19200", "57600", "115200"};
constexpr std::string_view kDataBits[] = {"5", "6", "7", "8"};

}  // namespace

const ChoiceList kGprsPeriodChoices{kGprsPeriodLabels, kGprsPeriodValues};
const ChoiceList kOnOffChoices{kOnOffLabels, kOnOffValues};
const ChoiceList kTestPeriodChoices{kTestPeriods, {}};
const ChoiceList kModemProtocolChoices{kModemProtocolLabels, kModemProtocolValues};
const ChoiceList kSerialSpeedChoices{kSerialSpeeds, {}};
const ChoiceList kDataBitsChoices{kDataBits, {}};

void AddGroups(CDevice& device, std::span<const GroupSpec> groups) {
    for (const GroupSpec& group : groups) {
        device.AddParameterGroup(group.id, std::string(group.caption));
    }
}

void AddParameters(CDevice& device, std::span<const ParameterSpec> parameters) {
    for (const ParameterSpec& p : parameters) {
        // Rows without a choice list pass their default and flag through unchanged.
        if (p.choices == nullptr) {
            device.AddParameter(p.id, p.group, std::string(p.caption), p.command, p.defaultValue,
                                p.flag);
            continue;
        }
        std::vector<std::string> labels = ToStrings(p.choices->labels);
        // An empty value list reuses the labels. For kSerialSpeedChoices, the label "9600" is
        // stored as "9600".
        std::vector<std::string> values =
            p.choices->values.empty() ? labels : ToStrings(p.choices->values);
        device.AddChoiceParameter(p.id, p.group, std::string(p.caption), p.command,
                                  std::move(labels), std::move(values), p.defaultValue, p.flag);
    }
}

// Runs are added in list order, so the rows land as if the runs were one table.
void AddParameters(CDevice& device, std::initializer_list<std::span<const ParameterSpec>> runs) {
    for (std::span<const ParameterSpec> run : runs) {
        AddParameters(device, run);
    }
}
