/*
 * Adds a read with a fallback value, and a set-or-append of one key, to the base ";"-list
 * functions.
 */
#include "common/codecs/KeyValueList.h"

#include "base/TextHelpers.h"

namespace BlockCodecs {

std::string GetListValueOr(std::string_view list, std::string_view key, std::string_view fallback) {
    std::string value(fallback);
    // When the key is missing, value keeps the fallback it was started with.
    GetListValue(list, key, value);
    return value;
}

void AppendKeyValue(std::string& list, std::string_view key, std::string_view value) {
    if (!SetListValue(list, key, value)) {
        list += ';';
        list += key;
        list += '=';
        list += value;
    }
}

}  // namespace BlockCodecs
