#pragma once

#include <string_view>

class CDeviceViewHelper;

namespace panel {

// PluginLoad of a control-panel, partition, converter or control-group bus module: registers the
// pages of its type id in tab order. The models without pages register none.
void AddPanelPages(CDeviceViewHelper& pages, std::string_view typeId);

}  // namespace panel
