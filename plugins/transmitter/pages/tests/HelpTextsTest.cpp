// The help texts that the program shows for the tabs (IrvakConfigurator.xml, which comes with
// the program) are the texts the transmitter pages keep, for every plug-in that shows them.
#include <gtest/gtest.h>

#include "plugin_framework/tests/ProgramTabTexts.h"
#include "transmitter/pages/PageSets.h"

namespace {

TEST(HelpTextsTest, TheProgramsTextsAreThePagesTexts) {
    const tabtexts::TabTexts pages = tabtexts::PageTexts(
        [](CDeviceViewHelper& host, std::string_view typeId) { AddPagesOfType(host, typeId); });
    EXPECT_EQ(pages.size(), 35u) << "the tabs of 18 plug-ins";
    for (const auto& [key, text] : pages) {
        EXPECT_FALSE(text.empty()) << key.first << "/" << key.second;
    }
    tabtexts::ExpectProgramFileHolds(pages);
}

}  // namespace
