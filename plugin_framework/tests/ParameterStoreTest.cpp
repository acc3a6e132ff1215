/*
 * Exercises the parameter store of a device: a table of groups and parameters, each with an id, a
 * group, a caption, the command reported on edits, and a default text value. Values are read and
 * written as text, numbers, channel bits, ";"-separated "key=value" lists and comma tables, and
 * are exported and imported as "id=value" lines. A type may build its table once and share it
 * among its objects; an object that adds a parameter gets its own copy. Edits made with
 * notification turned on reach the host callback as pairs of the object's "ID" and the parameter's
 * command.
 */
#include <gtest/gtest.h>

#include "HostRecorder.h"
#include "plugin_framework/Device.h"
#include "plugin_framework/DeviceAllocator.h"

namespace {

// A device with a small table: a channel mask, an empty value, a choice and a ";"-list.
class CStoreDevice : public CDevice {
public:
    // The fourth argument is the command that notified edits report: 157 for 514, -1 for 513, 15
    // for 258.
    explicit CStoreDevice(Allocator& allocator) : CDevice(allocator) {
        AddParameterGroup(256, "Оповещение");
        AddParameterGroup(512, "Дополнительно");
        AddParameter(257, 256, "Активные каналы", 15, "3");
        // Without a default, 513 holds an empty text and exports as "513=".
        AddParameter(513, 512, "Пусто", -1);
        // Three labels with the values stored for them; the default is the value "0", not a label.
        AddChoiceParameter(514, 512, "Чётность", 157, {"Нет", "Нечет", "Чет"}, {"0", "1", "2"},
                           "0");
        AddParameter(258, 256, "Подключение", 15, "P.0=1; P.1 = 80;P.2=x=y");
    }
};

// The same table, built once for the type and shared by its objects. `builds` counts the builds.
class CSharedStoreDevice : public CDevice {
public:
    // Static, so the shared-table test resets it before counting.
    static inline int builds = 0;

