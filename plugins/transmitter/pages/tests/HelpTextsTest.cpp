// The descriptions the transmitter pages keep of their tabs: the ones given word for word are
// kept so, the others open with their title; and the help texts that the program shows for the
// tabs (IrvakConfigurator.xml, which comes with the program) hold every description a page
// keeps, while the pages that describe nothing leave the program its own.
#include <gtest/gtest.h>

#include <set>

#include "plugin_framework/tests/ProgramTabTexts.h"
#include "transmitter/pages/PageSets.h"

namespace {

tabtexts::TabTexts Kept() {
    return tabtexts::KeptTexts(
        [](CDeviceViewHelper& host, std::string_view typeId) { AddPagesOfType(host, typeId); });
}

TEST(HelpTextsTest, TextsGivenWordForWordAreKeptSo) {
    const struct {
        const char* typeId;
        const char* caption;
        const char* text;
    } kTexts[] = {
        {"SPI.Irvak.L3.02", "Интерфейс", "\r\n"},
        {"SPI.Irvak.L3.02", "Конфигурация Астра", " "},
        {"SPI.Irvak.L3.02", "Конфигурация Стрелец", " "},
        {"SPI.PV.02", "Каналы связи", "\r\n"},
        {"SPI.PV.01", "Каналы связи", "\r\n"},
        {"SPI.PV.01", "Временные параметры соединения", " \r\n"},
        {"SPI.PV.01", "Интерфейс", "\r\n"},
        {"EXT.PX", "Оповещение", "Оповещение\r\n"},
        {"EXT.VR.01", "Конфигурация Стрелец", " "},
    };
    const tabtexts::TabTexts kept = Kept();
    for (const auto& expected : kTexts) {
        const auto found = kept.find({expected.typeId, expected.caption});
        ASSERT_NE(found, kept.end()) << expected.typeId << "/" << expected.caption;
        EXPECT_EQ(found->second, expected.text) << expected.typeId << "/" << expected.caption;
    }
}

TEST(HelpTextsTest, TheTransmittersChannelAndPinTextsOpenWithTheirTitle) {
    int channelPages = 0;
    int pinPages = 0;
    for (const auto& [key, text] : Kept()) {
        const auto& [typeId, caption] = key;
        if (!typeId.starts_with("SPI.Irvak.") && !typeId.starts_with("SPI.LMR.")) {
            continue;
        }
        SCOPED_TRACE(typeId + "/" + caption);
        if (caption == "Оповещение") {
            ++channelPages;
            EXPECT_TRUE(text.starts_with("Оповещение\r\n"));
        } else if (caption == "Дополнительно") {
            ++pinPages;
            EXPECT_TRUE(text.starts_with("Дополнительно\r\n"));
            // The title, then a line for the main and one for the backup network.
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
            EXPECT_NE(text.find("\r\nОсновная сеть"), std::string::npos);
            EXPECT_NE(text.find("\r\nРезервная сеть"), std::string::npos);
        }
    }
    EXPECT_EQ(channelPages, 12);
    EXPECT_EQ(pinPages, 12);
}

TEST(HelpTextsTest, TheProgramsTextsAreThePagesTexts) {
    const tabtexts::TabTexts pages = tabtexts::PageTexts(
        [](CDeviceViewHelper& host, std::string_view typeId) { AddPagesOfType(host, typeId); });
    EXPECT_EQ(pages.size(), 35u) << "the tabs of 18 plug-ins";
    const std::set<std::pair<std::string, std::string>> describingNothing = {
        {"SPI.Irvak.L3.02", "Интерфейс"},
        {"SPI.Irvak.L3.02", "Конфигурация Астра"},
        {"SPI.Irvak.L3.02", "Конфигурация Стрелец"},
        {"SPI.PV.02", "Каналы связи"},
        {"SPI.PV.01", "Каналы связи"},
        {"SPI.PV.01", "Временные параметры соединения"},
        {"SPI.PV.01", "Интерфейс"},
        {"EXT.PX", "Оповещение"},
        {"EXT.VR.01", "Конфигурация Стрелец"},
    };
    for (const auto& [key, text] : pages) {
        EXPECT_EQ(text.empty(), describingNothing.count(key) != 0)
            << key.first << "/" << key.second;
    }
    tabtexts::ExpectProgramFileHolds(pages);
}

}  // namespace
