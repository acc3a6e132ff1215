#include "base/ControlGroupMemory.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "base/TextHelpers.h"

namespace {

// The files read here are a few lines each; anything longer is not what it should be.
constexpr size_t kLargestReadFile = size_t{1} << 20;

bool ReadSmallFile(const std::string& path, std::string& text) {
    text.clear();
    FILE* file = std::fopen(path.c_str(), "re");
    if (file == nullptr) {
        return false;
    }
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0 &&
           text.size() < kLargestReadFile) {
        text.append(buffer, read);
    }
    std::fclose(file);
    return text.size() < kLargestReadFile;
}

// A mount point as mountinfo writes it: blanks, tabs, new lines and backslashes as octal escapes.
std::string UnescapeMountPath(std::string_view text) {
    std::string path;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto isOctal = [&](size_t at) {
            return at < text.size() && text[at] >= '0' && text[at] <= '7';
        };
        if (text[i] == '\\' && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
            path += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                                      (text[i + 3] - '0'));
            i += 3;
        } else {
            path += text[i];
        }
    }
    return path;
}

bool HasToken(std::string_view list, std::string_view token) {
    bool found = false;
    ForEachPiece(list, ",", [&](std::string_view piece) { found = found || piece == token; });
    return found;
}

// One mounted hierarchy: the part of it mounted (`root`) and where.
struct Mount {
    std::string root;
    std::string point;
};

// The mounts of version 2 (`memoryV1` false) or of the version-1 memory controller.
std::vector<Mount> FindMounts(const std::string& mountInfo, bool memoryV1) {
    std::vector<Mount> mounts;
    ForEachPiece(mountInfo, "\n", [&](std::string_view line) {
        // "id parent major:minor root point options [optional...] - type source super-options"
        const size_t separator = line.find(" - ");
        if (separator == std::string_view::npos) {
            return;
        }
        const std::vector<std::string> before = SplitText(line.substr(0, separator), " ");
        const std::vector<std::string> after = SplitText(line.substr(separator + 3), " ");
        if (before.size() < 5 || after.size() < 3) {
            return;
        }
        const bool wanted =
            memoryV1 ? after[0] == "cgroup" && HasToken(after[2], "memory") : after[0] == "cgroup2";
        if (wanted) {
            mounts.push_back({UnescapeMountPath(before[3]), UnescapeMountPath(before[4])});
        }
    });
    return mounts;
}

// The group's path in the version-2 hierarchy (`memoryV1` false) or in the version-1 memory
// hierarchy, from /proc/self/cgroup ("id:controllers:path" lines); false when it has none.
bool FindGroupPath(const std::string& groups, bool memoryV1, std::string& path) {
    bool found = false;
    ForEachPiece(groups, "\n", [&](std::string_view line) {
        const size_t first = line.find(':');
        const size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (found || second == std::string_view::npos) {
            return;
        }
        const std::string_view id = line.substr(0, first);
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        if (memoryV1 ? HasToken(controllers, "memory") : id == "0" && controllers.empty()) {
            path = std::string(line.substr(second + 1));
            found = true;
        }
    });
    return found;
}

// A count of bytes written in decimal, blanks around it; false for anything else.
bool ParseByteCount(std::string_view text, size_t& bytes) {
    const std::string_view value = TrimView(text);
    uint64_t read = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), read);
    if (error != std::errc() || end != value.data() + value.size() || read > SIZE_MAX) {
        return false;
    }
    bytes = static_cast<size_t>(read);
    return true;
}

// A number file's value: a number of bytes, or "max" (version 2) for none (SIZE_MAX).
size_t ReadNumberFile(const std::string& path) {
    std::string text;
    size_t bytes = 0;
    return ReadSmallFile(path, text) && ParseByteCount(text, bytes) ? bytes : SIZE_MAX;
}

// The value of `key` in a memory.stat file ("key value" lines); 0 when it has none.
size_t ReadStatValue(const std::string& path, std::string_view key) {
    std::string text;
    size_t value = 0;
    if (ReadSmallFile(path, text)) {
        ForEachPiece(text, "\n", [&](std::string_view line) {
            if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == ' ') {
                ParseByteCount(line.substr(key.size() + 1), value);
            }
        });
    }
    return value;
}

