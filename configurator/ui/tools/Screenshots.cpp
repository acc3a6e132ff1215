// Writes PNGs of the program's windows, each named after the class it shows:
//   irvak_screenshots OUTPUT_FOLDER EMPTY_FOLDER DEMO_FOLDER STATION_PASSWORD
// The main window on an empty data folder (CMainFrame.png), on the demo folder with each kind of
// object selected (CMainFrame-transmitter.png and so on) and connected to the demo's station
// server (CMainFrame-connected.png), every dialog of the frame and the dialogs of a connection
// job (the command list's also widened, CProcessCommandDlg-widened.png), and two windows that Qt
// draws in the program's language: the question of "Удалить" (QMessageBox-delete.png) and the
// file dialog of "Загрузка событий" (QFileDialog-eventlog.png); and the boxes of a second copy on
// a held store (QMessageBox-store-held.png) and of a save over a store that another program
// changed (QMessageBox-store-changed.png). scripts/screenshots.sh runs it
// under Xvfb with the demo's simulators.
#include <unistd.h>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "base/CodeTables.h"
#include "base/Config.h"
#include "base/FileHelpers.h"
#include "jobs/JobProgress.h"
#include "protocol/Connector.h"
#include "ui/AboutDlg.h"
#include "ui/ActivateControlDlg.h"
#include "ui/ClearEventLogDlg.h"
#include "ui/ConnectDlg.h"
#include "ui/CreateDeviceDlg.h"
#include "ui/DeviceMenu.h"
#include "ui/DeviceParamDlg.h"
#include "ui/DeviceSearchDlg.h"
#include "ui/DeviceTemplateDlg.h"
#include "ui/DeviceTree.h"
#include "ui/InsertCommandDlg.h"
#include "ui/LoadEventLogDlg.h"
#include "ui/LoadSoftDlg.h"
#include "ui/LoadTemplateDlg.h"
#include "ui/MainFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/NumberDlg.h"
#include "ui/PartitionParamDlg.h"
#include "ui/PocessSoftLoadDlg.h"
#include "ui/ProcessCommandDlg.h"
#include "ui/ProgramStart.h"
#include "ui/QtTranslation.h"
#include "ui/ServerVersions.h"
#include "ui/SettingsDlg.h"

namespace {

int failures = 0;

// A message box would wait for a user: it is written out instead.
QMessageBox::StandardButton WriteOutMessage(const MessageBoxRequest& request) {
    std::fprintf(stderr, "irvak_screenshots: message \"%s\": %s\n", qPrintable(request.caption),
                 qPrintable(request.text));
    ++failures;
    return QMessageBox::Ok;
}

void Settle() {
    for (int n = 0; n < 20; ++n) {
        QApplication::processEvents();
    }
}

void Save(QWidget* window, const QString& folder, const QString& name) {
    Settle();
    const QString file = folder + "/" + name + ".png";
    if (!window->grab().save(file, "PNG")) {
        std::fprintf(stderr, "irvak_screenshots: cannot write %s\n", qPrintable(file));
        ++failures;
    }
}

// Runs `shoot` on the modal window that opens next (looked for every 10 ms, 5 s at most);
// `shoot` closes it.
void WhenModalOpens(std::function<void(QWidget*)> shoot) {
    auto* timer = new QTimer(QApplication::instance());
    auto left = std::make_shared<int>(500);
    QObject::connect(timer, &QTimer::timeout, [timer, left, shoot = std::move(shoot)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr && --*left > 0) {
            return;
        }
        timer->stop();
        if (modal != nullptr) {
            shoot(modal);
        } else {
            std::fprintf(stderr, "irvak_screenshots: no window opened\n");
            ++failures;
        }
        timer->deleteLater();
    });
    timer->start(10);
}

void SaveDialog(QDialog& dialog, const QString& folder) {
    dialog.show();
    Save(&dialog, folder, dialog.objectName());
    dialog.close();
}

std::unique_ptr<CMainFrame> OpenFrame(const std::string& folder) {
    CMainFrame::Options options;
    options.folders = {folder, IRVAK_PLUGIN_DIR, IRVAK_OUTPUT_DIR};
    options.stationLibraries = IRVAK_OUTPUT_DIR;
    auto frame = std::make_unique<CMainFrame>(options);
    frame->show();
    Settle();
    return frame;
}

// The first item of an object of that kind, or null.
QTreeWidgetItem* FirstOfKind(CDeviceTree* tree, int kind) {
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
        if (CDeviceTree::GetItemKind(*it) == kind) {
            return *it;
        }
    }
    return nullptr;
}

void ShootDialogs(CMainFrame& frame, const QString& out) {
    CConfig& config = frame.GetDeviceHelper().GetConfig();
    CConnectDlg connect(
        {QString::fromStdString(config.GetString("Main", "ServerHost", "")),
         QString::fromStdString(config.GetString("Main", "ServerPort", "")),
         QString::fromStdString(config.GetString("Main", "ServerUser", "")), "", ""},
        GetLoadedServerVersions(), &frame);
    SaveDialog(connect, out);
    CDeviceSearchDlg search(&frame);
    for (CDeviceObject* object : frame.GetDeviceHelper().GetObjects()) {
        if (object->GetKind() == kDeviceKindSpi) {
            search.AddRecord(object->GetDeviceID(), object->GetName());
        }
    }
    SaveDialog(search, out);
    CAboutDlg about(&frame);
    SaveDialog(about, out);
    CSettingsDlg settings(config, frame.GetUserInterface(), &frame);
    SaveDialog(settings, out);
}

