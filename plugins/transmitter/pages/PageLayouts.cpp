/*
 * Holds the static tables that map plug-in type ids to page layouts. These say which channels the
 * notification page lists, which parameter groups and connection parameters each channel's grid
 * shows, and which grid rules apply (digits-only ids, hidden ids, corrections, presets). Small
 * builder functions assemble the variants per command set. Each of the three getters keeps a table
 * built on its first call and searches it with FindLayout, which throws for an unknown type id;
 * the returned references stay valid for the rest of the program.
 */
#include "transmitter/pages/PageLayouts.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Parameter ids that ChannelCorrections gives a correction; the same ids serve every channel-list
// variant.
constexpr int32_t kAccessPointMain = 771;
constexpr int32_t kAccessPointBackup = 1027;
constexpr int32_t kSmsNumberMain = 1793;
constexpr int32_t kSmsNumberBackup = 2049;
constexpr int32_t kConnectionTestPeriod = 4353;
constexpr int32_t kVoiceTestPeriod = 4609;
// The port range of the older command set's TCP/IP channel.
constexpr int32_t kFirstPort = 515;
constexpr int32_t kLastPort = 516;
// The numbers of the Ethernet and telephone-line channels: test period and object number.
const std::vector<int32_t> kLanNumbers = {5889, 6145};

// The corrections of the transmitters' channel grid; `smsPrefixes` and `minimumTestPeriod` tell
// the variants apart.
std::vector<EditCorrection> ChannelCorrections(std::string_view smsPrefixes,
                                               int minimumTestPeriod) {
    // Every variant gets the same six corrections, and the voice test period is always at least 5.
    // Only the SMS prefixes and the connection test minimum differ; CommandSet13(0) for SPI.LMR.01
    // raises only a test period below 0.
    return {
        KeepAccessPointChars(kAccessPointMain),
        KeepAccessPointChars(kAccessPointBackup),
        KeepSmsNumber(kSmsNumberMain, smsPrefixes),
        KeepSmsNumber(kSmsNumberBackup, smsPrefixes),
        AtLeast(kConnectionTestPeriod, minimumTestPeriod),
        AtLeast(kVoiceTestPeriod, 5),
    };
}

// Command set 141: the first two connections, the GPRS groups and the connection test.
ChannelRow Gprs141(int32_t firstConnection, int32_t secondConnection) {
    // The connection parameters vary per model (515 and 516 here, 514 and 515 for SPI.PV.02). They
    // are listed before the groups, and the grid is filled in this order.
    return {"TCP/IP - GPRS",
            0,
            {ConnectionRows(firstConnection), ConnectionRows(secondConnection), GroupRows(768),
             GroupRows(1024), GroupRows(4352)}};
}
ChannelRow Data141(int32_t protocolGroup) {
    // The first group is the model's own protocol group; the two groups after it are the same for
    // every model.
    return {"DATA", 1, {GroupRows(protocolGroup), GroupRows(1280), GroupRows(1536)}};
}
const ChannelRow kSms141{"SMS", 2, {GroupRows(1792), GroupRows(2048)}};
const ChannelRow kVoice151{"VOICE", 3, {GroupRows(4864), GroupRows(5120), GroupRows(4608)}};

// Command set 13.
const ChannelRow kGprs13{
    "TCP/IP - GPRS", 0, {GroupRows(512), GroupRows(768), GroupRows(1024), GroupRows(4352)}};
const ChannelRow kData13{"DATA", 1, {GroupRows(1280), GroupRows(1536)}};
const ChannelRow kSms13{"SMS", 2, {GroupRows(1792), GroupRows(2048)}};
const ChannelRow kVoice37{"VOICE", 3, {GroupRows(4864), GroupRows(5120), GroupRows(4608)}};

// The Ethernet and telephone-line channels of "SPI.Irvak.W6.01", and of "EXT.LN.01" with the
// bits 0 and 1.
ChannelRow Ethernet(int bit) {
    // The bit is both the channel's position in parameter 257 and its row handler key. The same
    // channel therefore sits at 4 in SPI.Irvak.W6.01 and at 0 in EXT.LN.01.
    return {"Ethernet",
            bit,
            {ConnectionRows(5378), ConnectionRows(5379), GroupRows(5632), GroupRows(5888)}};
}
ChannelRow PstnLine(int bit) {
    return {"Линия ГТС", bit, {GroupRows(6144), GroupRows(6400)}};
}