    explicit CSharedStoreDevice(Allocator& allocator) : CDevice(allocator) {
        // The builder runs once for the type: the test sees one build after three objects and
        // still one after a fourth.
        ShareTypeParameters([this] {
            ++builds;
            AddParameterGroup(256, "Оповещение");
            AddParameter(257, 256, "Активные каналы", 15, "3");
            AddChoiceParameter(514, 256, "Чётность", 157, {"Нет", "Нечет", "Чет"}, {"0", "1", "2"},
                               "0");
            AddParameter(258, 256, "Подключение", 15, "P.0=1; P.1 = 80;P.2=x=y");
        });
    }
};

class ParameterStoreTest : public ::testing::Test {
protected:
    TDeviceAllocator<CStoreDevice> allocator_{"SPI.STORE"};
    // Declared after `allocator_`, so the allocator exists before the device's constructor
    // receives it.
    CStoreDevice device_{allocator_};
};

TEST_F(ParameterStoreTest, TableKeepsOrderAndRefusesRepeatedIds) {
    // A repeated id is refused with nullptr, and the table keeps its four parameters.
    EXPECT_EQ(device_.AddParameter(257, 256, "Другой", 1, "9"), nullptr);
    ASSERT_EQ(device_.GetParameters().size(), 4u);
    EXPECT_EQ(device_.GetParameters()[0].info->id, 257);
    // The table keeps insertion order, so 258, added last, sits at index 3 although its id is
    // lower than 513's.
    EXPECT_EQ(device_.GetParameters()[3].info->id, 258);
    EXPECT_EQ(device_.GetParameterText(257), "3");

    std::vector<CParameter*> group;
    // Fills `group` with group 512's parameters in table order.
    device_.CollectGroupParameters(512, group);
    ASSERT_EQ(group.size(), 2u);
    EXPECT_EQ(group[0]->info->id, 513);
    EXPECT_EQ(group[1]->info->id, 514);
}

// Objects of one type share the type's table and keep their own values; an object that adds to
// its table works on its own copy and leaves the others' alone.
TEST(SharedParameterTable, ObjectsShareTheTableAndKeepTheirOwnValues) {
    CSharedStoreDevice::builds = 0;
    TDeviceAllocator<CSharedStoreDevice> allocator{"SPI.SHARED"};
    CSharedStoreDevice first{allocator};
    CSharedStoreDevice second{allocator};
    CSharedStoreDevice third{allocator};
    EXPECT_EQ(CSharedStoreDevice::builds, 1);
    for (const CSharedStoreDevice* device : {&first, &second, &third}) {
        std::string text;
        ASSERT_TRUE(device->ExportParameters(-1, text));
        // Each parameter becomes "id=value\r\n" in table order; this table has no 513.
        EXPECT_EQ(text, "257=3\r\n514=0\r\n258=P.0=1; P.1 = 80;P.2=x=y\r\n");
        ASSERT_EQ(device->GetParameterGroups().size(), 1u);
        EXPECT_EQ(device->GetParameterGroups()[0].caption, "Оповещение");
        // Every object points at the same description object.
        EXPECT_EQ(device->FindParameter(514)->info, first.FindParameter(514)->info)
            << "one description for all";
    }

    // The label "Чет" is stored as its value "2". Import sets 258 and 257 whatever their order in
    // the text.
    EXPECT_TRUE(second.SetParameterText(514, "Чет"));
    second.ImportParameters("258=P.0=2\r\n257=7");
    EXPECT_EQ(second.GetParameterText(514), "2");
    EXPECT_EQ(second.GetParameterText(257), "7");
    EXPECT_EQ(second.GetParameterText(258), "P.0=2");
    EXPECT_EQ(first.GetParameterText(514), "0");
    EXPECT_EQ(third.GetParameterText(257), "3");

    // Adding a parameter gives `third` its own copy of the table; it keeps its values, but its
    // descriptions are now different objects.
    ASSERT_NE(third.AddParameter(600, 256, "Своё", -1, "x"), nullptr);
    EXPECT_EQ(third.GetParameterText(600), "x");
    EXPECT_EQ(third.GetParameterText(257), "3") << "the values stay with the copy";
    EXPECT_EQ(third.FindParameter(514)->info->caption, "Чётность");
    EXPECT_NE(third.FindParameter(514)->info, first.FindParameter(514)->info);
    EXPECT_EQ(first.FindParameter(600), nullptr);
    EXPECT_EQ(second.GetParameters().size(), 3u);

    CSharedStoreDevice fourth{allocator};
    EXPECT_EQ(CSharedStoreDevice::builds, 1);
    // `fourth` is built from the type's table, not from `third`'s copy.
    EXPECT_EQ(fourth.FindParameter(600), nullptr) << "the type's table is as the first built it";
    EXPECT_EQ(fourth.GetParameterText(258), "P.0=1; P.1 = 80;P.2=x=y");
}

TEST_F(ParameterStoreTest, ExportWritesEveryParameterInTableOrder) {
    std::string text;
    ASSERT_TRUE(device_.ExportParameters(-1, text));
    EXPECT_EQ(text, "257=3\r\n513=\r\n514=0\r\n258=P.0=1; P.1 = 80;P.2=x=y\r\n");
    // A single id exports the bare value, with no "id=" and no line end; an unknown id fails.
    ASSERT_TRUE(device_.ExportParameters(514, text));
    EXPECT_EQ(text, "0");
    EXPECT_FALSE(device_.ExportParameters(999, text));
}

TEST_F(ParameterStoreTest, ImportTakesValuesUnchangedAndIgnoresJunkLines) {
    // Spaces around key and value are trimmed. Unknown ids, lines without "=" and lines with an
    // empty key are skipped, so 513 stays "".
    device_.ImportParameters(
        "257 =  5 \r\n999=1\r\nno equals sign\r\n=7\r\n514=Чет\r\n258=P.0=2;P.1=81");
    EXPECT_EQ(device_.GetParameterText(257), "5");
    EXPECT_EQ(device_.GetParameterText(513), "");
    EXPECT_EQ(device_.GetParameterText(514), "Чет") << "no choice mapping on import";
    // Only the first "=" separates key from value.
    EXPECT_EQ(device_.GetParameterText(258), "P.0=2;P.1=81") << "a value may hold \"=\"";
}

TEST_F(ParameterStoreTest, ChoiceLabelsMapToStoredValues) {
    EXPECT_TRUE(device_.SetParameterText(514, "Чет"));
    EXPECT_EQ(device_.GetParameterText(514), "2");
    // Label matching is case-sensitive: "чет" matches no label, the call still returns true, and
    // the value stays "2".
    EXPECT_TRUE(device_.SetParameterText(514, "чет")) << "an unknown label still succeeds";
    EXPECT_EQ(device_.GetParameterText(514), "2");
    EXPECT_TRUE(device_.SetParameterInt(514, 7));
    // A number is stored as its digits, so 7 matches no choice and `FindChoiceOfValue` gives -1.
    EXPECT_EQ(device_.GetParameterText(514), "7") << "numbers are stored without mapping";
    EXPECT_EQ(device_.FindParameter(514)->FindChoiceOfValue(), -1);
    EXPECT_FALSE(device_.SetParameterText(999, "1"));
    EXPECT_FALSE(device_.SetParameterInt(999, 1));
}

TEST_F(ParameterStoreTest, ChoiceValuesDefaultToTheLabels) {
    CParameterInfo info;
    // With fewer values than labels, each missing value is the label itself, so "C" stands for
    // "C"; with no values, every label is its own value.
    info.SetChoices({"A", "B", "C"}, {"1", "2"});
    EXPECT_EQ(info.values, (std::vector<std::string>{"1", "2", "C"}));
    info.SetChoices({"X", "Y"});
    EXPECT_EQ(info.values, (std::vector<std::string>{"X", "Y"}));
    CParameter parameter{&info, ""};
    EXPECT_TRUE(parameter.SelectChoice("Y"));
    EXPECT_EQ(parameter.value, "Y");
}

TEST_F(ParameterStoreTest, NumbersAndChannelBits) {
    struct Case {
        const char* value;
        int64_t number;
    } cases[] = {{"3", 3}, {" -12abc", -12}, {"", 0}, {"abc", 0}, {"4294967295", 4294967295}};
    for (const Case& c : cases) {
        device_.SetParameterText(257, c.value);
        EXPECT_EQ(device_.GetParameterInt(257), c.number) << c.value;
    }
    // An unknown id returns the given default.
    EXPECT_EQ(device_.GetParameterInt(999, -5), -5);

    // 0x81 sets bits 0 and 7, so only channels 0 and 7 are on; a negative channel is off.
    device_.SetParameterInt(257, 0x81);
    EXPECT_TRUE(device_.IsChannelEnabled(0));
    EXPECT_FALSE(device_.IsChannelEnabled(1));
    EXPECT_TRUE(device_.IsChannelEnabled(7));
    EXPECT_FALSE(device_.IsChannelEnabled(-1));
}

TEST_F(ParameterStoreTest, ListValues) {
    const std::string list = "P.0=1; P.1 = 80;P.2=x=y";
    struct Case {
        const char* key;
        bool found;
        const char* value;
    } cases[] = {{"P.1", true, " 80"},
                 {"P.0", true, "1"},
                 {"P.2", true, "x=y"},
                 {"P", false, "unchanged"},
                 {"", false, "unchanged"}};
    for (const Case& c : cases) {
        std::string value = "unchanged";
        EXPECT_EQ(GetListValue(list, c.key, value), c.found) << c.key;
        EXPECT_EQ(value, c.value) << c.key;
    }
    std::string value = "unchanged";
    EXPECT_FALSE(GetListValue("", "P.0", value));
    // With no "=" in any piece, "P.0" is never found.
    EXPECT_FALSE(GetListValue("P.0;P.1", "P.0", value)) << "pieces without \"=\" are skipped";
}

TEST_F(ParameterStoreTest, SetListValueReplacesOnlyThatPiece) {
    std::string list = "a=1; b = 2 ;c=3";
    // The whole list is rewritten, and the spaces around every piece go: "a=1; b = 2 ;c=3" becomes
    // "a=1;b=20;c=3".
    EXPECT_TRUE(SetListValue(list, "b", "20"));
    EXPECT_EQ(list, "a=1;b=20;c=3");
    EXPECT_TRUE(SetListValue(list, "c", ""));
    EXPECT_EQ(list, "a=1;b=20;c=");
    // A missing key returns false and leaves the list unchanged; an empty list has no key to
    // replace.
    EXPECT_FALSE(SetListValue(list, "d", "4"));
    EXPECT_EQ(list, "a=1;b=20;c=");
    std::string empty;
    EXPECT_FALSE(SetListValue(empty, "a", "1"));
    EXPECT_EQ(empty, "");

    EXPECT_TRUE(device_.SetParameterListValue(258, "P.1", "81"));
    std::string port;
    EXPECT_TRUE(device_.GetParameterListValue(258, "P.1", port));
    EXPECT_EQ(port, "81");
    // The rewrite also normalizes the untouched pieces, so "; P.1 = 80" becomes ";P.1=81".
    EXPECT_EQ(device_.GetParameterText(258), "P.0=1;P.1=81;P.2=x=y");
    EXPECT_FALSE(device_.SetParameterListValue(258, "P.9", "1"));
    EXPECT_FALSE(device_.GetParameterListValue(999, "P.0", port));
}

TEST_F(ParameterStoreTest, CommaTables) {
    device_.SetParameterText(513, "5,,7,");
    // A trailing empty piece is dropped but inner and leading ones are kept: "5,,7," gives three
    // entries and ",1" gives two; an empty text gives none.
    EXPECT_EQ(device_.GetParameterTable(513), (std::vector<std::string>{"5", "", "7"}));
    device_.SetParameterText(513, ",1");
    EXPECT_EQ(device_.GetParameterTable(513), (std::vector<std::string>{"", "1"}));
    device_.SetParameterText(513, "");
    EXPECT_TRUE(device_.GetParameterTable(513).empty());

    // Entries are joined with commas, empty ones included.
    EXPECT_TRUE(device_.SetParameterTable(513, {"1", "", "3"}));
    EXPECT_EQ(device_.GetParameterText(513), "1,,3");
    EXPECT_FALSE(device_.SetParameterTable(999, {"1"}));
}

TEST_F(ParameterStoreTest, SwapByteOrder) {
    uint32_t value = 0x0100A8C0;  // 192.168.0.1 as the address parser returns it
    // The four bytes are reversed: 0x0100A8C0 becomes 0xC0A80001.
    SwapByteOrder32(value);
    EXPECT_EQ(value, 0xC0A80001u);
}

TEST_F(ParameterStoreTest, EditsWithNotificationReportTheParametersCommand) {
    HostRecorder host;
    device_.SetHostCallback(&host, &HostRecorder::Callback);
    // With no "ID" in the configuration, an edit sends nothing to the host.
    device_.SetParameterText(514, "Нечет", true);  // before "ID" is set: nothing is sent
    EXPECT_TRUE(host.Calls().empty());

    // The "ID" value 12 is the object ID sent with every following edit.
    device_.SetConfigValue("ID", "12");
    device_.SetParameterText(514, "Нечет", true);
    device_.SetParameterInt(513, 4, true);
    device_.SetParameterTable(513, {"1"}, true);
    device_.SetParameterListValue(258, "P.0", "3", true);
    device_.SetParameterText(257, "1");  // no notification asked
    // Each notified edit sends 12 with the parameter's command: 157 for 514, -1 for each of the
    // two edits of 513, and 15 for 258; the edit of 257 sends nothing.
    EXPECT_EQ(host.Edits(),
              (std::vector<std::pair<int32_t, int32_t>>{{12, 157}, {12, -1}, {12, -1}, {12, 15}}));

    // Sends the given command instead of the table's; an unknown id returns false.
    EXPECT_TRUE(device_.NotifyParameterChanged(513, 33));
    EXPECT_EQ(host.Edits().back(), std::make_pair(12, 33)) << "a parameter without a command";
    EXPECT_FALSE(device_.NotifyParameterChanged(999, 33));
}

}  // namespace