// The dialogs of a connection job, fed by a connector of their own with the lines and counters
// of a job under way.
void ShootJobDialogs(CMainFrame& frame, const QString& out) {
    CNumberDlg number("", &frame);
    SaveDialog(number, out);
    CLoadEventLogDlg eventLog(EventLogParameters{}, &frame);
    SaveDialog(eventLog, out);
    // Its "..." opens Qt's file dialog.
    eventLog.show();
    WhenModalOpens([&out](QWidget* files) {
        Save(files, out, "QFileDialog-eventlog");
        files->close();
    });
    eventLog.findChild<QPushButton*>("id1029")->click();
    eventLog.close();

    CConnector connector;
    connector.SetDeviceId(1234);
    CJobProgress progress(connector);
    CProcessCommandDlg commands(progress, false, &frame);
    commands.GetPollTimer()->stop();
    connector.PostProgress("Открытие соединения (Соединение через канал TCP/IP) ...", -1);
    connector.PostResult(" - OK", -1, false);
    connector.PostProgress("Устройство: СПИ, адрес: 0. Команда: Запись параметров TCP/IP", 15);
    connector.PostResult("Команда не поддерживается", 15, true);
    connector.PostProgress("Устройство: СПИ, адрес: 0. Команда: Чтение параметров TCP/IP", 16);
    for (int tick = 0; tick < 5; ++tick) {
        commands.Tick();
    }
    SaveDialog(commands, out);
    // As a user widens it: the columns take the width.
    commands.show();
    Settle();
    commands.resize(commands.width() + 360, commands.height() + 60);
    Save(&commands, out, "CProcessCommandDlg-widened");
    commands.close();

    CPocessSoftLoadDlg firmware(progress, "/home/user/firmware/L3.02.sbin", &frame);
    firmware.GetPollTimer()->stop();
    connector.SetFirmwareProgress(1, 600);
    for (int tick = 0; tick < 150; ++tick) {
        firmware.Tick();
    }
    connector.SetFirmwareProgress(41, 600);
    connector.PostProgress("ПАКЕТ: 41", -1);
    firmware.Tick();
    SaveDialog(firmware, out);
}

// The context menu of the first object of each kind, and the dialogs the menu opens, filled as
// the menu fills them for that object.
void ShootMenuDialogs(CMainFrame& frame, const QString& out) {
    CDeviceTree* tree = frame.GetTree();
    CDeviceHelper& helper = frame.GetDeviceHelper();
    const struct {
        int kind;
        const char* name;
    } kinds[] = {
        {kDeviceKindSpi, "transmitter"}, {kDeviceKindPar, "partition"}, {kDeviceKindPkp, "panel"}};
    for (const auto& kind : kinds) {
        QTreeWidgetItem* item = FirstOfKind(tree, kind.kind);
        if (item == nullptr) {
            continue;
        }
        tree->SelectOnly(item, false);
        std::unique_ptr<QMenu> menu = frame.GetDeviceMenu().BuildMenu(item);
        menu->popup(frame.mapToGlobal(QPoint(120, 120)));
        Save(menu.get(), out, QString("CDeviceMenu-%1").arg(kind.name));
        menu->close();
    }
    CDeviceObject* transmitter = tree->GetItemObject(FirstOfKind(tree, kDeviceKindSpi));
    CDeviceObject* partition = tree->GetItemObject(FirstOfKind(tree, kDeviceKindPar));
    if (transmitter == nullptr || partition == nullptr) {
        std::fprintf(stderr, "irvak_screenshots: the demo has no transmitter or partition\n");
        ++failures;
        return;
    }
    CCreateDeviceDlg::Fields fields;
    fields.mode = CCreateDeviceDlg::kModeTransmitter;
    helper.ListDeviceTypes(fields.typeIds, fields.names, kDeviceKindSpi, nullptr);
    CCreateDeviceDlg create(fields, &frame);
    SaveDialog(create, out);
    CCreateDeviceDlg::Fields panels;
    panels.mode = CCreateDeviceDlg::kModePanel;
    panels.number = 5;
    panels.maxCount = 12;
    std::vector<std::string> allowed;
    partition->GetFamilyNames(allowed);
    helper.ListDeviceTypes(panels.typeIds, panels.names, kDeviceKindPkp, &allowed);
    CCreateDeviceDlg createPanels(panels, &frame);
    createPanels.show();
    Save(&createPanels, out, "CCreateDeviceDlg-panels");
    createPanels.close();

    CLoadTemplateDlg load(
        "Доступные шаблоны для " + QString::fromStdString(transmitter->GetDisplayName()),
        {"Объект на Лесной", "Склад"}, &frame);
    SaveDialog(load, out);
    CDeviceTemplateDlg save(
        "Сохранение шаблона " + QString::fromStdString(transmitter->GetDisplayName()),
        {"Объект на Лесной", "Склад"}, &frame);
    SaveDialog(save, out);
    std::vector<int32_t> codes;
    transmitter->GetCommandCodes(0, codes);
    CInsertCommandDlg commands(codes, &frame);
    SaveDialog(commands, out);
    CActivateControlDlg output("1", &frame);
    SaveDialog(output, out);
    CClearEventLogDlg clear(&frame);
    SaveDialog(clear, out);
    CLoadSoftDlg soft("", false, &frame);
    SaveDialog(soft, out);
    CDeviceParamDlg parameters({QString::fromStdString(transmitter->GetName()),
                                QString::fromStdString(transmitter->GetPhoneNumber()),
                                QString::fromStdString(transmitter->GetPassword())},
                               &frame);
    SaveDialog(parameters, out);
    CPartitionParamDlg partitionName(QString::fromStdString(partition->GetName()), &frame);
    SaveDialog(partitionName, out);

    // "Удалить" on the transmitter asks first; the shot answers "Нет".
    SetMessageBoxAnswerer({});
    WhenModalOpens([&out](QWidget* question) {
        Save(question, out, "QMessageBox-delete");
        if (auto* box = qobject_cast<QMessageBox*>(question)) {
            box->button(QMessageBox::No)->click();
        } else {
            question->close();
        }
    });
    frame.GetDeviceMenu().Execute(CDeviceMenu::kCmdDeleteTransmitter,
                                  FirstOfKind(tree, kDeviceKindSpi));
    SetMessageBoxAnswerer(WriteOutMessage);
}

