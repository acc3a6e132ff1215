#pragma once

#include <string>
#include <string_view>

// ";"-lists inside one parameter value, such as ";P.0=10.0.0.1;P.1=5000": what the connection
// texts need besides GetListValue and SetListValue (base/TextHelpers.h).
namespace BlockCodecs {

// The value of the key, or `fallback` when the list has no such piece.
std::string GetListValueOr(std::string_view list, std::string_view key, std::string_view fallback);
// Replaces the key's value when the key is present, else appends ";", the key, "=" and the value.
void AppendKeyValue(std::string& list, std::string_view key, std::string_view value);

}  // namespace BlockCodecs
