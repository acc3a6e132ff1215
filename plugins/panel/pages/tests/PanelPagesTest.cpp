// PluginLoad of every control-panel, partition, converter and control-group bus module: its pages
// in tab order, each with its caption and help text; the models without pages get none.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "panel/pages/PanelPage.h"
#include "panel/pages/PanelPages.h"
#include "plugin_framework/DeviceViewHelper.h"
#include "plugin_framework/PluginIdentities.h"

namespace {

using Pages = std::vector<std::string>;  // "class:caption" in tab order

// The four-page list shared by most eight-loop control panels, each entry "class:caption", so a
// change to either the frame class or the caption of a page fails the comparison.
const Pages kEightLoopPanel = {"CFrame_Configuration:Конфигурация", "CFrame_Power:Контроль питания",
                               "CFrame_Control:Выходы управления", "CFrame_Extended:Дополнительно"};
// The two-page list shared by most partition models; the order matters because the expected and
// registered vectors are compared element by element.
const Pages kPartitionWithKeys = {"CFrame_Configuration:Конфигурация",
                                  "CFrame_Access:База электронных ключей раздела"};

// The expected pages of each type id in scope; an empty vector means PluginLoad registers no page
// for that model. A matching identity absent here fails the lookup assertion, and an entry that no
// identity reaches fails the count check at the end, so this map and the identity list change
// together.
const std::map<std::string, Pages> kExpected = {
    {"PKP.Irvak.R6", kEightLoopPanel},
    {"PKP.Irvak.R6.02", kEightLoopPanel},
    {"PKP.Irvak.R6CDMA", kEightLoopPanel},
    {"PKP.Irvak.R6CDMA.02", kEightLoopPanel},
    {"PKP.Irvak.R3.02", kEightLoopPanel},
    {"PKP.Irvak.N3", kEightLoopPanel},
    {"PKP.Irvak.W6.01", kEightLoopPanel},
    {"PKP.Irvak.R3.03", kEightLoopPanel},
    {"PKP.Irvak.R6.03", kEightLoopPanel},
    {"PKP.DRV.05.02",
     {"CFrame_Configuration:Конфигурация", "CFrame_Control:Выходы управления",
      "CFrame_Extended:Дополнительно"}},
    {"PKP.Irvak.L3",
     {"CFrame_Configuration:Конфигурация", "CFrame_Power:Контроль питания",
      "CFrame_Extended:Дополнительно"}},
    {"PKP.Irvak.L3.02",
     {"CFrame_Configuration:Конфигурация", "CFrame_Power:Контроль питания",
      "CFrame_Extended:Дополнительно"}},
    {"PKP.TOLB", {"CFrame_Control:Настройка каналов"}},
    {"PKP.LMR.01", {}},
    {"PKP.PV.01", {}},
    {"PKP.PV.02", {}},
    {"PAR.Irvak.R6.03", kPartitionWithKeys},
    {"PAR.Irvak.R3.03", kPartitionWithKeys},
    {"PAR.Irvak.W6.01", kPartitionWithKeys},
    {"PAR.Irvak.R6", kPartitionWithKeys},
    {"PAR.Irvak.R6.02", kPartitionWithKeys},
    {"PAR.Irvak.R6CDMA", kPartitionWithKeys},
    {"PAR.Irvak.R6CDMA.02", kPartitionWithKeys},
    {"PAR.Irvak.R3.02", kPartitionWithKeys},
    {"PAR.Irvak.N3", kPartitionWithKeys},
    {"PAR.DRV.05.02", kPartitionWithKeys},
    {"PAR.Irvak.L3.02", {"CFrame_Configuration:Конфигурация"}},
    {"PAR.Irvak.L3", {"CFrame_Configuration:Конфигурация"}},
    {"PAR.LMR.01", {"CFrame_Configuration:Конфигурация"}},
    {"PAR.PV.01", {}},
    {"PAR.PV.02", {}},
    {"EXT.RIROVID", {"CFrame_Common:Общие параметры", "CFrame_Control:Выходы управления"}},
    {"BUS.CONTROL", {"CFrame_Common:Общие параметры"}},
};

TEST(PanelPages, EveryModuleRegistersItsPagesInTabOrder) {
    size_t checked = 0;
    for (const PluginIdentity& identity : kPluginIdentities) {
        const std::string typeId = identity.typeId;
        // Only the "PKP." and "PAR." families and the two named modules are checked; any other
        // identity is skipped and not counted.
        if (!typeId.starts_with("PKP.") && !typeId.starts_with("PAR.") && typeId != "EXT.RIROVID" &&
            typeId != "BUS.CONTROL") {
            continue;
        }
        SCOPED_TRACE(typeId);
        auto expected = kExpected.find(typeId);
        // Stops this test at the first unlisted type id, before `expected->second` is read through
        // an end iterator.
        ASSERT_NE(expected, kExpected.end());
        // A fresh helper for each type id, so pages of one model cannot carry over into the next.
        CDeviceViewHelper pages;
        panel::AddPanelPages(pages, typeId);
        Pages registered;
        for (size_t i = 0; i < pages.GetPageCount(); ++i) {
            // A registered page that is not a panel page casts to null, and the assertion stops
            // before GetClassName is called on it.
            auto* page = dynamic_cast<panel::CPanelPage*>(pages.GetPage(i));
            ASSERT_NE(page, nullptr);
            registered.push_back(page->GetClassName() + ":" + page->GetCaption());
            // Registration alone attaches no device and makes no window; both come later, the
            // window only with request 9.
            EXPECT_EQ(page->GetDevice(), nullptr);
            EXPECT_EQ(page->GetWindow(), nullptr) << "no window before request 9";
        }
        EXPECT_EQ(registered, expected->second);
        ++checked;
    }
    // Every checked id was asserted to be in the map, so this count equals the map size only when
    // each map entry was reached.
    EXPECT_EQ(checked, kExpected.size());
}

// Each page keeps its own description: a title line, lines ended by CR LF.
TEST(PanelPages, HelpTextsFollowTheModel) {
    // Builds a model's pages in a throwaway helper and returns the help text of page index `page`;
    // nothing checks that the index is below the page count.
    auto help = [](const char* typeId, size_t page) {
        CDeviceViewHelper pages;
        panel::AddPanelPages(pages, typeId);
        return pages.GetPage(page)->GetHelpText();
    };
    EXPECT_TRUE(help("PKP.Irvak.R6", 0)
                    .starts_with("Конфигурация шлейфов\r\nКонтроллер имеет 8 конфигурируемых "
                                 "шлейфа. Шлейфы могут быть "
                                 "только охранными.\r\n"));
    // Models with four loops or another family share the eight-loop help text of page 0 word for
    // word, while N3 and L3 below have their own.
    EXPECT_EQ(help("PKP.Irvak.R3.02", 0), help("PKP.Irvak.R6", 0));
    EXPECT_EQ(help("PKP.DRV.05.02", 0), help("PKP.Irvak.R6", 0));
    EXPECT_TRUE(help("PKP.Irvak.N3", 0).find("Контроллер имеет 4 конфигурируемых шлейфа.") !=
                std::string::npos);
    EXPECT_TRUE(
        help("PKP.Irvak.L3", 0).find("Контроллер имеет 4 конфигурируемых цифровых входа.") !=
        std::string::npos);
    EXPECT_NE(help("PKP.Irvak.N3", 1), help("PKP.Irvak.R6", 1));
    EXPECT_TRUE(help("PKP.Irvak.R6", 3).starts_with("Дополнительно\r\n"));
    // An empty text and the single space of the PKP.TOLB page below are different results and are
    // kept apart.
    EXPECT_EQ(help("PKP.Irvak.L3.02", 2), "") << "the L3 extra page has no text";
    EXPECT_EQ(help("PKP.TOLB", 0), " ");
    const std::string keys = help("PAR.Irvak.R6.03", 1);
    // The key base page text is shared by the newer partition model and the older one.
    EXPECT_EQ(keys, help("PAR.Irvak.R6", 1)) << "the same text in both generations";
    EXPECT_TRUE(
        keys.starts_with("База электронных ключей – таблица на 15 записей, в которую "
                         "вводятся уникальные номера электронных ключей и их владельцы."
                         "\r\n"));
    // The last line also ends with CR LF, like the title and every other line.
    EXPECT_TRUE(keys.ends_with("Изменения записать в контроллер.\r\n"));
    EXPECT_TRUE(help("PAR.Irvak.R6", 0).starts_with("Конфигурация\r\n"));
    EXPECT_NE(help("PAR.Irvak.L3", 0), help("PAR.Irvak.R6", 0));
    EXPECT_EQ(help("PAR.LMR.01", 0), help("PAR.Irvak.L3", 0));
    EXPECT_TRUE(help("EXT.RIROVID", 0).starts_with("Общие параметры\r\n"));
    EXPECT_TRUE(help("EXT.RIROVID", 1).starts_with("Выходы управления\r\n"));
    EXPECT_NE(help("EXT.RIROVID", 1), help("PKP.Irvak.R6", 2));
    EXPECT_EQ(help("BUS.CONTROL", 0), "") << "the bus page keeps no text";
}

}  // namespace
