// Reading the base through the real window on the demo keeps what only the program knows: the
// names the user gave and the owners of the partitions' keys.
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <cstdlib>
#include <map>
#include <string>

#include "DemoTest.h"
#include "base/CodeTables.h"
#include "devices/XmlHelper.h"
#include "ui/DeviceMenu.h"
#include "ui/PartitionParamDlg.h"

namespace {

using uitest::DemoTest;

constexpr int32_t kOffice = 3;
// The first parameter id of a partition's key base.
constexpr int kFirstKeyEntry = 513;
constexpr int kKeySlots = 32;

// Every key entry of the partitions in devices.xml ("KEY;OWNER"), by the partition's transmitter,
// number and parameter id ("3/2/513").
std::map<std::string, std::string> StoredKeyEntries(const std::string& path) {
    CXmlHelper store;
    EXPECT_EQ(store.LoadXmlFile(path), XmlLoadResult::kLoaded) << path;
    std::map<std::string, std::string> entries;
    TiXmlElement* list = store.GetList();
    for (TiXmlElement* item = list != nullptr ? list->FirstChildElement("listitem") : nullptr;
         item != nullptr; item = item->NextSiblingElement("listitem")) {
        const char* type = item->Attribute("Type");
        if (type == nullptr || GetDeviceKindOfTypeId(type) != kDeviceKindPar) {
            continue;
        }
        std::string pid;
        std::string address;
        ReadXmlVar(item, "PID", pid);
        ReadXmlVar(item, "Address", address);
        for (TiXmlElement* var = item->FirstChildElement("var"); var != nullptr;
             var = var->NextSiblingElement("var")) {
            const char* name = var->Attribute("name");
            std::string value;
            if (std::atoi(name) >= kFirstKeyEntry && ReadXmlVar(item, name, value)) {
                entries[pid + "/" + address + "/" + name] = value;
            }
        }
    }
    return entries;
}

// Those that name an owner.
std::map<std::string, std::string> StoredKeyOwners(const std::string& path) {
    std::map<std::string, std::string> owners = StoredKeyEntries(path);
    std::erase_if(owners, [](const auto& entry) {
        const size_t semicolon = entry.second.find(';');
        return semicolon == std::string::npos || semicolon + 1 == entry.second.size();
    });
    return owners;
}

TEST_F(DemoTest, ReadingTheBaseKeepsTheNamesAndKeyOwnersOfTheStore) {
    const std::map<std::string, std::string> owners = StoredKeyOwners(Helper().GetStorePath());
    ASSERT_GE(owners.size(), 12u) << "the demo's store names the owners of its keys";

    // "Параметры" of the first partition of "Офис": its name typed as a user would.
    uitest::WhenDialogOpens<CPartitionParamDlg>([](CPartitionParamDlg& dialog) {
        auto* name = uitest::Find<QLineEdit>(&dialog, "id1021");
        name->selectAll();
        uitest::TypeText(name, "Бухгалтерия");
        uitest::Press(name, Qt::Key_Return);
    });
    Choose(ItemOfDevice(kDeviceKindPar, 1, kOffice), CDeviceMenu::kCmdPartitionParameters);

    for (const uitest::DemoTransmitter& transmitter : uitest::kDemoTransmitters) {
        uitest::ExpectAllOk(
            ChooseJob(TransmitterItem(transmitter.deviceId), CDeviceMenu::kCmdReadBase),
            "Прочитать базу " + std::to_string(transmitter.deviceId));
        EXPECT_EQ(DescribeSubtree(TransmitterItem(transmitter.deviceId)), transmitter.tree);
    }

    EXPECT_EQ(StoredKeyOwners(Helper().GetStorePath()), owners);
    QTreeWidgetItem* partition = ItemOfDevice(kDeviceKindPar, 1, kOffice);
    ASSERT_NE(partition, nullptr);
    EXPECT_TRUE(partition->text(0).contains("Бухгалтерия")) << partition->text(0).toStdString();
    Restart();
    CDeviceObject* named = Helper().FindChild(kOffice, 1, kDeviceKindPar);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->GetName(), "Бухгалтерия");
    ExpectPagesShow(kOffice,
                    {{kDeviceKindPar,
                      1,
                      "База электронных ключей раздела",
                      nullptr,
                      {"1 | C100001A7C3E5201 | Соколова А. В.", "6 | 8600001A7C41A301 | Охрана"}},
                     {kDeviceKindPar,
                      2,
                      "База электронных ключей раздела",
                      nullptr,
                      {"1 | 2468 | Директор", "2 | 13579 | Бухгалтерия"}}});
}

// The keys of partition 1 of "Офис" loaded from a file into partition 2, and not written: the
// device's partition 2 holds its own keypad passwords in the first four slots. "Прочитать базу"
// through the station server gives those slots the device's keys without the owners of the keys
// loaded, and the slots the device holds empty no owner either.
TEST_F(DemoTest, AReadKeyBaseShowsNoOwnerAgainstAKeyItWasNotTypedFor) {
    const std::string file =
        "C100001A7C3E5201;Соколова А. В.\r\nDF00001A7C40B901;Морозов Д. С.\r\n"
        "DD000017F2C6D401;Лебедев К. Н.\r\n\r\n400000093B81E001;Уборка\r\n"
        "8600001A7C41A301;Охрана\r\n";
    const std::string path = temp_.Write("office-keys.txt", file);
    QTabWidget* tabs = ShowPages(ItemOfDevice(kDeviceKindPar, 2, kOffice));
    ASSERT_NE(tabs, nullptr);
    ShownOnTab(tabs, "База электронных ключей раздела");
    uitest::WhenDialogOpens<QFileDialog>([&](QFileDialog& files) {
        files.selectFile(QString::fromStdString(path));
        static_cast<QDialog&>(files).accept();
    });
    QTest::mouseClick(uitest::Find<QPushButton>(tabs->currentWidget(), "id1009"), Qt::LeftButton);
    CDeviceObject* partition = Helper().FindChild(kOffice, 2, kDeviceKindPar);
    ASSERT_NE(partition, nullptr);
    std::string loaded;
    ASSERT_TRUE(partition->GetParameterValue(515, loaded));
    ASSERT_EQ(loaded, "DD000017F2C6D401;Лебедев К. Н.") << "the file is loaded";

    ASSERT_TRUE(UseChannel(uitest::DemoChannel::kStation));
    uitest::ExpectAllOk(ChooseJob(TransmitterItem(kOffice), CDeviceMenu::kCmdReadBase),
                        "Прочитать базу");

    // Every slot of partition 2 as devices.xml holds it; no slot names an owner.
    const std::string place = std::to_string(kOffice) + "/2/";
    const char* const deviceKeys[] = {"B800000000246801", "EA00000001357901", "4F00000085041201",
                                      "5A00000000771001"};
    std::map<std::string, std::string> expected;
    for (int slot = 0; slot < kKeySlots; ++slot) {
        expected[place + std::to_string(kFirstKeyEntry + slot)] =
            std::string(slot < 4 ? deviceKeys[slot] : "") + ";";
    }
    std::map<std::string, std::string> stored = StoredKeyEntries(Helper().GetStorePath());
    std::erase_if(stored, [&](const auto& entry) { return !expected.contains(entry.first); });
    EXPECT_EQ(stored, expected);
}

}  // namespace
