// Ini text (IrvakConfigurator.ini and the station library's settings): what is read saves to a
// text that reads to the same sections, keys, values and comments.
#include <string>

#include "FuzzInput.h"
#include "base/Config.h"

namespace {

bool SameSections(const CConfig& a, const CConfig& b) {
    const auto& x = a.GetSections();
    const auto& y = b.GetSections();
    if (x.size() != y.size()) {
        return false;
    }
    for (size_t i = 0; i < x.size(); ++i) {
        if (x[i].name != y[i].name || x[i].entries.size() != y[i].entries.size()) {
            return false;
        }
        for (size_t j = 0; j < x[i].entries.size(); ++j) {
            if (x[i].entries[j].key != y[i].entries[j].key ||
                x[i].entries[j].value != y[i].entries[j].value) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::CInput input(data, size);
    CConfig config;
    config.ParseText(input.RestText());
    const std::string saved = config.ToText();
    CConfig again;
    again.ParseText(saved);
    fuzz::Check(SameSections(config, again), "the saved ini text reads to other values", saved);
    fuzz::Check(again.ToText() == saved, "the saved ini text saves to another text", saved);
    return 0;
}