// Answers the box that opens next with its default button once it is shot.
void ShootNextBox(const QString& out, const QString& name) {
    WhenModalOpens([out, name](QWidget* box) {
        Save(box, out, name);
        auto* message = qobject_cast<QMessageBox*>(box);
        if (message != nullptr && message->defaultButton() != nullptr) {
            message->defaultButton()->click();
        } else {
            box->close();
        }
    });
}

void ShootStoreBoxes(CMainFrame& frame, const QString& out) {
    CDeviceHelper& helper = frame.GetDeviceHelper();
    SetMessageBoxAnswerer({});
    // What a second copy started on the frame's folder shows before it ends.
    ShootNextBox(out, "QMessageBox-store-held");
    ShowMessage(nullptr, "Конфигуратор",
                MakeStoreHeldElsewhereText(helper.GetStorePath(), ::getpid()),
                QMessageBox::Warning);
    // Another program writes the store; the next save keeps its file aside and says so.
    std::ofstream(helper.GetStorePath(), std::ios::app) << "<!-- edited elsewhere -->\n";
    ShootNextBox(out, "QMessageBox-store-changed");
    helper.SaveObject(helper.GetObjects().front());
    Settle();
    SetMessageBoxAnswerer(WriteOutMessage);
}

void Shoot(const QString& out, const std::string& empty, const std::string& demo,
           const std::string& password) {
    {
        auto frame = OpenFrame(empty);
        Save(frame.get(), out, "CMainFrame");
    }
    auto frame = OpenFrame(demo);
    CDeviceTree* tree = frame->GetTree();
    tree->expandAll();
    const struct {
        int kind;
        const char* name;
    } kinds[] = {{kDeviceKindSpi, "transmitter"},
                 {kDeviceKindPar, "partition"},
                 {kDeviceKindPkp, "panel"},
                 {kDeviceKindExt, "module"},
                 {kDeviceKindBus, "bus"}};
    for (const auto& kind : kinds) {
        if (QTreeWidgetItem* item = FirstOfKind(tree, kind.kind)) {
            tree->SelectOnly(item, true);
            Save(frame.get(), out, QString("CMainFrame-%1").arg(kind.name));
        }
    }
    CConfig& config = frame->GetDeviceHelper().GetConfig();
    const CStationConnection::Result connected = frame->ConnectToServer(
        {config.GetString("Main", "ServerHost", ""), config.GetInt("Main", "ServerPort", 0),
         config.GetString("Main", "ServerUser", ""), password});
    if (connected != CStationConnection::Result::kConnected) {
        std::fprintf(stderr, "irvak_screenshots: no connection to the station server\n");
        ++failures;
    }
    tree->SelectOnly(FirstOfKind(tree, kDeviceKindSpi), false);
    Save(frame.get(), out, "CMainFrame-connected");
    ShootDialogs(*frame, out);
    ShootJobDialogs(*frame, out);
    ShootMenuDialogs(*frame, out);
    ShootStoreBoxes(*frame, out);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    InstallQtTranslation();
    SetMessageBoxAnswerer(WriteOutMessage);
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: irvak_screenshots OUTPUT_FOLDER EMPTY_FOLDER DEMO_FOLDER "
                     "STATION_PASSWORD\n");
        return 2;
    }
    Shoot(argv[1], argv[2], argv[3], argv[4]);
    return failures == 0 ? 0 : 1;
}
