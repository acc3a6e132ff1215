// The parameter tables of the device classes against the tables of ids, groups, write commands
// and defaults written out by hand.
#include <gtest/gtest.h>

#include <string>

#include "ModelTables.h"
#include "panel/codecs/ControlPanelModels.h"
#include "panel/codecs/ModuleModels.h"
#include "panel/codecs/PartitionModels.h"

namespace {

using namespace panel;

// "id/group/command=default" of every parameter in table order, separated by blanks.
std::string Render(const ParameterTable& table) {
    // An entry gets a leading blank only when text already holds something. An empty table
    // therefore renders as "", and an empty default leaves the entry ending in "=", as in
    // "258/256/-1=".
    std::string text;
    for (const ParameterDef& p : table.parameters) {
        text += (text.empty() ? "" : " ") + std::to_string(p.id) + "/" + std::to_string(p.group) +
                "/" + std::to_string(p.command) + "=" + p.defaultValue;
    }
    return text;
}

// Same scheme for the group list: "id caption" pairs joined by bare commas, in table order.
std::string RenderGroups(const ParameterTable& table) {
    std::string text;
    for (const GroupDef& g : table.groups) {
        text += (text.empty() ? "" : ",") + std::to_string(g.id) + " " + g.caption;
    }
    return text;
}

// Renders every listed control-panel model whole and compares it with one string, so a change in
// order, id, group, write command or default of any parameter fails the case; a model's table with
// the same parameters in another order fails too.
TEST(ParameterTables, ControlPanels) {
    struct Case {
        const char* typeId;
        // The expected rendering in Render's format; an empty string stands for a model whose
        // table has no parameters.
        const char* parameters;
    } cases[] = {
        {"PKP.Irvak.R6",
         "257/256/1=1 258/256/-1= 259/256/1= 260/256/1= 261/256/1= 262/256/1= 263/256/1= "
         "264/256/1= 265/256/1= 266/256/1= 513/512/3=1 514/512/3=1 515/512/3=1 769/768/9=1 "
         "770/768/1=0 1025/1024/7=0;0;300; 1026/1024/7=0;1;0; 1027/1024/7=0;2;0;"},
        {"PKP.DRV.05.02",
         "257/256/1=1 258/256/-1= 259/256/1= 260/256/1= 261/256/1= 262/256/1= 263/256/1= "
         "264/256/1= 265/256/1= 266/256/1= 513/512/3=1 514/512/3=1 515/512/3=1 769/768/9=1 "
         "770/768/1=0 771/768/73=0 772/768/73=0 1025/1024/7=0;0;300; 1026/1024/7=0;1;0; "
         "1027/1024/7=0;2;0;"},
        {"PKP.Irvak.L3",
         "257/256/1=1 258/256/-1= 259/256/1= 260/256/1= 261/256/1= 262/256/1= 513/512/3=1 "
         "514/512/3=1 769/768/9=1 770/768/1=0 1025/1024/7=0;0;300; 1026/1024/7=0;2;0;"},
        {"PKP.Irvak.R3.03",
         "257/256/135=1 258/256/-1= 259/256/135= 260/256/135= 261/256/135= 262/256/135= "
         "263/256/135= 264/256/135= 265/256/135= 266/256/135= 513/512/133=1 514/512/133=1 "
         "515/512/133=1 769/768/137=1 770/768/135=0 1025/1024/131=0;0;300; "
         "1026/1024/131=0;1;0; 1027/1024/131=0;2;0;"},
        {"PKP.Irvak.L3.02",
         "257/256/135=1 258/256/-1= 259/256/135= 260/256/135= 261/256/135= 262/256/135= "
         "513/512/133=1 514/512/133=1 769/768/137=1 770/768/135=0 1025/1024/131=0;0;300; "
         "1026/1024/131=0;2;0;"},
        {"PKP.TOLB",
         "257/256/-1= 258/256/-1= 259/256/1= 260/256/1= 261/256/1= 262/256/1= 263/256/1= "
         "264/256/1= 265/256/1= 266/256/1= 513/512/3=1 514/512/3=1 515/512/3=1 769/768/9= "
         "1025/1024/7=0;0;300; 1026/1024/7=0;1;0; 1027/1024/7=0;2;0; 1028/1024/7=0;3;0; "
         "1281/1280/81=1 1282/1280/81=0;0;1;1.000;0.000;4.000;1.000; "
         "1283/1280/81=0;0;1;1.000;0.000;4.000;1.000; 1284/1280/81=0;0;1;1.000;0.000;4.000;1.000; "
         "1285/1280/81=0;0;1;1.000;0.000;4.000;1.000;"},
        {"PKP.PV.02", ""},
    };
    // The type id streamed after the check names the failing model in the failure message, since
    // all cases run in one test.
    for (const Case& c : cases) {
        ParameterTable table = ParameterTableOf(c.typeId);
        EXPECT_EQ(Render(table), c.parameters) << c.typeId;
    }
    // Groups are checked for one model only; RenderGroups gives "256 Настройки конфигурации,512
    // ..." for the first two groups, with no blank after the comma.
    EXPECT_EQ(RenderGroups(ParameterTableOf("PKP.TOLB")),
              "256 Настройки конфигурации,512 Контроль питания,768 Дополнительно,"
              "1024 Выходы управления");
    // Counts the rows of the model table, not the seven rendered here, so adding or removing a row
    // fails even for a model missing from the cases.
    EXPECT_EQ(ControlPanelModels().size(), 16u);
}

// Partition tables end in a run of uniform key entries, so each case lists only the settings
// before them and the key run is generated. For "PAR.Irvak.W6.01" that is 33 entries, 513 to 545,
// each "id/512/129=" with an empty default.
TEST(ParameterTables, Partitions) {
    struct Case {
        const char* typeId;
        const char* settings;  // the parameters before the key entries
        // firstKey and lastKey are both included; keysCommand is the write command shared by every
        // key entry.
        int firstKey, lastKey, keysCommand;
    } cases[] = {
        {"PAR.Irvak.W6.01",
         "257/256/139=3 258/256/139=0 259/256/139=0 260/256/139=0 261/256/139=1 "
         "262/256/139=0 263/256/139=1 264/256/139=0 265/256/139=0 266/256/139=4073",
         513, 545, 129},
        {"PAR.Irvak.R6CDMA",
         "257/256/11=3 258/256/11= 259/256/11= 260/256/11= 261/256/11= 262/256/11=0 "
         "263/256/11=1 264/256/11=0 265/256/11=0",
         513, 528, 5},
        {"PAR.DRV.05.02",
         "257/256/11=3 258/256/11= 259/256/11= 260/256/11= 261/256/11=0 262/256/11=1 "
         "263/256/11=0 264/256/11=0",
         513, 528, 5},
        {"PAR.Irvak.L3",
         "257/256/11=3 258/256/11= 259/256/11= 260/256/11= 261/256/11= 262/256/11= "
         "263/256/11=0",
         513, 528, 5},
        {"PAR.Irvak.L3.02",
         "257/256/139=3 258/256/139= 259/256/139= 260/256/139= 261/256/139=5 262/256/139= "
         "263/256/139=0 264/256/139=0",
         513, 528, 129},
        {"PAR.LMR.01",
         "257/256/11=3 258/256/11= 259/256/11= 260/256/11= 261/256/11= 262/256/11= "
         "263/256/11=0",
         513, 528, 5},
    };
    for (const Case& c : cases) {
        ParameterTable table = ParameterTableOf(c.typeId);
        std::string expected = c.settings;
        // Each key entry is added with a leading blank, matching Render's separator, because
        // settings is never empty here.
        for (int id = c.firstKey; id <= c.lastKey; ++id) {
            expected += " " + std::to_string(id) + "/512/" + std::to_string(c.keysCommand) + "=";
        }
        // Only this model has a parameter after its keys, so its expected text gets one more entry
        // in group 768.
        if (std::string(c.typeId) == "PAR.LMR.01") {
            expected += " 769/768/87=240";
        }
        EXPECT_EQ(Render(table), expected) << c.typeId;
    }
    EXPECT_TRUE(ParameterTableOf("PAR.PV.01").parameters.empty());
    // As above, the count covers rows that have no case here.
    EXPECT_EQ(PartitionModels().size(), 15u);
}

// Module tables come from the type id alone, with no model row object as for the panels.
TEST(ParameterTables, ModulesAndBus) {
    ParameterTable lan = MakeModuleParameters("EXT.LN.01");
    // Render keeps table order, so "6146 ... 6145 ... 6147" checks that the table lists 6146
    // before 6145, not sorted by id.
    EXPECT_EQ(Render(lan),
              "257/256/-1= 5378/5376/153= 5379/5376/153= 5380/5376/153= 5381/5376/153= "
              "5633/5632/153= 5634/5632/153= 5635/5632/153= 5636/5632/153= 5637/5632/153= "
              "5638/5632/153= 5889/5888/153= 6146/6144/155=1 6145/6144/155=0 6147/6144/155=1 "
              "6401/6400/155= 6402/6400/155= 6403/6400/155= 6404/6400/155= 6657/6656/149=7");
    // Index 8 in table order is the ninth entry, 5636 in the rendering above.
    EXPECT_EQ(lan.parameters[8].flag, 0);  // "DNS 1" has no row on the page
    // Index 14 is 6147; its third choice shows a label but stores only "100", so label and value
    // are checked apart.
    EXPECT_EQ(lan.parameters[14].choices[2].label, "100 мс / 100 мс");
    EXPECT_EQ(lan.parameters[14].choices[2].value, "100");
    EXPECT_EQ(Render(MakeModuleParameters("EXT.ETHERNET")),
              "257/256/53= 513/512/53= 514/512/53= 515/512/53= 516/512/53= 769/768/53= "
              "770/768/53= 771/768/53= 1025/1024/53=25");
    EXPECT_EQ(Render(MakeModuleParameters("EXT.RIROVID")),
              "257/256/-1= 513/512/-1=0; 514/512/-1=0; 515/512/-1=0; 516/512/-1=0; "
              "517/512/-1=0;");
    // This table has no 257 entry: it starts at group 5632.
    EXPECT_EQ(Render(MakeModuleParameters("EXT.VR.01")), "5633/5632/157= 5634/5632/157=");
    ParameterTable px = MakeModuleParameters("EXT.PX");
    EXPECT_EQ(Render(px), "257/256/23= 258/256/23=0 513/512/23=1 514/512/23= 515/512/23=");
    EXPECT_EQ(px.parameters[0].choices[2].label, "Да (протокол CONTACT ID)");
    // A single parameter whose default is empty.
    EXPECT_EQ(Render(MakeModuleParameters("BUS.CONTROL")), "257/256/-1=");
    // A module type with an empty parameter table, as with "PAR.PV.01" for partitions.
    EXPECT_TRUE(MakeModuleParameters("EXT.KA.01").parameters.empty());
}

}  // namespace
