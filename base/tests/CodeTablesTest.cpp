/*
 * Tests of the code-table lookups: command names, device error texts and result descriptions, and
 * the device kind chosen from a type id's start.
 */
#include <gtest/gtest.h>

#include "base/CodeTables.h"

namespace {

TEST(CodeTables, CommandNames) {
    EXPECT_EQ(GetCommandName(0), "Неизвестная команда");
    EXPECT_EQ(GetCommandName(28), "Чтение конфигурации");
    // Codes with no name come back as their decimal number, while 39 to 41 give an empty text.
    EXPECT_EQ(GetCommandName(29), "29");
    EXPECT_EQ(GetCommandName(60), "Передача транзитных данных (активный интер-с)");
    EXPECT_EQ(GetCommandName(142), "142");
    EXPECT_EQ(GetCommandName(168), "Чтение конфигурации расписаний");
    EXPECT_EQ(GetCommandName(169), "169");
    for (int code : {39, 40, 41}) {
        EXPECT_EQ(GetCommandName(code), "") << code;
    }
}

TEST(CodeTables, DeviceResults) {
    EXPECT_EQ(GetDeviceErrorText(1), "Неизвестная комманда");
    EXPECT_EQ(GetDeviceErrorText(23), "Отсутствует интерфейс ");
    EXPECT_EQ(GetDeviceErrorText(27), "");
    // Result 0 has no description, and 10 and 11 are warnings. Code 27, which has no entry, gets
    // the generic text with its number.
    EXPECT_EQ(DescribeDeviceResult(0), "");
    EXPECT_EQ(DescribeDeviceResult(10), "ВНИМАНИЕ: Данных в команде больше, чем требуется");
    EXPECT_EQ(DescribeDeviceResult(11), "ВНИМАНИЕ: Данных в команде меньше, чем требуется");
    EXPECT_EQ(DescribeDeviceResult(15), "Отстутствует фаза");
    EXPECT_EQ(DescribeDeviceResult(27), "Ошибка выполнения команды. Код = 27");
    EXPECT_TRUE(IsDeviceWarningCode(11));
    EXPECT_FALSE(IsDeviceWarningCode(12));
}

TEST(CodeTables, KindOfTypeId) {
    // The kind follows the start of the type id; an unknown prefix and the short id "PA" both fall
    // back to SPI.
    EXPECT_EQ(GetDeviceKindOfTypeId("SPI.Irvak.L3.02"), kDeviceKindSpi);
    EXPECT_EQ(GetDeviceKindOfTypeId("PKPanything"), kDeviceKindPkp);
    EXPECT_EQ(GetDeviceKindOfTypeId("BUS.CONTROL"), kDeviceKindBus);
    EXPECT_EQ(GetDeviceKindOfTypeId("XYZ.Other"), kDeviceKindSpi);
    EXPECT_EQ(GetDeviceKindOfTypeId("PA"), kDeviceKindSpi);
    EXPECT_EQ(GetDeviceKindText(kDeviceKindExt), "EXT");
    // A kind with no text gives an empty one.
    EXPECT_EQ(GetDeviceKindText(5), "");
}

}  // namespace
