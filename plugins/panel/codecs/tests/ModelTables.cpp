/*
 * Looks a type id up among control panel models first, then partition models, and otherwise hands
 * it to the module table builder, so an id that both model lists know gets the control panel
 * table.
 */
#include "ModelTables.h"

#include "panel/codecs/ControlPanelModels.h"
#include "panel/codecs/ModuleModels.h"
#include "panel/codecs/PartitionModels.h"

panel::ParameterTable ParameterTableOf(std::string_view typeId) {
    if (const panel::ControlPanelModel* model = panel::FindControlPanelModel(typeId)) {
        return panel::MakeControlPanelParameters(*model);
    }
    if (const panel::PartitionModel* model = panel::FindPartitionModel(typeId)) {
        return panel::MakePartitionParameters(model->family);
    }
    return panel::MakeModuleParameters(typeId);
}
