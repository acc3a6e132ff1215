#include "devices/StoreFileBounds.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// The largest file whose loading, at `perKiB` bytes of room for each KiB, fits in `room` bytes
// beside `roomToLeave`.
size_t LargestFileIn(size_t room, size_t roomToLeave, size_t perKiB) {
    if (room == SIZE_MAX) {
        return SIZE_MAX;
    }
    return room > roomToLeave ? (room - roomToLeave) / perKiB * 1024 : 0;
}

size_t Count(std::string_view text, char wanted) {
    size_t count = 0;
    const char* at = text.data();
    const char* const end = at + text.size();
    while ((at = static_cast<const char*>(std::memchr(at, wanted, end - at))) != nullptr) {
        ++count;
        ++at;
    }
    return count;
}

bool IsNameEnd(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>';
}

// The value of the Type attribute in a tag's text (after its name, up to its '>'), as long as it
// is written plainly; "" otherwise.
std::string_view TypeOf(std::string_view tag) {
    constexpr std::string_view kName = "Type";
    for (size_t at = tag.find(kName); at != std::string_view::npos; at = tag.find(kName, at + 1)) {
        if (at == 0 || !IsNameEnd(tag[at - 1])) {
            continue;
        }
        size_t next = at + kName.size();
        while (next < tag.size() && IsNameEnd(tag[next]) && tag[next] != '/' && tag[next] != '>') {
            ++next;
        }
        if (next >= tag.size() || tag[next] != '=') {
            continue;
        }
        ++next;
        while (next < tag.size() &&
               (tag[next] == ' ' || tag[next] == '\t' || tag[next] == '\r' || tag[next] == '\n')) {
            ++next;
        }
        if (next >= tag.size() || (tag[next] != '"' && tag[next] != '\'')) {
            return {};
        }
        const size_t close = tag.find(tag[next], next + 1);
        if (close == std::string_view::npos) {
            return {};
        }
        const std::string_view value = tag.substr(next + 1, close - next - 1);
        // An entity would make it another name once read.
        return value.find('&') == std::string_view::npos ? value : std::string_view();
    }
    return {};
}

}  // namespace

size_t StoreTextCounts::Items() const {
    size_t items = 0;
    for (const auto& [type, count] : itemsByType) {
        items += count;
    }
    return items;
}

StoreTextCounts CountStoreText(std::string_view text) {
    constexpr std::string_view kItem = "listitem";
    StoreTextCounts counts;
    counts.bytes = text.size();
    counts.attributes = Count(text, '=');
    // The map is looked up only when the type changes: a store lists many objects of few types.
    std::string_view lastType;
    size_t* lastCount = nullptr;
    const char* at = text.data();
    const char* const end = at + text.size();
    const char* textStart = nullptr;
    while ((at = static_cast<const char*>(std::memchr(at, '<', end - at))) != nullptr) {
        if (textStart != nullptr && textStart < at) {
            counts.textBytes += static_cast<size_t>(at - textStart);
        }
        ++at;
        const size_t left = static_cast<size_t>(end - at);
        const char* close = static_cast<const char*>(std::memchr(at, '>', left));
        // A text after the mark's end, past the blanks the parser drops, is a node of its own.
        textStart = close != nullptr ? close + 1 : end;
        while (textStart != end && (*textStart == ' ' || *textStart == '\t' || *textStart == '\r' ||
                                    *textStart == '\n')) {
            ++textStart;
        }
        if (textStart != end && *textStart != '<') {
            ++counts.texts;
        }
        if (left != 0 && *at == '/') {
            continue;  // the end of an element: no node of its own
        }
        ++counts.nodes;
        if (left <= kItem.size() || std::memcmp(at, kItem.data(), kItem.size()) != 0 ||
            !IsNameEnd(at[kItem.size()])) {
            continue;
        }
        const std::string_view tag(at + kItem.size(),
                                   (close != nullptr ? close : end) - (at + kItem.size()));
        const std::string_view type = TypeOf(tag);
        if (lastCount == nullptr || type != lastType) {
            auto found = counts.itemsByType.find(type);
            if (found == counts.itemsByType.end()) {
                found = counts.itemsByType.emplace(std::string(type), 0).first;
            }
            lastType = type;
            lastCount = &found->second;
        }
        ++*lastCount;
    }
    return counts;
}

size_t StoreLoadMemory(const StoreTextCounts& counts,
                       const std::function<size_t(std::string_view typeId)>& pluginObject) {
    // Saturating: a figure past what a size can tell is no room anywhere.
    size_t total = 0;
    const auto add = [&total](size_t count, size_t each) {
        const size_t part = each != 0 && count > SIZE_MAX / each ? SIZE_MAX : count * each;
        total = part > SIZE_MAX - total ? SIZE_MAX : total + part;
    };
    add(counts.bytes / 1024 + 1, kMemoryPerKiB);
    add(counts.textBytes / 1024 + 1, kMemoryPerTextKiB);
    add(counts.nodes, kMemoryPerNode);
    add(counts.texts, kMemoryPerText);
    add(counts.attributes, kMemoryPerAttribute);
    for (const auto& [type, count] : counts.itemsByType) {
        add(count, kMemoryPerItem);
        if (pluginObject) {
            add(count, pluginObject(type));
        }
    }
    return total;
}

WholeFileBounds StoreFileBounds(const MemoryRoom& room, size_t roomToLeave, size_t memoryToLeave) {
    return {LargestFileIn(room.machine, memoryToLeave, kMemoryPerKiB),
            std::min(LargestFileIn(room.process, roomToLeave, kMemoryPerStoreByte * 1024),
                     LargestFileIn(room.group, memoryToLeave, kMemoryPerKiB))};
}

int StoreMemoryRefusal(size_t memory, const MemoryRoom& room, size_t memoryToLeave) {
    const auto fits = [&](size_t in) {
        return in == SIZE_MAX || (in > memoryToLeave && memory <= in - memoryToLeave);
    };
    if (!fits(room.machine)) {
        return EFBIG;
    }
    return fits(room.group) ? 0 : ENOMEM;
}
