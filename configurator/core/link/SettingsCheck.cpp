/*
 * Collects the settings that are missing or unusable and turns them into one sentence that names
 * them by their labels and points the user to the window where they are set.
 */
#include "link/SettingsCheck.h"

#include "base/Config.h"

namespace {

// "«Порт»", "«Порт» и «Скорость»", "«Адрес», «Порт» и «Скорость»".
std::string JoinLabels(const std::vector<std::string>& labels) {
    std::string text;
    for (size_t n = 0; n < labels.size(); ++n) {
        if (n > 0) {
            // The last pair is joined by " и " and earlier ones by a comma, so labels A, B and C
            // give «A», «B» и «C».
            text += n + 1 == labels.size() ? " и " : ", ";
        }
        text += "«" + labels[n] + "»";
    }
    return text;
}

// "Не задан параметр «Порт»" or "Не заданы параметры «Порт» и «Скорость»", by the words given.
std::string Phrase(const char* one, const char* several, const std::vector<std::string>& labels) {
    return std::string(labels.size() == 1 ? one : several) + JoinLabels(labels);
}

}  // namespace

CSettingsCheck::CSettingsCheck(const CConfig* config, std::string_view section)
    : config_(config), section_(section) {}

std::string CSettingsCheck::RequireText(std::string_view key, std::string label) {
    std::string value;
    if (config_ == nullptr || !config_->GetValue(section_, key, value) || value.empty()) {
        Missing(std::move(label));
        return {};
    }
    return value;
}

int CSettingsCheck::RequireNumber(std::string_view key, std::string label, int largest) {
    std::string text;
    // Presence is checked on the text first, so an absent key is reported as missing rather than
    // unusable.
    if (config_ == nullptr || !config_->GetValue(section_, key, text) || text.empty()) {
        Missing(std::move(label));
        return 0;
    }
    const int value = config_->GetInt(section_, key, 0);
    // Zero, a negative number or a value above largest is unusable; either kind of failure returns
    // 0.
    if (value <= 0 || value > largest) {
        Unusable(std::move(label));
        return 0;
    }
    return value;
}

void CSettingsCheck::Missing(std::string label) {
    missing_.push_back(std::move(label));
}

void CSettingsCheck::Unusable(std::string label) {
    unusable_.push_back(std::move(label));
}

std::string CSettingsCheck::Describe(std::string_view window) const {
    if (Passed()) {
        return {};
    }
    std::string text;
    if (!missing_.empty()) {
        text = Phrase("Не задан параметр ", "Не заданы параметры ", missing_);
    }
    if (!unusable_.empty()) {
        // Unusable settings follow the missing ones after a comma, in lower case: one of each
        // gives "Не задан параметр «Порт», неверно задан параметр «Скорость»".
        text += text.empty()
                    ? Phrase("Неверно задан параметр ", "Неверно заданы параметры ", unusable_)
                    : Phrase(", неверно задан параметр ", ", неверно заданы параметры ", unusable_);
    }
    // The pronoun counts both lists together, so one missing and one unusable setting already take
    // the plural "их".
    const bool several = missing_.size() + unusable_.size() > 1;
    return text + ": задайте " + (several ? "их" : "его") + " в окне «" + std::string(window) + "»";
}