// The files of one version's memory controller.
struct MemoryFiles {
    const char* limit;
    const char* usage;
    // The file pages that the kernel reclaims first, before it ends anything: the inactive page
    // cache (hierarchical in either version's memory.stat).
    const char* reclaimableKey;
};

constexpr MemoryFiles kV1Files = {"memory.limit_in_bytes", "memory.usage_in_bytes",
                                  "total_inactive_file"};
constexpr MemoryFiles kV2Files = {"memory.max", "memory.current", "inactive_file"};

// What a group's limit leaves beyond what its processes hold now; SIZE_MAX without a limit.
size_t RoomInGroup(const std::string& folder, const MemoryFiles& files) {
    // Version 1 tells "no limit" as the largest count of pages it keeps, above 2^62 bytes.
    constexpr size_t kNoLimit = size_t{1} << 62;
    const size_t limit = ReadNumberFile(folder + "/" + files.limit);
    if (limit >= kNoLimit) {
        return SIZE_MAX;
    }
    const size_t usage = ReadNumberFile(folder + "/" + files.usage);
    if (usage == SIZE_MAX) {
        return limit;
    }
    const size_t reclaimable = ReadStatValue(folder + "/memory.stat", files.reclaimableKey);
    const size_t held = usage > reclaimable ? usage - reclaimable : 0;
    return limit > held ? limit - held : 0;
}

// The lowest of `measure` over the group at `path` and its ancestors, within one mount.
template <typename Measure>
size_t LowestUp(const std::string& root, const Mount& mount, const std::string& path,
                Measure&& measure) {
    // The group's path below the part of the hierarchy that is mounted; a group outside it
    // cannot be seen from here.
    std::string_view below = path;
    if (mount.root != "/") {
        if (!below.starts_with(mount.root) ||
            (below.size() > mount.root.size() && below[mount.root.size()] != '/')) {
            return SIZE_MAX;
        }
        below.remove_prefix(mount.root.size());
    }
    std::string folder = root + mount.point;
    while (!folder.empty() && folder.back() == '/') {
        folder.pop_back();
    }
    const size_t top = folder.size();
    folder += below;
    while (!folder.empty() && folder.back() == '/') {
        folder.pop_back();
    }
    size_t lowest = SIZE_MAX;
    // Each step drops one path component, so the walk ends at the mount point.
    while (folder.size() >= top) {
        lowest = std::min(lowest, measure(folder));
        if (folder.size() == top) {
            break;
        }
        const size_t slash = folder.rfind('/');
        if (slash == std::string::npos) {
            break;
        }
        folder.resize(slash);
    }
    return lowest;
}

// The lowest of `measure` (folder, files) over the process's groups and their ancestors, in both
// versions of the hierarchy.
template <typename Measure>
size_t LowestOverGroups(const std::string& root, Measure&& measure) {
    std::string groups;
    std::string mountInfo;
    if (!ReadSmallFile(root + "/proc/self/cgroup", groups) ||
        !ReadSmallFile(root + "/proc/self/mountinfo", mountInfo)) {
        return SIZE_MAX;
    }
    size_t lowest = SIZE_MAX;
    for (const bool memoryV1 : {false, true}) {
        std::string path;
        if (!FindGroupPath(groups, memoryV1, path)) {
            continue;
        }
        const MemoryFiles& files = memoryV1 ? kV1Files : kV2Files;
        for (const Mount& mount : FindMounts(mountInfo, memoryV1)) {
            lowest = std::min(lowest, LowestUp(root, mount, path, [&](const std::string& folder) {
                                  return measure(folder, files);
                              }));
        }
    }
    return lowest;
}

}  // namespace

size_t ReadControlGroupMemoryLimit(const std::string& root) {
    return LowestOverGroups(root, [](const std::string& folder, const MemoryFiles& files) {
        return ReadNumberFile(folder + "/" + files.limit);
    });
}

size_t ReadControlGroupMemoryRoom(const std::string& root) {
    return LowestOverGroups(root, RoomInGroup);
}
