#pragma once

#include <string>
#include <string_view>

// ";"-lists inside one parameter value: pieces separated by ";", each a name, "=" and a value,
// such as ";P.0=10.0.0.1;P.1=5000". Blanks around a name do not count; a value is taken as it is.
namespace SpiCodecs {

// The value of the first piece whose name is the key; false (value untouched) when there is none.
bool GetListValue(std::string_view list, std::string_view key, std::string& value);
// The value of the key, or `fallback` when the list has no such piece.
std::string GetListValueOr(std::string_view list, std::string_view key, std::string_view fallback);
// Replaces the value of the first piece named by the key, keeping the rest of the list byte for
// byte; false (list unchanged) when there is none.
bool SetListValue(std::string& list, std::string_view key, std::string_view value);
// Replaces the key's value when the key is present, else appends ";", the key, "=" and the value.
void AppendKeyValue(std::string& list, std::string_view key, std::string_view value);

}  // namespace SpiCodecs
