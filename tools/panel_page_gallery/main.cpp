// Shows the pages of the control-panel, channel-panel, partition, converter and control-group bus
// plug-ins with sample values, one window per type id; a small stand-in for the program answers
// the pages' questions about the other devices of the transmitter. `--screenshot <folder>` saves
// every page as <folder>/<type id>-<page class>.png and quits; `--help-texts` prints the help text
// of every page of every control-panel and partition plug-in (type id, tab caption, text) and
// quits.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTabWidget>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "panel/devices/ControlPanelDevices.h"
#include "panel/devices/ModuleDevices.h"
#include "panel/devices/PartitionDevices.h"
#include "panel/devices/QueryOutput.h"
#include "panel/pages/IndexDlg.h"
#include "panel/pages/PanelPage.h"
#include "panel/pages/PanelPages.h"
#include "plugin_framework/DeviceAllocator.h"
#include "plugin_framework/DeviceViewHelper.h"
#include "plugin_framework/PluginIdentities.h"

namespace {

// One model of each page kind.
const char* const kTypeIds[] = {
    "PKP.Irvak.R6",    "PKP.DRV.05.02", "PKP.Irvak.N3",  "PKP.Irvak.L3.02", "PKP.TOLB",
    "PAR.Irvak.R6.03", "PAR.Irvak.R6",  "PAR.DRV.05.02", "PAR.Irvak.L3.02", "PAR.Irvak.L3",
    "PAR.LMR.01",      "EXT.RIROVID",   "BUS.CONTROL"};

// One table serves every page kind: a value is set only where the device type has that parameter,
// and 513 is left out for every PKP. type. Later entries of the table do not depend on earlier
// ones, so their order does not matter.
void FillSampleValues(CDevice& device) {
    const std::pair<int, const char*> values[] = {
        {258, "8"},
        {259, "0;34;0;;"},
        {260, "1;2;0;;"},
        {261, "0;12;0;;"},
        {262, "1;0;0;;"},
        {1025, "1;0;300;1;"},
        {1026, "0;3;600;0;"},
        {1027, "0;11;60;0;"},
        {771, "2"},
        {1283, "1;1;0;2.500;-0.125;12.000;3.000;"},
        {513, "A200000001B81C02;Иванов И.И."},
        {514, ";Охрана склада"},
        {257, "3"},
    };
    for (const auto& [id, value] : values) {
        if (device.FindParameter(id) != nullptr &&
            !(id == 513 && device.GetTypeId().starts_with("PKP."))) {
            device.SetParameterText(id, value);
        }
    }
    // Its loops can only be security loops.
    if (device.GetTypeId() == "PKP.Irvak.N3") {
        device.SetParameterText(260, "0;1;0;;");
        device.SetParameterText(262, "0;0;0;;");
    }
}

// The values of the converter and the bus, whose parameter 257 means something else.
void FillModuleValues(CDevice& device) {
    // Each converter value is set without a FindParameter check, unlike FillSampleValues; the bus
    // gets one value only. Any other type id leaves the device unchanged.
    if (device.GetTypeId() == "EXT.RIROVID") {
        const std::pair<int, const char*> values[] = {
            {257, "250,3,5"}, {513, "1;"}, {514, "0;"}, {516, "1;"}};
        for (const auto& [id, value] : values) {
            device.SetParameterText(id, value);
        }
    } else if (device.GetTypeId() == "BUS.CONTROL") {
        device.SetParameterText(257, "3,0,7;3,1,0;129,0,2");
    }
}

// Copies count answers as raw bytes into the caller's buffer and reports the byte count. It
// returns 0 and writes nothing when either pointer is null or the buffer is too small: two int32_t
// answers need 8 bytes, so an outputSize of 4 gives 0.
template <class Answer>
int32_t Reply(const Answer* answer, size_t count, void* output, uint32_t outputSize,
              uint32_t* outputLength) {
    const size_t size = count * sizeof(Answer);
    if (output == nullptr || outputLength == nullptr || outputSize < size) {
        return 0;
    }
    std::memcpy(output, answer, size);
    *outputLength = static_cast<uint32_t>(size);
    return 1;
}

// The owner address is narrowed to uint8_t; 3 and 129 fit, while a value above 255 would wrap.
ControlOutputRecord SampleOutput(int address, int number, int32_t objectId, const char* name) {
    ControlOutputRecord record = MakeOutputRecord(number, name);
    record.ownerAddress = static_cast<uint8_t>(address);
    record.ownerObjectId = objectId;
    return record;
}

// The program's side for the sample: partitions 4 and 7 in use, three outputs of a control panel
// (object 21, address 3) and two of the converter (object 22, address 129, which it cannot name).
int32_t SampleHost(void*, const char*, int32_t code, const void* input, uint32_t inputSize,
                   void* output, uint32_t outputSize, uint32_t* outputLength) {
    // A result of 1 means the request was answered, 0 that it was not; callers get data only
    // through Reply.
    switch (code) {
        case kHostCodePartitionsInUse: {
            const int32_t busy[] = {4, 7};
            return Reply(busy, 2, output, outputSize, outputLength);
        }
        case kHostCodeOutputRecords: {
            const ControlOutputRecord outputs[] = {
                SampleOutput(3, 0, 21, "R"), SampleOutput(3, 1, 21, "D"),
                SampleOutput(3, 2, 21, "L"), SampleOutput(129, 0, 22, "Р1"),
                SampleOutput(129, 3, 22, "СО")};
            return Reply(outputs, 5, output, outputSize, outputLength);
        }
        // Only object 21 has a record; the object id is read from the first four bytes of the
        // input, and shorter input is refused.
        case kHostCodeDeviceRecord: {
            int32_t objectId = 0;
            if (input == nullptr || inputSize < sizeof objectId) {
                return 0;
            }
            std::memcpy(&objectId, input, sizeof objectId);
            if (objectId != 21) {
                return 0;
            }
            // Value-initialised, so every field other than the type id is zero.
            DeviceRecord record{};
            std::strncpy(record.typeId, "PKP.Irvak.R6", sizeof record.typeId);
            return Reply(&record, 1, output, outputSize, outputLength);
        }
        default:
            // Parameter-changed and tab-shown notices are acknowledged with 1; every other code is
            // answered 0.
            return code == kHostCodeParameterChanged || code == kHostCodeTabShown ? 1 : 0;
    }
}

// Members are destroyed in reverse order, so the page helper goes before the device it shows and
// the device before its allocator. The window is a raw pointer: main deletes it after detaching
// the device.
struct Gallery {
    std::unique_ptr<CDevice::Allocator> allocator;
    std::shared_ptr<CDevice> device;
    std::unique_ptr<CDeviceViewHelper> pages;
    QWidget* window = nullptr;
};

// The allocator class is chosen from the type id: PAR. prefix, the two module ids, and control
// panels for everything else. Sample values are filled before the pages exist, and the device is
// attached last, after the window is made.
Gallery Open(const std::string& typeId) {
    Gallery gallery;
    if (typeId.starts_with("PAR.")) {
        gallery.allocator = std::make_unique<TDeviceAllocator<CPartitionDevice>>(typeId);
    } else if (typeId == "EXT.RIROVID") {
        gallery.allocator = std::make_unique<TDeviceAllocator<CDevice_EXT_Rirovid>>(typeId);
    } else if (typeId == "BUS.CONTROL") {
        gallery.allocator = std::make_unique<TDeviceAllocator<CDevice_BUS_Control>>(typeId);
    } else {
        gallery.allocator = std::make_unique<TDeviceAllocator<CControlPanelDevice>>(typeId);
    }
    // Create returns a handle that GetDevice turns into the shared device the pages will hold.
    gallery.device = gallery.allocator->GetDevice(gallery.allocator->Create());
    gallery.device->SetConfigValue("ID", "30");
    static int sampleHostValue = 0;  // the program passes itself; any non-null value does
    // SampleHost ignores its first argument, so only the address of this static is passed and it
    // stays valid for the whole run.
    gallery.device->SetHostCallback(&sampleHostValue, SampleHost);
    FillSampleValues(*gallery.device);
    FillModuleValues(*gallery.device);
    gallery.pages = std::make_unique<CDeviceViewHelper>();
    panel::AddPanelPages(*gallery.pages, typeId);
    // A null parent makes a top-level window, which main deletes itself.
    gallery.window = gallery.pages->CreateHostWindow(nullptr);
    gallery.window->setWindowTitle(QString::fromStdString(typeId));
    gallery.window->resize(900, 540);
    gallery.pages->AttachDevice(gallery.device);
    return gallery;
}

// Saves what a window shows as <folder>/<type id>-<class>.png.
bool SaveGrab(QWidget* window, const QString& folder, const std::string& typeId,
              const std::string& className) {
    const QString file =
        QDir(folder).filePath(QString::fromStdString(typeId + "-" + className + ".png"));
    if (!window->grab().save(file, "PNG")) {
        std::fprintf(stderr, "panel_page_gallery: cannot write %s\n", qPrintable(file));
        return false;
    }
    return true;
}

// Each tab is selected and painted before the whole window is grabbed. A page that is not a
// CPanelPage is saved as "page", so several such pages of one type overwrite one file. Putting
// SaveGrab before && saved keeps later grabs running after a failure; the reverse order would stop
// at the first one.
bool SaveScreenshots(const Gallery& gallery, const std::string& typeId, const QString& folder) {
    QTabWidget* tabs = gallery.pages->GetFrame()->GetTabs();
    bool saved = true;
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        QApplication::processEvents();
        auto* page = dynamic_cast<panel::CPanelPage*>(gallery.pages->GetPage(tab));
        saved = SaveGrab(gallery.window, folder, typeId,
                         page != nullptr ? page->GetClassName() : "page") &&
                saved;
    }
    if (typeId == "BUS.CONTROL") {  // the bus page's index dialog
        // The index dialog is not one of the tabs, so it is built and shown on its own, with the
        // gallery window as parent.
        panel::bus::CIndexDlg dialog(gallery.window, 7, {1, 3, 4, 5, 6, 7, 8});
        dialog.show();
        QApplication::processEvents();
        saved = SaveGrab(&dialog, folder, typeId, "CIndexDlg") && saved;
    }
    return saved;
}

