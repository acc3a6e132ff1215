/*
 * Chooses a module's pages by its type id: control-panel models found in the page-model table, the
 * partition models, and a few fixed ids. Pages are added in tab order. The icon resources are
 * registered first, so the pages can draw them.
 */
#include "panel/pages/PanelPages.h"

#include <QtGlobal>
#include <memory>

#include "panel/pages/BusPage.h"
#include "panel/pages/ChannelPage.h"
#include "panel/pages/CheckPages.h"
#include "panel/pages/ConverterPages.h"
#include "panel/pages/KeyBasePage.h"
#include "panel/pages/LoopPage.h"
#include "panel/pages/OutputsPage.h"
#include "panel/pages/PartitionConfigPage.h"
#include "plugin_framework/DeviceViewHelper.h"

// The icons live in the resources of this static library; a module that links it registers them.
static void RegisterPanelIcons() {
    // The flag makes registration happen only once, however many times AddPanelPages is called.
    // This function sits outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
    static bool registered = false;
    if (!registered) {
        Q_INIT_RESOURCE(panel_icons);
        registered = true;
    }
}

namespace panel {

// An id that matches none of the branches adds no pages.
void AddPanelPages(CDeviceViewHelper& pages, std::string_view typeId) {
    RegisterPanelIcons();
    if (const pkp::ControlPanelPageModel* model = pkp::FindControlPanelPageModel(typeId)) {
        pages.AddPage(std::make_unique<pkp::CFrame_Configuration>(*model));
        // Power and outputs pages appear only where the model has them; the configuration and
        // extended pages are always added.
        if (model->powerPage) {
            pages.AddPage(std::make_unique<pkp::CFrame_Power>(*model));
        }
        if (model->outputsPage) {
            pages.AddPage(std::make_unique<pkp::CFrame_Control>(*model));
        }
        pages.AddPage(std::make_unique<pkp::CFrame_Extended>(*model));
    } else if (typeId == "PKP.TOLB") {
        pages.AddPage(std::make_unique<tolb::CFrame_Control>());
    } else if (const par::PartitionPageModel* model = par::FindPartitionPageModel(typeId)) {
        pages.AddPage(std::make_unique<par::CFrame_Configuration>(*model));
        // A partition model with no key rows gets no key base page.
        if (model->keyRows > 0) {
            pages.AddPage(std::make_unique<par::CFrame_Access>(*model));
        }
    } else if (typeId == "EXT.RIROVID") {
        pages.AddPage(std::make_unique<rirovid::CFrame_Common>());
        pages.AddPage(std::make_unique<rirovid::CFrame_Control>());
    } else if (typeId == "BUS.CONTROL") {
        pages.AddPage(std::make_unique<bus::CFrame_Common>());
    }
}

}  // namespace panel
