/*
 * Maps each plug-in type id to an ordered list of tabs and builds the page objects for them.
 * AddPagesOfType finds the type id's set in PageSets. MakePage then creates each tab's frame with
 * its caption and help text, and with the layout from PageLayouts where the frame takes one. The
 * notification tab picks caption and help by series: the PV series gets "Каналы связи" with an
 * empty line, other types get "Оповещение" with a text built from the layout.
 */
#include "transmitter/pages/PageSets.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "plugin_framework/DeviceViewHelper.h"
#include "transmitter/pages/Frame_Astra.h"
#include "transmitter/pages/Frame_ConnectionTimes.h"
#include "transmitter/pages/Frame_Extended.h"
#include "transmitter/pages/Frame_Interface.h"
#include "transmitter/pages/Frame_Notification.h"
#include "transmitter/pages/Frame_Rirovid.h"
#include "transmitter/pages/HelpTexts.h"

namespace {

enum class Page { Notification, Extended, Interface, Astra, Rirovid, ConnectionTimes };

struct PageSet {
    std::vector<std::string_view> typeIds;
    std::vector<Page> tabs;
};

const std::vector<PageSet>& PageSets() {
    using enum Page;
    // Within a set, vector order is tab order; each type id occurs in exactly one set.
    static const std::vector<PageSet> kSets = {
        {{"SPI.Irvak.L3.02"}, {Notification, Extended, Interface, Astra, Rirovid}},
        {{"SPI.Irvak.W6.01", "SPI.Irvak.R3.03", "SPI.Irvak.R6.03", "SPI.Irvak.R6CDMA.02",
          "SPI.Irvak.L3", "SPI.Irvak.R6", "SPI.Irvak.R3.02", "SPI.Irvak.R6.02", "SPI.Irvak.R6CDMA",
          "SPI.LMR.01", "SPI.Irvak.N3"},
         {Notification, Extended}},
        {{"SPI.PV.02"}, {Notification}},
        {{"SPI.PV.01"}, {Notification, ConnectionTimes, Interface}},
        {{"EXT.LN.01", "EXT.ETHERNET", "EXT.PX"}, {Notification}},
        {{"EXT.VR.01"}, {Rirovid}},
    };
    return kSets;
}

bool IsPvSeries(std::string_view typeId) {
    // Matches SPI.PV.01 and SPI.PV.02 by their common prefix.
    return typeId.starts_with("SPI.PV.");
}

std::unique_ptr<CDeviceView> MakeNotificationPage(std::string_view typeId) {
    const NotificationLayout& layout = GetNotificationLayout(typeId);
    if (IsPvSeries(typeId)) {
        return std::make_unique<CFrame_Notification>("Каналы связи",
                                                     std::string(kEmptyLineHelpText), layout);
    }
    const std::string caption = "Оповещение";
    // A layout without channels is a single-grid module (EXT.PX, EXT.ETHERNET) and takes the
    // module text. EXT.LN.01 has channels and so gets the full channel help under the same
    // caption.
    std::string help = layout.channels.empty() ? ModuleNotificationHelpText(typeId)
                                               : NotificationHelpText(caption, layout);
    return std::make_unique<CFrame_Notification>(caption, std::move(help), layout);
}

std::unique_ptr<CDeviceView> MakePage(Page page, std::string_view typeId) {
    switch (page) {
        case Page::Notification:
            return MakeNotificationPage(typeId);
        case Page::Extended:
            // The extended page takes no layout, so its content does not depend on the type id.
            return std::make_unique<CFrame_Extended>("Дополнительно", ExtendedHelpText());
        case Page::Interface:
            return std::make_unique<CFrame_Interface>("Интерфейс", std::string(kEmptyLineHelpText),
                                                      GetInterfaceLayout(typeId));
        case Page::Astra:
            return std::make_unique<CFrame_Astra>("Конфигурация Астра",
                                                  std::string(kBlankHelpText));
        case Page::Rirovid:
            return std::make_unique<CFrame_Rirovid>(
                "Конфигурация Стрелец", std::string(kBlankHelpText), GetRirovidLayout(typeId));
        case Page::ConnectionTimes:
            return std::make_unique<CFrame_ConnectionTimes>("Временные параметры соединения",
                                                            std::string(kBlankLineHelpText));
    }
    // Reached only for a value outside the enumerators, since every case returns.
    return nullptr;
}

}  // namespace

void AddPagesOfType(CDeviceViewHelper& pages, std::string_view typeId) {
    // Scans every set instead of stopping at the first match; because each type id appears once,
    // one set's tabs are added, and an unknown type id adds none.
    for (const PageSet& set : PageSets()) {
        if (std::ranges::find(set.typeIds, typeId) == set.typeIds.end()) {
            continue;
        }
        for (Page page : set.tabs) {
            // Pages are handed to the host in the set's order, which becomes the tab order.
            pages.AddPage(MakePage(page, typeId));
        }
    }
}