// `lanNumbers`: the layout has the Ethernet and telephone-line channels.
NotificationLayout CommandSet141(std::vector<ChannelRow> channels, bool lanNumbers = false) {
    // Command set 141 shows only flagged parameters. Its numberIds omit kFirstPort and kLastPort:
    // 515 and 516 are connection parameters here, and FillConnectionProperties makes their port
    // rows digits-only.
    NotificationLayout layout;
    layout.channels = std::move(channels);
    layout.rules.flaggedOnly = true;
    layout.rules.corrections = ChannelCorrections("+", 5);
    layout.rules.numberIds = {kConnectionTestPeriod};
    // Appended rather than assigned, so the connection test period stays in the list next to the
    // two LAN numbers.
    if (lanNumbers) {
        layout.rules.numberIds.insert(layout.rules.numberIds.end(), kLanNumbers.begin(),
                                      kLanNumbers.end());
    }
    return layout;
}

NotificationLayout CommandSet13(int minimumTestPeriod) {
    NotificationLayout layout;
    // Unlike command set 141, these layouts show every parameter, flagged or not, and treat 515
    // and 516 as plain number rows.
    layout.channels = {kGprs13, kData13, kSms13, kVoice37};
    layout.rules.corrections = ChannelCorrections("+", minimumTestPeriod);
    layout.rules.numberIds = {kConnectionTestPeriod, kFirstPort, kLastPort};
    return layout;
}

NotificationLayout Cdma() {
    NotificationLayout layout;
    layout.channels = {{"TCP/IP - CDMA", 0, {GroupRows(512), GroupRows(768), GroupRows(4352)}},
                       {"SMS", 2, {GroupRows(1792)}}};
    // The main access point gets no row, so its correction has no row to act on; the "+0" prefixes
    // let an SMS number begin with 0 as well as with +.
    layout.rules.hiddenIds = {kAccessPointMain};
    layout.rules.corrections = ChannelCorrections("+0", 5);
    layout.rules.numberIds = {kConnectionTestPeriod, kFirstPort, kLastPort};
    return layout;
}

NotificationLayout Pv02() {
    NotificationLayout layout;
    // Replaces the default list title "Каналы оповещения".
    layout.columnTitle = "Каналы связи";
    layout.channels = {
        Gprs141(514, 515),
        {"DATA", 1, {GroupRows(1280), GroupRows(1536)}},
        kSms141,
        {"Транзит", 3, {ConnectionRows(5633), ConnectionRows(5634), GroupRows(5888)}}};
    layout.rules.corrections = ChannelCorrections("+", 5);
    layout.rules.numberIds = {kConnectionTestPeriod, 5889};  // 5889: the transit set-up period
    return layout;
}

NotificationLayout Pv01() {
    NotificationLayout layout;
    layout.channels = {kGprs13, kData13, kSms13};
    layout.rules.corrections = ChannelCorrections("+", 5);
    layout.rules.numberIds = {kConnectionTestPeriod, kFirstPort, kLastPort};
    return layout;
}

NotificationLayout LanModule() {
    NotificationLayout layout;
    layout.channels = {Ethernet(0), PstnLine(1)};
    layout.rules.flaggedOnly = true;
    // Assigned whole: only the two LAN numbers are digits-only, and this layout has no
    // corrections.
    layout.rules.numberIds = kLanNumbers;
    return layout;
}

NotificationLayout SingleGrid(std::vector<GridContent> contents, std::vector<int32_t> numberIds,
                              std::vector<EditCorrection> corrections = {}) {
    NotificationLayout layout;
    // The channel list stays empty, which makes the page show the grid alone and makes PageSets
    // choose ModuleNotificationHelpText.
    layout.singleRow = std::move(contents);
    layout.rules.numberIds = std::move(numberIds);
    layout.rules.corrections = std::move(corrections);
    return layout;
}

