#pragma once

#include <string_view>

class CDeviceViewHelper;

// The pages of every plug-in that shows pages of this library: the transmitters, and the
// extension modules "EXT.LN.01", "EXT.ETHERNET", "EXT.PX" ("Оповещение") and "EXT.VR.01"
// ("Конфигурация Стрелец"). PluginLoad of such a plug-in registers them with its page host, in
// tab order. A type id without pages here adds none.
void AddPagesOfType(CDeviceViewHelper& pages, std::string_view typeId);
