// The help texts that come with the program: one for every tab of every plug-in that has pages,
// read the way the program reads them.
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "devices/DeviceHelper.h"
#include "devices/HeadlessUserInterface.h"

namespace {

// Each entry pairs type IDs with the tab captions they all share, so the test checks every type ID
// against every caption of its entry.
struct PluginTabs {
    std::vector<const char*> typeIds;
    std::vector<const char*> captions;
};

// The tabs of the page host of every plug-in that has pages.
const PluginTabs kTabs[] = {
    {{"SPI.Irvak.L3.02"},
     {"Оповещение", "Дополнительно", "Интерфейс", "Конфигурация Астра", "Конфигурация Стрелец"}},
    {{"SPI.Irvak.W6.01", "SPI.Irvak.R3.03", "SPI.Irvak.R6.03", "SPI.Irvak.R6CDMA.02",
      "SPI.Irvak.L3", "SPI.Irvak.R6", "SPI.Irvak.R3.02", "SPI.Irvak.R6.02", "SPI.Irvak.R6CDMA",
      "SPI.LMR.01", "SPI.Irvak.N3"},
     {"Оповещение", "Дополнительно"}},
    {{"SPI.PV.02"}, {"Каналы связи"}},
    {{"SPI.PV.01"}, {"Каналы связи", "Временные параметры соединения", "Интерфейс"}},
    {{"PKP.DRV.05.02"}, {"Конфигурация", "Выходы управления", "Дополнительно"}},
    {{"PKP.Irvak.W6.01", "PKP.Irvak.R3.03", "PKP.Irvak.R6.03", "PKP.Irvak.R6", "PKP.Irvak.R3.02",
      "PKP.Irvak.R6.02", "PKP.Irvak.R6CDMA", "PKP.Irvak.R6CDMA.02", "PKP.Irvak.N3"},
     {"Конфигурация", "Контроль питания", "Выходы управления", "Дополнительно"}},
    {{"PKP.Irvak.L3.02", "PKP.Irvak.L3"}, {"Конфигурация", "Контроль питания", "Дополнительно"}},
    {{"PKP.TOLB"}, {"Настройка каналов"}},
    {{"PAR.Irvak.R6.03", "PAR.Irvak.R3.03", "PAR.Irvak.W6.01", "PAR.Irvak.R6CDMA", "PAR.Irvak.R6",
      "PAR.Irvak.R6CDMA.02", "PAR.Irvak.R6.02", "PAR.Irvak.N3", "PAR.Irvak.R3.02", "PAR.DRV.05.02"},
     {"Конфигурация", "База электронных ключей раздела"}},
    {{"PAR.LMR.01", "PAR.Irvak.L3.02", "PAR.Irvak.L3"}, {"Конфигурация"}},
    {{"EXT.RIROVID"}, {"Общие параметры", "Выходы управления"}},
    {{"EXT.VR.01"}, {"Конфигурация Стрелец"}},
    {{"EXT.LN.01", "EXT.ETHERNET", "EXT.PX"}, {"Оповещение"}},
    {{"BUS.CONTROL"}, {"Общие параметры"}},
};

// Each pair of type ID and caption from kTabs must get a text longer than 40 characters that has
// no '<' and is not "<type>/<caption>".
TEST(TabTextsFile, EveryTabOfEveryPluginHasAText) {
    testsupport::TempFolder data;
    CHeadlessDeviceUserInterface ui;
    // An empty data folder: the copy beside the program answers.
    CDeviceHelper helper(ui, {data.Path(), IRVAK_TEST_PLUGIN_DIR, IRVAK_OUTPUT_DIR});
    int count = 0;
    for (const PluginTabs& plugin : kTabs) {
        for (const char* typeId : plugin.typeIds) {
            for (const char* caption : plugin.captions) {
                // Only the text is checked here; a text that merely repeats the pair, is 40
                // characters or shorter, or holds '<' fails that pair alone.
                const std::string text = helper.GetTabText(typeId, caption);
                EXPECT_NE(text, std::string(typeId) + "/" + caption);
                EXPECT_GT(text.size(), 40u) << typeId << "/" << caption;
                EXPECT_EQ(text.find('<'), std::string::npos) << typeId << "/" << caption;
                // The count is kept across all entries, so that dropped or added type IDs and
                // captions show up in the total below.
                ++count;
            }
        }
    }
    // 107 is the sum of type IDs times captions over kTabs: the first entry gives 1×5=5, the
    // eleven second types 11×2=22, the nine PKP types 9×4=36, and so on.
    EXPECT_EQ(count, 107);
}

}  // namespace