// The serial line to an outside radio system: choosing "Астра" (10) or "Стрелец" (11) as the
// protocol sets the line that system uses: its speed, then 8 data bits, one stop bit and no
// parity.
InterfaceLayout RadioSystemInterface() {
    // Each preset fires when row 5377 takes `protocol` and then writes its values in list order.
    // For example, radioPreset(11, 57600) sets 5378 to 57600, then 5379 to 8, then 5381 and 5380
    // to 0.
    auto radioPreset = [](int64_t protocol, int64_t speed) {
        return PresetValues{5377, protocol, {{5378, speed}, {5379, 8}, {5381, 0}, {5380, 0}}};
    };
    // One row handler that shows group 5376; the rules start at their defaults and are filled by
    // the two assignments below.
    InterfaceLayout layout{{GroupRows(5376)}, {}};
    layout.rules.numberIds = {5382};  // the receive/transmit time-out
    layout.rules.presets = {radioPreset(10, 4800), radioPreset(11, 57600)};
    return layout;
}

template <typename Layout>
struct LayoutEntry {
    std::vector<std::string_view> typeIds;
    Layout layout;
};

template <typename Layout>
const Layout& FindLayout(const std::vector<LayoutEntry<Layout>>& entries, std::string_view typeId) {
    for (const LayoutEntry<Layout>& entry : entries) {
        // The first match wins; each type id appears in only one entry of each table, so entry
        // order does not change the result.
        if (std::ranges::find(entry.typeIds, typeId) != entry.typeIds.end()) {
            return entry.layout;
        }
    }
    // PageSets asks for the interface and Rirovid layouts only of type ids listed in those tables,
    // so this throw is reached only by other callers.
    throw std::invalid_argument("no page layout for " + std::string(typeId));
}

}  // namespace

const NotificationLayout& GetNotificationLayout(std::string_view typeId) {
    // Built once on the first call, with the thread-safe initialisation C++ gives function
    // statics. Every type id that PageSets gives the notification tab has an entry here.
    static const std::vector<LayoutEntry<NotificationLayout>> kLayouts = {
        {{"SPI.Irvak.L3.02"},
         CommandSet141({Gprs141(515, 516), Data141(6144), kSms141, kVoice151})},
        {{"SPI.Irvak.R3.03", "SPI.Irvak.R6.03"},
         CommandSet141({Gprs141(515, 516), Data141(6656), kSms141, kVoice151})},
        {{"SPI.Irvak.W6.01"},
         CommandSet141(
             {Gprs141(515, 516), Data141(6656), kSms141, kVoice151, Ethernet(4), PstnLine(5)},
             true)},
        {{"SPI.Irvak.L3", "SPI.Irvak.R6", "SPI.Irvak.R6.02", "SPI.Irvak.R3.02", "SPI.Irvak.N3"},
         CommandSet13(5)},
        {{"SPI.LMR.01"}, CommandSet13(0)},
        {{"SPI.Irvak.R6CDMA", "SPI.Irvak.R6CDMA.02"}, Cdma()},
        {{"SPI.PV.02"}, Pv02()},
        {{"SPI.PV.01"}, Pv01()},
        {{"EXT.LN.01"}, LanModule()},
        // 258: the object number.
        {{"EXT.PX"}, SingleGrid({GroupRows(256), GroupRows(512)}, {258})},
        // 515 and 516: the port range; 1025: the test period.
        {{"EXT.ETHERNET"},
         SingleGrid({GroupRows(256), GroupRows(512), GroupRows(768), GroupRows(1024)},
                    {515, 516, 1025}, {AtLeast(1025, 5)})},
    };
    return FindLayout(kLayouts, typeId);
}

const InterfaceLayout& GetInterfaceLayout(std::string_view typeId) {
    // Only the two type ids with an "Интерфейс" tab have entries; SPI.PV.01 shows group 5376 with
    // no presets and no number rows.
    static const std::vector<LayoutEntry<InterfaceLayout>> kLayouts = {
        {{"SPI.Irvak.L3.02"}, RadioSystemInterface()},
        {{"SPI.PV.01"}, {{GroupRows(5376)}, {}}},
    };
    return FindLayout(kLayouts, typeId);
}

const RirovidLayout& GetRirovidLayout(std::string_view typeId) {
    // SPI.Irvak.L3.02 uses the struct's default control numbers; EXT.VR.01 uses its own pair.
    static const std::vector<LayoutEntry<RirovidLayout>> kLayouts = {
        {{"SPI.Irvak.L3.02"}, {1013, 1014}},
        {{"EXT.VR.01"}, {1011, 1015}},
    };
    return FindLayout(kLayouts, typeId);
}
