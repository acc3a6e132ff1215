#include "ui/SerialPorts.h"

#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <tuple>

#include "base/FileHelpers.h"

namespace {

// Names ordered by their stem, then by the number they end in (ttyS2 before ttyS10).
bool NaturalLess(const std::string& a, const std::string& b) {
    const auto split = [](const std::string& name) {
        size_t stem = name.size();
        while (stem > 0 && std::isdigit(static_cast<unsigned char>(name[stem - 1])) != 0) {
            --stem;
        }
        // A number too long to matter sorts by its text.
        const std::string digits = name.substr(stem);
        const unsigned long long number = digits.size() <= 18 ? std::stoull("0" + digits) : 0;
        return std::make_tuple(name.substr(0, stem), number, name);
    };
    return split(a) < split(b);
}

// The entries of `folder` whose names match `pattern`, as full paths in natural order.
std::vector<std::string> Matching(const std::string& folder, const char* pattern) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (fnmatch(pattern, name.c_str(), 0) == 0) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end(), NaturalLess);
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& name : names) {
        paths.push_back(JoinPath(folder, name));
    }
    return paths;
}

}  // namespace

std::vector<std::string> ListSerialDevices(const std::string& root) {
    std::vector<std::string> devices;
    for (const char* pattern : {"ttyS*", "ttyUSB*", "ttyACM*"}) {
        const std::vector<std::string> found = Matching(root, pattern);
        devices.insert(devices.end(), found.begin(), found.end());
    }
    const std::vector<std::string> byId = Matching(JoinPath(root, "serial/by-id"), "*");
    devices.insert(devices.end(), byId.begin(), byId.end());
    return devices;
}
