// Reading the base through the real window on the demo keeps what only the program knows: the
// names the user gave and the owners of the partitions' keys.
#include <QLineEdit>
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

// Every key entry of a partition in devices.xml that names an owner ("code;owner"), by the
// partition's transmitter, number and parameter id.
std::map<std::string, std::string> StoredKeyOwners(const std::string& path) {
    CXmlHelper store;
    EXPECT_EQ(store.LoadXmlFile(path), XmlLoadResult::kLoaded) << path;
    std::map<std::string, std::string> owners;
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
            ReadXmlVar(item, name, value);
            const size_t semicolon = value.find(';');
            if (std::atoi(name) >= kFirstKeyEntry && semicolon != std::string::npos &&
                semicolon + 1 < value.size()) {
                owners[pid + "/" + address + "/" + name] = value;
            }
        }
    }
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

}  // namespace
