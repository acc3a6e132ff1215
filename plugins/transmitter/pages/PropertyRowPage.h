#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "plugin_framework/DeviceView.h"
#include "transmitter/pages/PageLayouts.h"

class CPropertyGrid;
struct CParameter;

// A row handler: the key of a row of the page (a channel, or 0 for a page with a single row)
// and what its fill routine puts into the grid.
struct PropertyRowHandler {
    int key = 0;
    std::vector<GridContent> contents;
};

// The part the notification and interface pages share: a property grid (control 1003) that
// shows the rows of one row handler at a time, and the grid's change handler, which corrects the
// edited value by the page's rules, stores it with notification (a connection field into its
// "P.<n>" key) and sets the preset values that the edited value selects.
class CPropertyRowPage : public CDeviceView {
public:
    CPropertyRowPage(std::string caption, std::string helpText, GridRules rules);

    CPropertyGrid* GetGrid() const { return grid_; }

    // Empties the grid and, with a device attached, fills the rows of the handler with that key
    // (none for a key without handler).
    void RunPropertyRowFill(int key);
    // RunPropertyRowFill, then repaints the grid.
    void RunPropertyRowHandler(int key);
    // Stores a preset value without reporting it and shows it, when the grid has the row.
    void SetPresetValue(int32_t id, int64_t value);

protected:
    // Makes the grid under `parent` and connects its change handler; the row handlers are
    // registered after it.
    CPropertyGrid* CreateGrid(QWidget* parent);
    void RegisterHandler(PropertyRowHandler handler) { handlers_.push_back(std::move(handler)); }

    void FillChannelProperties(int32_t groupId);
    void FillConnectionProperties(int32_t parameterId);
    void OnItemChanged(int32_t id, const QString& value);

private:
    // The shown text of a parameter's value: the label of its value for a parameter with
    // choices (the value itself when no label has it).
    QString ShownValue(int32_t id) const;
    bool IsShown(const CParameter& parameter) const;
    // Widens the caption column, never narrows it, so that the caption fits.
    void FitCaption(const QString& caption);
    void WriteConnectionField(int32_t id, const std::string& text);
    void ApplyPresets(int32_t id);

    GridRules rules_;
    std::vector<PropertyRowHandler> handlers_;
    CPropertyGrid* grid_ = nullptr;
    int captionWidth_ = 0;
};
