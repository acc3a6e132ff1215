/*
 * Implements a page whose grid shows device parameters row by row, filled by a row handler chosen
 * by key. CreateGrid makes the grid and routes its ValueChanged signal to OnItemChanged.
 * RunPropertyRowHandler clears the grid and fills it from the handler's group and connection
 * contents, widening the caption column to fit. An edit is corrected by the page's GridRules,
 * shown corrected, and written back to the device, a connection field into its parameter's key
 * list. A plain parameter edit may then set preset values in other rows.
 */
#include "transmitter/pages/PropertyRowPage.h"

#include <algorithm>

#include "common/codecs/KeyValueList.h"
#include "plugin_framework/Device.h"
#include "transmitter/pages/GridEdits.h"
#include "transmitter/pages/PageForms.h"
#include "widgets/PropertyGrid.h"

namespace {

// Starting caption width; FitCaption only ever widens it.
constexpr int kCaptionColumnWidth = 200;
// A row's caption stands indented below its category.
constexpr int kCaptionPadding = 44;
// The index is the connection field number: 0 the address, 1 and 2 the ports.
const char* const kConnectionFieldCaptions[] = {"Адрес", "Порт (начало диапазона)",
                                                "Порт (окончание диапазона)"};
constexpr int kAddressField = 0;

std::string GroupCaption(const CDevice& device, int32_t groupId) {
    // Linear search over the device's groups; an unknown group id gives an empty category caption.
    for (const ParameterGroup& group : device.GetParameterGroups()) {
        if (group.id == groupId) {
            return group.caption;
        }
    }
    return {};
}

// Updates of the grid are held back while a block of rows is added.
class CUpdateLock {
public:
    // Ties LockUpdates to scope, so UnlockUpdates runs on every exit path, exceptions included.
    explicit CUpdateLock(CPropertyGrid* grid) : grid_(grid) { grid_->LockUpdates(); }
    ~CUpdateLock() { grid_->UnlockUpdates(); }
    CUpdateLock(const CUpdateLock&) = delete;
    CUpdateLock& operator=(const CUpdateLock&) = delete;

private:
    CPropertyGrid* grid_;
};

}  // namespace

CPropertyRowPage::CPropertyRowPage(std::string caption, std::string helpText, GridRules rules)
    : CDeviceView(std::move(caption), std::move(helpText)), rules_(std::move(rules)) {}

CPropertyGrid* CPropertyRowPage::CreateGrid(QWidget* parent) {
    handlers_.clear();  // a window made anew registers its handlers anew
    grid_ = new CPropertyGrid(parent);
    grid_->setObjectName("id1003");
    grid_->SetTableName(ToQString(GetCaption()));
    // Reset with each new grid, so a width grown for an earlier window does not carry over.
    captionWidth_ = kCaptionColumnWidth;
    grid_->SetCaptionWidth(captionWidth_);
    // The grid is the context object, so the connection ends when the grid is destroyed.
    QObject::connect(grid_, &CPropertyGrid::ValueChanged, grid_,
                     [this](qint32 id, const QString& value) { OnItemChanged(id, value); });
    return grid_;
}

void CPropertyRowPage::RunPropertyRowFill(int key) {
    if (grid_ == nullptr) {
        return;
    }
    // Rows are cleared before the checks, so a missing device or an unknown key leaves the grid
    // empty instead of keeping the previous handler's rows.
    grid_->DeleteAllRows();
    if (GetDevice() == nullptr) {
        return;
    }
    auto handler = std::ranges::find(handlers_, key, &PropertyRowHandler::key);
    if (handler == handlers_.end()) {
        return;
    }
    // Contents are filled in their listed order, each adding its own category.
    for (const GridContent& content : handler->contents) {
        if (content.kind == GridContent::Kind::Group) {
            FillChannelProperties(content.id);
        } else {
            FillConnectionProperties(content.id);
        }
    }
    // Applied once after all rows, with the width grown by FitCaption: a caption 240 px wide plus
    // 44 padding gives 284 instead of 200.
    grid_->SetCaptionWidth(captionWidth_);
}

void CPropertyRowPage::FitCaption(const QString& caption) {
    captionWidth_ = FitColumnWidth(grid_, captionWidth_, {caption}, kCaptionPadding);
}

void CPropertyRowPage::RunPropertyRowHandler(int key) {
    RunPropertyRowFill(key);
    if (grid_ != nullptr) {
        grid_->update();
    }
}

bool CPropertyRowPage::IsShown(const CParameter& parameter) const {
    // A hidden id drops the row whether or not flaggedOnly is set.
    if (rules_.flaggedOnly && parameter.info->flag != 1) {
        return false;
    }
    return std::ranges::find(rules_.hiddenIds, parameter.info->id) == rules_.hiddenIds.end();
}

