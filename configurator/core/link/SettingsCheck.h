#pragma once

#include <climits>
#include <string>
#include <string_view>
#include <vector>

class CConfig;

// The settings a connection needs before anything is touched, and the reason to tell the user
// when some are missing or unusable: each is named by the label the user sees it under in the
// window where it is set.
class CSettingsCheck {
public:
    // Settings noted by hand only.
    CSettingsCheck() = default;
    // Settings read from a section of an ini store (null: none is there).
    CSettingsCheck(const CConfig* config, std::string_view section);

    // The text of a key; a missing or empty one is noted under its label.
    std::string RequireText(std::string_view key, std::string label);
    // The leading number of a key; a missing or empty one, or one outside 1 to `largest`, is
    // noted under its label.
    int RequireNumber(std::string_view key, std::string label, int largest = INT_MAX);

    // A setting that is not given at all, and one whose value cannot be used.
    void Missing(std::string label);
    void Unusable(std::string label);

    bool Passed() const { return missing_.empty() && unusable_.empty(); }
    // "Не задан параметр «Порт»: задайте его в окне «Настройки»", several settings in one text.
    std::string Describe(std::string_view window) const;

private:
    const CConfig* config_ = nullptr;
    std::string section_;
    std::vector<std::string> missing_;
    std::vector<std::string> unusable_;
};
