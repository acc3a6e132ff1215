// The help texts that the program shows for the tabs (IrvakConfigurator.xml, which comes with
// the program) are the texts the panel-side pages keep; the pages that keep none (or a blank)
// leave the program its own.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "panel/pages/PanelPages.h"
#include "plugin_framework/tests/ProgramTabTexts.h"

namespace {

TEST(HelpTextsTest, TheProgramsTextsAreThePagesTexts) {
    const tabtexts::TabTexts pages =
        tabtexts::PageTexts([](CDeviceViewHelper& host, std::string_view typeId) {
            panel::AddPanelPages(host, typeId);
        });
    EXPECT_EQ(pages.size(), 72u) << "the tabs of 34 plug-ins";
    const std::set<std::pair<std::string, std::string>> withoutText = {
        {"PKP.Irvak.L3.02", "Дополнительно"},
        {"PKP.Irvak.L3", "Дополнительно"},
        {"PKP.TOLB", "Настройка каналов"},
        {"BUS.CONTROL", "Общие параметры"},
    };
    for (const auto& [key, text] : pages) {
        EXPECT_EQ(text.empty(), withoutText.count(key) != 0) << key.first << "/" << key.second;
    }
    tabtexts::ExpectProgramFileHolds(pages);
}

}  // namespace
