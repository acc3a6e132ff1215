// "Записать ПО" of the context menu end to end: the file typed into "Загрузка ПО", the real job
// set-up and the transmitter simulator over TCP on 127.0.0.1.
#include <QLineEdit>
#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "FileConditions.h"
#include "FirmwareImage.h"
#include "FirmwareReceiver.h"
#include "JobTestSupport.h"
#include "MenuTest.h"
#include "ProgressDialogs.h"
#include "WaitLimit.h"
#include "ui/DeviceMenu.h"
#include "ui/LoadSoftDlg.h"
#include "ui/PocessSoftLoadDlg.h"

namespace {

constexpr int kTransmitterId = 1;

class MenuFirmwareTest : public uitest::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        std::string error;
        ASSERT_TRUE(simulator_.Start(0, error)) << error;
        receiver_.Install(simulator_.GetEngine());
        StartJobsOverNet(simulator_.GetPort(),
                         devicetest::ListItemText(kTransmitterId, "SPI.TEST.01",
                                                  {{"DeviceID", std::to_string(jobtest::kDeviceId)},
                                                   {"PID", "-1"},
                                                   {"Address", "0"},
                                                   {"Password", "85207"}}));
    }
    void TearDown() override {
        MenuTest::TearDown();
        simulator_.Stop();
    }

    // "Записать ПО" on the transmitter with that file name typed into "Загрузка ПО".
    void WriteFirmware(const std::string& path) {
        uitest::WhenDialogOpens<CLoadSoftDlg>([path](CLoadSoftDlg& dialog) {
            QLineEdit* file = uitest::Find<QLineEdit>(&dialog, "id1016");
            uitest::TypeText(file, QString::fromStdString(path));
            uitest::Press(file, Qt::Key_Return);
        });
        Choose(ItemOf(kTransmitterId), CDeviceMenu::kCmdWriteFirmware);
    }

    devsim::CTcpDeviceSimulator simulator_{jobtest::MakeScenario()};
    devsim::CFirmwareReceiver receiver_;
};

// An empty name, a missing file, a folder, a named pipe and a file too short: the user reads why
// in Russian whatever the locale, at once, no job dialog opens and the device receives nothing.
TEST_F(MenuFirmwareTest, AFileThatCannotBeUsedIsToldAndNothingIsSent) {
    std::setlocale(LC_ALL, "C");
    const std::string missing = temp_.File("нет.sbin");
    const std::string folder = temp_.Path();
    testsupport::NamedPipe pipe(temp_.File("pipe.sbin"));
    const std::string tooShort = temp_.Write("short.sbin", std::string(11, '\x5A'));
    struct Case {
        std::string path;
        QString text;
    };
    const Case cases[] = {
        {"", "Не задан файл ПО"},
        {missing, QString::fromStdString("Невозможно открыть файл ПО " + missing +
                                         ": нет такого файла или папки")},
        {folder, QString::fromStdString("Невозможно открыть файл ПО " + folder + ": это папка")},
        {pipe.Path(), QString::fromStdString("Невозможно открыть файл ПО " + pipe.Path() +
                                             ": это не обычный файл")},
        {tooShort, QString::fromStdString("Неверный размер файла ПО " + tooShort +
                                          ": 11 байт (допустимо от 12 до 1048576 байт)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ClearBoxes();
        WriteFirmware(c.path);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].caption, "Ошибка");
        EXPECT_EQ(Boxes()[0].text, c.text);
        EXPECT_EQ(Boxes()[0].icon, QMessageBox::Critical);
    }
    EXPECT_FALSE(pipe.WasWaitedOn());
    EXPECT_TRUE(simulator_.GetEngine().GetRequests().empty());
    EXPECT_TRUE(receiver_.GetBlocks().empty());
}

// A file of 12 bytes, shorter than its header, goes as that header filled up with 0xFF.
TEST_F(MenuFirmwareTest, AFileOfTwelveBytesIsWritten) {
    std::vector<uint8_t> file = devsim::MakeFirmwareFile({});
    file.resize(12);
    const std::string path = temp_.Write("12.sbin", std::string(file.begin(), file.end()));
    QString last;
    uitest::CloseWhenFinished<CPocessSoftLoadDlg>([&](CPocessSoftLoadDlg& dialog) {
        last = uitest::Find<QLineEdit>(&dialog, "id1020")->text();
    });
    WriteFirmware(path);
    EXPECT_EQ(last, " - OK");
    file.resize(devsim::kFirmwareHeaderBytes, 0xFF);
    EXPECT_EQ(receiver_.GetHeader(), devsim::ReadPlainHeader(file));
    EXPECT_TRUE(receiver_.GetBody().empty());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Загрузка завершена");
}

// On the serial adapter, which has neither port nor speed, the transmitter's boot loader is not
// reached, and the dialog says what is missing.
TEST_F(MenuFirmwareTest, TheAdapterWithoutSettingsNamesWhatIsMissing) {
    Helper().GetConfig().SetValue(CDeviceHelper::kMainSection, "Channel",
                                  CConnectorDevice::kPortSection);
    const std::string path = temp_.Write("12.sbin", std::string(12, '\x5A'));
    QString last;
    uitest::CloseWhenFinished<CPocessSoftLoadDlg>([&](CPocessSoftLoadDlg& dialog) {
        last = uitest::Find<QLineEdit>(&dialog, "id1020")->text();
    });
    WriteFirmware(path);
    EXPECT_EQ(last.toStdString(),
              " - ОШИБКА: Невозможно открыть порт соединения: Не заданы параметры «Порт» и "
              "«Скорость»: задайте их в окне «Настройки»");
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
