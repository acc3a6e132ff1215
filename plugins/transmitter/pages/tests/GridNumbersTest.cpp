// The rows of the property-grid pages that carry a number take digits only: typed "7x" shows and
// stores "7", as the device receives it. Which rows carry a number is asked of the device itself,
// for every row of every grid page of every plug-in: a row whose value the device's block reads
// as a number ("7x" builds the block that "7" builds) must refuse the letter, and a row whose
// value travels as text must keep what is typed (its page's corrections aside).
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include "PageTest.h"
#include "common/codecs/KeyValueList.h"
#include "plugin_framework/Device.h"
#include "plugin_framework/PluginIdentities.h"
#include "transmitter/pages/Frame_Notification.h"
#include "transmitter/pages/GridEdits.h"
#include "transmitter/pages/PageSets.h"
#include "widgets/PropertyGrid.h"

namespace {

// The plug-ins whose pages include a property grid, with the tabs that show one.
std::vector<std::pair<std::string, std::vector<size_t>>> GridPages() {
    std::vector<std::pair<std::string, std::vector<size_t>>> found;
    for (const PluginIdentity& identity : kPluginIdentities) {
        CDeviceViewHelper host;
        AddPagesOfType(host, identity.typeId);
        std::vector<size_t> tabs;
        for (size_t tab = 0; tab < host.GetPageCount(); ++tab) {
            if (dynamic_cast<CPropertyRowPage*>(host.GetPage(tab)) != nullptr) {
                tabs.push_back(tab);
            }
        }
        if (!tabs.empty()) {
            found.emplace_back(identity.typeId, std::move(tabs));
        }
    }
    return found;
}

// One row of a grid as the device knows it: the parameter (for a connection field the
// connection parameter and the field's key) and where the grid shows it.
struct RowProbe {
    int32_t rowId = 0;
    int32_t parameterId = 0;
    std::string fieldKey;  // empty: the whole value
    QString category;
    QString caption;
};

class GridNumbersTest : public PageTest {
protected:
    // The value of the row as the device holds it.
    std::string Stored(const RowProbe& row) const {
        if (row.fieldKey.empty()) {
            return Parameter(row.parameterId);
        }
        return BlockCodecs::GetListValueOr(Parameter(row.parameterId), row.fieldKey, "");
    }

    void Store(const RowProbe& row, const std::string& text) {
        if (row.fieldKey.empty()) {
            Device().SetParameterText(row.parameterId, text);
        } else {
            std::string list = Parameter(row.parameterId);
            BlockCodecs::AppendKeyValue(list, row.fieldKey, text);
            Device().SetParameterText(row.parameterId, list);
        }
    }

    // The block that carries the row, built with `text` as the row's value.
    std::vector<uint8_t> BlockWith(const RowProbe& row, const std::string& text) {
        const std::string kept = Device().GetParameterText(row.parameterId);
        Store(row, text);
        std::vector<uint8_t> block;
        const int32_t code = Device().FindParameter(row.parameterId)->info->commandCode;
        if (code >= 0) {
            BuildBlock(code, block);
        }
        Device().SetParameterText(row.parameterId, kept);
        return block;
    }

    // The rows of the grid that have a text editor, found through the device's parameters.
    std::vector<RowProbe> EditRows(CPropertyGrid* grid) const {
        std::vector<RowProbe> rows;
        for (const ParameterGroup& group : Device().GetParameterGroups()) {
            std::vector<CParameter*> parameters;
            Device().CollectGroupParameters(group.id, parameters);
            for (const CParameter* parameter : parameters) {
                const int32_t id = parameter->info->id;
                if (!parameter->HasChoices() && grid->HasRow(id) &&
                    GridRow(grid, QString::fromStdString(group.caption),
                            QString::fromStdString(parameter->info->caption)) != nullptr) {
                    rows.push_back({id,
                                    id,
                                    {},
                                    QString::fromStdString(group.caption),
                                    QString::fromStdString(parameter->info->caption)});
                }
            }
        }
        const char* const fields[] = {"Адрес", "Порт (начало диапазона)",
                                      "Порт (окончание диапазона)"};
        for (const CParameter& parameter : Device().GetParameters()) {
            for (int field = 0; field < 3; ++field) {
                const int32_t id = ConnectionFieldId(parameter.info->id, field);
                if (grid->HasRow(id)) {
                    rows.push_back({id, parameter.info->id, ConnectionFieldKey(field),
                                    QString::fromStdString(parameter.info->caption),
                                    QString::fromUtf8(fields[field])});
                }
            }
        }
        return rows;
    }

    // Types "7x" into every edit row of the grid and checks what it shows and stores against
    // what the device makes of the value; returns the number of rows that carry a number.
    int CheckRows(CPropertyGrid* grid, const std::string& where) {
        int numbers = 0;
        for (const RowProbe& row : EditRows(grid)) {
            SCOPED_TRACE(where + " / " + row.category.toStdString() + " / " +
                         row.caption.toStdString());
            const std::vector<uint8_t> seven = BlockWith(row, "7");
            const bool carried = seven != BlockWith(row, "8");
            const bool number = carried && BlockWith(row, "7x") == seven;
            TypeIntoGrid(grid, row.category, row.caption, "7x");
            if (number) {
                ++numbers;
                EXPECT_EQ(grid->GetValue(row.rowId), "7");
                EXPECT_EQ(Stored(row), "7");
            } else if (carried) {
                EXPECT_NE(grid->GetValue(row.rowId), "7") << "a text row refused a letter";
            }
        }
        return numbers;
    }
};

TEST_F(GridNumbersTest, RowsThatCarryANumberTakeDigitsOnly) {
    int numbers = 0;
    for (const auto& [typeId, tabs] : GridPages()) {
        Open(typeId);
        for (size_t tab : tabs) {
            ShowTab(static_cast<int>(tab));
            auto& page = Page<CPropertyRowPage>(tab);
            QTreeWidget* channels = nullptr;
            if (auto* notification = dynamic_cast<CFrame_Notification*>(&page)) {
                channels = notification->GetChannelList();
            }
            if (channels == nullptr) {
                numbers += CheckRows(page.GetGrid(), typeId);
                continue;
            }
            for (int i = 0; i < channels->topLevelItemCount(); ++i) {
                QTreeWidgetItem* channel = channels->topLevelItem(i);
                QTest::mouseClick(channels->viewport(), Qt::LeftButton, {},
                                  channels->visualItemRect(channel).center());
                ASSERT_TRUE(channel->isSelected());
                numbers +=
                    CheckRows(page.GetGrid(), typeId + " / " + channel->text(0).toStdString());
            }
        }
    }
    EXPECT_GT(numbers, 50) << "the periods, ports and numbers of every grid";
}

}  // namespace