void CPropertyRowPage::FillChannelProperties(int32_t groupId) {
    CDevice& device = *GetDevice();
    CUpdateLock lock(grid_);
    grid_->AddCategory(groupId, ToQString(GroupCaption(device, groupId)));
    std::vector<CParameter*> parameters;
    device.CollectGroupParameters(groupId, parameters);
    for (const CParameter* parameter : parameters) {
        if (!IsShown(*parameter)) {
            continue;
        }
        const QString caption = ToQString(parameter->info->caption);
        FitCaption(caption);
        if (parameter->HasChoices()) {
            QStringList labels;
            for (const std::string& label : parameter->info->labels) {
                labels.append(ToQString(label));
            }
            // A negative FindChoiceOfValue means the value matches no choice, and the max then
            // selects the first label.
            grid_->AddListRow(parameter->info->id, caption, labels,
                              std::max(parameter->FindChoiceOfValue(), 0));
        } else {
            grid_->AddEditRow(parameter->info->id, caption, ToQString(parameter->value));
            // Only edit rows get the digits pattern; a number id that has choices is shown as a
            // list.
            if (std::ranges::find(rules_.numberIds, parameter->info->id) !=
                rules_.numberIds.end()) {
                grid_->SetEditPattern(parameter->info->id, DigitsPattern());
            }
        }
    }
}

void CPropertyRowPage::FillConnectionProperties(int32_t parameterId) {
    CDevice& device = *GetDevice();
    // A connection parameter the device lacks adds neither a category nor rows.
    const CParameter* parameter = device.FindParameter(parameterId);
    if (parameter == nullptr) {
        return;
    }
    CUpdateLock lock(grid_);
    grid_->AddCategory(parameterId, ToQString(parameter->info->caption));
    for (int field = 0; field < static_cast<int>(std::size(kConnectionFieldCaptions)); ++field) {
        // A field absent from the connection text is shown as empty.
        const std::string value =
            BlockCodecs::GetListValueOr(parameter->value, ConnectionFieldKey(field), "");
        const QString caption = QString::fromUtf8(kConnectionFieldCaptions[field]);
        FitCaption(caption);
        // Packs the parameter id and field number into one row id, which OnItemChanged recognises
        // with IsConnectionFieldId.
        const int32_t id = ConnectionFieldId(parameterId, field);
        grid_->AddEditRow(id, caption, ToQString(value));
        if (field != kAddressField) {
            grid_->SetEditPattern(id, DigitsPattern());  // the ports
        }
    }
}

void CPropertyRowPage::OnItemChanged(int32_t id, const QString& value) {
    const std::string typed = value.toStdString();
    // For example, with AtLeast(4353, 5), typing 3 in the connection test row yields "5", which is
    // both shown and stored.
    const std::string text = CorrectGridValue(rules_, id, typed);
    if (text != typed) {
        grid_->SetValue(id, ToQString(text));
    }
    // The corrected text is shown even when nothing may be written back.
    if (!CanWriteBack()) {
        return;
    }
    if (IsConnectionFieldId(id)) {
        // Connection fields return here, so presets never fire for them.
        WriteConnectionField(id, text);
        return;
    }
    // Written before ApplyPresets, which compares the now stored value with each preset's trigger.
    WriteParameterText(id, text);
    ApplyPresets(id);
}

void CPropertyRowPage::WriteConnectionField(int32_t id, const std::string& text) {
    const int32_t parameterId = ConnectionParameterOf(id);
    std::string connection = GetDevice()->GetParameterText(parameterId);
    // The whole connection text, other fields included, is written back under the parameter id.
    BlockCodecs::AppendKeyValue(connection, ConnectionFieldKey(ConnectionFieldOf(id)), text);
    WriteParameterText(parameterId, connection);
}

void CPropertyRowPage::ApplyPresets(int32_t id) {
    // Read back as an integer, so a list row's stored value, not its label, is compared.
    const int64_t stored = GetDevice()->GetParameterInt(id);
    for (const PresetValues& preset : rules_.presets) {
        // Every matching preset is applied, in table order, and each writes its values in their
        // listed order.
        if (preset.triggerId != id || preset.triggerValue != stored) {
            continue;
        }
        for (const auto& [presetId, presetValue] : preset.values) {
            SetPresetValue(presetId, presetValue);
        }
    }
}

void CPropertyRowPage::SetPresetValue(int32_t id, int64_t value) {
    // A target without a row in the current grid is skipped, and its device value stays unchanged.
    if (grid_ == nullptr || GetDevice() == nullptr || !grid_->HasRow(id)) {
        return;
    }
    // The false argument sets the value unreported, as PresetValues describes; the row then shows
    // the stored result.
    GetDevice()->SetParameterInt(id, value, false);
    grid_->SetValue(id, ShownValue(id));
}

QString CPropertyRowPage::ShownValue(int32_t id) const {
    const CParameter* parameter = GetDevice()->FindParameter(id);
    if (parameter == nullptr) {
        return {};
    }
    const int choice = parameter->FindChoiceOfValue();
    // Shows the matching choice's label when there is one, otherwise the raw value text.
    return ToQString(choice >= 0 ? parameter->info->labels[choice] : parameter->value);
}
