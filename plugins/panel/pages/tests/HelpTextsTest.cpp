// The descriptions the panel-side pages keep of their tabs: the ones given word for word are kept
// so, the loop pages open with the number of their loops; and the help texts that the program
// shows for the tabs (IrvakConfigurator.xml, which comes with the program) hold every description
// a page keeps, while the pages that describe nothing leave the program its own.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "panel/pages/PanelPages.h"
#include "plugin_framework/tests/ProgramTabTexts.h"

namespace {

const tabtexts::AddPages kAddPages = [](CDeviceViewHelper& host, std::string_view typeId) {
    panel::AddPanelPages(host, typeId);
};

const std::string kTamperText =
    "Дополнительно\r\n"
    "При установке флага «Контроль тампера», по изменениям датчика вскрытия прибора будут "
    "формироваться события: «Тампер - Норма» - корпус закрыт, «Тампер - Авария» - корпус открыт. "
    "Если же флаг отсутствует, то оповещение по изменению датчика производиться не будет.\r\n";

const std::string kKeyBaseText =
    "База электронных ключей – таблица на 15 записей, в которую вводятся уникальные номера "
    "электронных ключей и их владельцы.\r\n"
    "В поле номер ключа вводится номер ключа, правильность ввода номера автоматически "
    "контролируется. Если номер введен с ошибкой, то программа сообщит «Введен не корректный "
    "ключ».\r\n"
    "Если необходимо удалить электронный ключ, то его номер необходимо удалить из ячейки таблицы. "
    "Изменения записать в контроллер.\r\n";

// The pages of the model families: the start of the text of a tab ("" for an empty text).
struct TextStart {
    std::set<std::string> typeIds;
    std::string caption;
    std::string start;
    bool whole = false;  // the text is all of it
};

std::vector<TextStart> Expected() {
    const std::set<std::string> eightLoops = {
        "PKP.Irvak.R6",        "PKP.Irvak.R6.02", "PKP.Irvak.R6CDMA",
        "PKP.Irvak.R6CDMA.02", "PKP.Irvak.R3.02", "PKP.Irvak.W6.01",
        "PKP.Irvak.R3.03",     "PKP.Irvak.R6.03", "PKP.DRV.05.02"};
    std::set<std::string> withTamper = eightLoops;
    withTamper.insert("PKP.Irvak.N3");
    const std::set<std::string> digitalInputs = {"PKP.Irvak.L3", "PKP.Irvak.L3.02"};
    const std::set<std::string> keyBases = {
        "PAR.Irvak.R6.03", "PAR.Irvak.R3.03",     "PAR.Irvak.W6.01", "PAR.Irvak.R6CDMA",
        "PAR.Irvak.R6",    "PAR.Irvak.R6CDMA.02", "PAR.Irvak.R6.02", "PAR.Irvak.N3",
        "PAR.Irvak.R3.02", "PAR.DRV.05.02"};
    std::set<std::string> partitions = keyBases;
    partitions.insert({"PAR.LMR.01", "PAR.Irvak.L3.02", "PAR.Irvak.L3"});
    return {
        {withTamper, "Дополнительно", kTamperText, true},
        {digitalInputs, "Дополнительно", "", true},
        {keyBases, "База электронных ключей раздела", kKeyBaseText, true},
        {{"PKP.TOLB"}, "Настройка каналов", " ", true},
        {{"BUS.CONTROL"}, "Общие параметры", "", true},
        {eightLoops, "Конфигурация",
         "Конфигурация шлейфов\r\nКонтроллер имеет 8 конфигурируемых шлейфа. Шлейфы могут быть "
         "только охранными."},
        {{"PKP.Irvak.N3"},
         "Конфигурация",
         "Конфигурация шлейфов\r\nКонтроллер имеет 4 конфигурируемых шлейфа."},
        {digitalInputs, "Конфигурация",
         "Конфигурация цифровых входов\r\nКонтроллер имеет 4 "
         "конфигурируемых цифровых входа."},
        {partitions, "Конфигурация", "Конфигурация\r\n"},
    };
}

TEST(HelpTextsTest, TextsGivenWordForWordAreKeptSo) {
    const tabtexts::TabTexts kept = tabtexts::KeptTexts(kAddPages);
    int checked = 0;
    for (const TextStart& expected : Expected()) {
        for (const std::string& typeId : expected.typeIds) {
            SCOPED_TRACE(typeId + "/" + expected.caption);
            const auto found = kept.find({typeId, expected.caption});
            ASSERT_NE(found, kept.end());
            if (expected.whole) {
                EXPECT_EQ(found->second, expected.start);
            } else {
                EXPECT_TRUE(found->second.starts_with(expected.start)) << found->second;
            }
            ++checked;
        }
    }
    EXPECT_EQ(checked, 10 + 2 + 10 + 1 + 1 + 9 + 1 + 2 + 13);
}

TEST(HelpTextsTest, TheProgramsTextsAreThePagesTexts) {
    const tabtexts::TabTexts pages = tabtexts::PageTexts(kAddPages);
    EXPECT_EQ(pages.size(), 72u) << "the tabs of 34 plug-ins";
    const std::set<std::pair<std::string, std::string>> describingNothing = {
        {"PKP.Irvak.L3.02", "Дополнительно"},
        {"PKP.Irvak.L3", "Дополнительно"},
        {"PKP.TOLB", "Настройка каналов"},
        {"BUS.CONTROL", "Общие параметры"},
    };
    for (const auto& [key, text] : pages) {
        EXPECT_EQ(text.empty(), describingNothing.count(key) != 0)
            << key.first << "/" << key.second;
    }
    tabtexts::ExpectProgramFileHolds(pages);
}

}  // namespace
