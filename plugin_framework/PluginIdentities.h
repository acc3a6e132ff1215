/*
 * Lists the identity of every delivered plug-in in one compile-time table and looks an entry up by
 * its type id. The lookup can run at run time, giving null when the id is absent, or while
 * compiling, where an unknown id stops the build.
 */
#pragma once

#include <cstdint>
#include <string_view>

// What a plug-in tells the program about itself: its type id, display name and type code (low 16
// bits the model number, high 16 bits the type flags of IrvakPluginApi.h).
struct PluginIdentity {
    // In the table these fields point at string literals, which last for the whole program.
    const char* typeId;
    const char* displayName;
    // For example, 0x2000F has model number 0xF in its low 16 bits and 0x2 in its high 16 bits.
    // Several entries share a type code, so both lookups go by type id instead.
    uint32_t typeCode;
};

// The identity of every device plug-in the system delivers, in delivery order.
inline constexpr PluginIdentity kPluginIdentities[] = {
    {"SPI.Irvak.L3.02", "Ирвак GSM L3-02", 0x2B},
    {"PKP.DRV.05.02", "ДРВ-05-02(ПКП)", 0xF},
    {"PKP.Irvak.W6.01", "Ирвак GE W6-01(ПКП)", 0x38},
    {"PKP.Irvak.R3.03", "Ирвак GSM Р3-03(ПКП)", 0x2E},
    {"PKP.Irvak.R6.03", "Ирвак GSM Р6-03(ПКП)", 0x33},
    {"PKP.Irvak.R6", "Ирвак GSM Р6(ПКП)", 0x3},
    {"PKP.Irvak.R3.02", "Ирвак GSM Р3-02(ПКП)", 0x26},
    {"PKP.Irvak.R6.02", "Ирвак GSM Р6-02(ПКП)", 0x25},
    {"PKP.Irvak.R6CDMA", "Ирвак CDMA Р6(ПКП)", 0x18},
    {"PAR.Irvak.R6.03", "Ирвак GSM Р6-03(раздел)", 0x33},
    {"PKP.Irvak.R6CDMA.02", "Ирвак CDMA Р6-02(ПКП)", 0x28},
    {"PAR.Irvak.R3.03", "Ирвак GSM Р3-03(раздел)", 0x2E},
    {"PKP.Irvak.N3", "Ирвак GSM N3(ПКП)", 0x2},
    {"PAR.Irvak.W6.01", "Ирвак GE W6-01(раздел)", 0x38},
    {"PAR.Irvak.R6CDMA", "Ирвак CDMA Р6(раздел)", 0x18},
    {"PAR.Irvak.R6", "Ирвак GSM Р6(раздел)", 0x3},
    {"PAR.Irvak.R6CDMA.02", "Ирвак CDMA Р6-02(раздел)", 0x28},
    {"PAR.Irvak.R6.02", "Ирвак GSM Р6-02 (раздел)", 0x25},
    {"PAR.Irvak.N3", "Ирвак GSM N3(раздел)", 0x2},
    {"PAR.Irvak.R3.02", "Ирвак GSM Р3-02(раздел)", 0x26},
    {"PAR.DRV.05.02", "ДРВ-05-02(раздел)", 0x2000F},
    {"PKP.Irvak.L3.02", "Ирвак GSM L3-02(ПКП)", 0x2B},
    {"PKP.Irvak.L3", "Ирвак GSM L3(ПКП)", 0x1},
    {"PKP.TOLB", "ТОЛБ", 0x23},
    {"EXT.RIROVID", "Конвертор ВОРС 'Стрелец'", 0x16},
    {"EXT.VR.01", "Модуль 'Стрелец'", 0x403E9},
    {"SPI.Irvak.W6.01", "Ирвак GE W6-01", 0x10038},
    {"SPI.Irvak.R3.03", "Ирвак GSM Р3-03", 0x1002E},
    {"SPI.Irvak.R6.03", "Ирвак GSM Р6-03", 0x10033},
    {"SPI.PV.02", "Ирвак-PV-02", 0x32},
    {"SPI.PV.01", "Ирвак-PV-01", 0x1001B},
    {"SPI.Irvak.R6CDMA.02", "Ирвак CDMA Р6-02", 0x10028},
    {"SPI.Irvak.L3", "Ирвак GSM L3", 0x1},
    {"SPI.Irvak.R6", "Ирвак GSM Р6", 0x10003},
    {"SPI.Irvak.R3.02", "Ирвак GSM Р3-02", 0x10026},
    {"SPI.Irvak.R6.02", "Ирвак GSM Р6-02", 0x10025},
    {"SPI.Irvak.R6CDMA", "Ирвак CDMA Р6", 0x10018},
    {"SPI.LMR.01", "ЛМР-01", 0x2F},
    {"SPI.Irvak.N3", "Ирвак GSM N3", 0x10002},
    {"EXT.LN.01", "Модуль LN-01", 0x403E8},
    {"EXT.ETHERNET", "Модуль Ethernet", 0x1E},
    {"EXT.PX", "Телефонный модуль PX", 0x1D},
    {"BUS.CONTROL", "Шина группы управления", 0x0},
    {"PAR.LMR.01", "ЛМР-01 (раздел)", 0x2F},
    {"PAR.Irvak.L3.02", "Ирвак GSM L3-02(раздел)", 0x2B},
    {"PAR.Irvak.L3", "Ирвак GSM L3(раздел)", 0x1},
    {"PKP.LMR.01", "ЛМР-01 (ПКП)", 0x2F},
    {"PKP.PV.02", "Ирвак-PV-02(ПКП)", 0x32},
    {"PKP.PV.01", "Ирвак-PV-01(ПКП)", 0x1B},
    {"PAR.PV.01", "Ирвак-PV-01(раздел)", 0x2001B},
    {"PAR.PV.02", "Ирвак-PV-02(раздел)", 0x20032},
    {"EXT.KA.01", "Модуль 'Альтоника'", 0x403EA},
};

// The delivered plug-in with this type id, or null.
constexpr const PluginIdentity* FindPluginIdentity(std::string_view typeId) {
    // This is a linear search that compares the whole text exactly, and the first matching entry
    // wins. The returned pointer stays valid for the program's life because the table is static.
    for (const PluginIdentity& identity : kPluginIdentities) {
        if (typeId == identity.typeId) {
            return &identity;
        }
    }
    return nullptr;
}

// The identity of a delivered type id, checked while compiling: an unknown type id does not
// compile.
consteval PluginIdentity GetPluginIdentity(std::string_view typeId) {
    // Returns a copy of the entry, so the caller holds its own constant.
    for (const PluginIdentity& identity : kPluginIdentities) {
        if (typeId == identity.typeId) {
            return identity;
        }
    }
    // Reaching a throw in a consteval call is not a constant expression, so a call with an
    // unlisted id fails to compile rather than throwing at run time.
    throw "unknown plug-in type id";
}
