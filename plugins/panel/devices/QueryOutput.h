#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "IrvakPluginApi.h"
#include "plugin_framework/Device.h"

// A remotely switched output as its owning device reports it (query kind 4): the output's number
// and name; the program fills in the owner's address and object ID, the control-group bus the
// index. The name is cut to 31 bytes at a character boundary.
ControlOutputRecord MakeOutputRecord(int outputNumber, std::string_view name);

// The answers of the family queries: false, nothing written and the output length left as it
// was, when the caller's output is missing or too small for the whole list.
bool WriteQueryRecords(PluginQuery& query, const std::vector<ControlOutputRecord>& records);
bool WriteQueryInts(PluginQuery& query, const std::vector<int32_t>& values);