// Every page's help text, for the program's information texts: a line "<type id> | <caption>",
// the text, and an empty line.
void PrintHelpTexts() {
    // Pages are built for every plug-in identity without a device or a window, only to read their
    // texts; carriage returns are stripped from each text before printing.
    for (const PluginIdentity& identity : kPluginIdentities) {
        CDeviceViewHelper pages;
        panel::AddPanelPages(pages, identity.typeId);
        for (size_t i = 0; i < pages.GetPageCount(); ++i) {
            std::string text = pages.GetPage(i)->GetHelpText();
            std::erase(text, '\r');
            std::printf("%s | %s\n%s\n", identity.typeId, pages.GetPage(i)->GetCaption().c_str(),
                        text.c_str());
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("panel_page_gallery");
    QCommandLineParser parser;
    parser.setApplicationDescription("Shows the panel-side pages with sample values.");
    parser.addHelpOption();
    const QCommandLineOption screenshot(
        "screenshot", "Save every page as <folder>/<type id>-<class>.png and quit.", "folder");
    parser.addOption(screenshot);
    const QCommandLineOption helpTexts("help-texts", "Print the help text of every page and quit.");
    parser.addOption(helpTexts);
    parser.process(application);
    // Checked before any window is made, so printing the texts opens no windows.
    if (parser.isSet(helpTexts)) {
        PrintHelpTexts();
        return 0;
    }

    // Gallery holds only pointers, so moving it while the vector grows leaves every window pointer
    // valid.
    std::vector<Gallery> galleries;
    for (const char* typeId : kTypeIds) {
        galleries.push_back(Open(typeId));
        galleries.back().window->show();
    }
    if (!parser.isSet(screenshot)) {
        // Without the screenshot option the windows stay open until the event loop ends.
        return QApplication::exec();
    }
    const QString folder = parser.value(screenshot);
    QDir().mkpath(folder);
    bool saved = true;
    // galleries was filled in kTypeIds order, so index i pairs each gallery with its own type id.
    for (size_t i = 0; i < galleries.size(); ++i) {
        saved = SaveScreenshots(galleries[i], kTypeIds[i], folder) && saved;
    }
    for (Gallery& gallery : galleries) {
        // Each page helper is given a null device before its window is deleted.
        gallery.pages->AttachDevice(nullptr);
        delete gallery.window;  // a top-level window without a parent
    }
    // 1 when any page or dialog could not be written.
    return saved ? 0 : 1;
}
