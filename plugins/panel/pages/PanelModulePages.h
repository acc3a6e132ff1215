#pragma once

// Included by the entry file of a panel-side module only: the page factory of the module's own
// type id (IRVAK_PLUGIN_TYPE_ID, which the build gives every module).
#include "panel/pages/PanelPages.h"

inline void AddThisModulesPages(CDeviceViewHelper& pages) {
    panel::AddPanelPages(pages, IRVAK_PLUGIN_TYPE_ID);
}
