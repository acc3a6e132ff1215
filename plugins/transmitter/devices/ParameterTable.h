#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "plugin_framework/Device.h"

// A device class's parameter table written as data: its groups and its parameters in table
// order, each with its default and, for an enumeration, its choices.

struct GroupSpec {
    int32_t id;
    std::string_view caption;
};

struct ChoiceList {
    std::span<const std::string_view> labels;
    std::span<const std::string_view> values;  // empty: the labels are the values
};

struct ParameterSpec {
    int32_t id;
    int32_t group;  // -1: no group
    std::string_view caption;
    int32_t command;  // the write command whose block carries the value; -1: none
    std::string_view defaultValue = {};
    const ChoiceList* choices = nullptr;
    int32_t flag = 1;
};

void AddGroups(CDevice& device, std::span<const GroupSpec> groups);
void AddParameters(CDevice& device, std::span<const ParameterSpec> parameters);
// Several runs of rows, one after the other.
void AddParameters(CDevice& device, std::initializer_list<std::span<const ParameterSpec>> runs);

// Choice lists shared by the transmitter tables.
extern const ChoiceList kGprsPeriodChoices;  // "Нет" = 0, "5 мин." = 5, ... "2 часа" = 120
extern const ChoiceList kOnOffChoices;       // "Выключен" = 0, "Включен" = 1
extern const ChoiceList kTestPeriodChoices;     // "5" to "60" in steps of 5
extern const ChoiceList kModemProtocolChoices;  // "v32" = 7, "v110" = 8
extern const ChoiceList kSerialSpeedChoices;    // "2400" to "115200"
extern const ChoiceList kDataBitsChoices;       // "5" to "8"
