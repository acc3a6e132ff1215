// Shows the pages of the control-panel, channel-panel and partition plug-ins with sample values,
// one window per type id. `--screenshot <folder>` saves every page as
// <folder>/<type id>-<page class>.png and quits; `--help-texts` prints the help text of every
// page of every control-panel and partition plug-in (type id, tab caption, text) and quits.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTabWidget>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "panel/devices/ControlPanelDevices.h"
#include "panel/devices/PartitionDevices.h"
#include "panel/pages/PanelPage.h"
#include "panel/pages/PanelPages.h"
#include "plugin_framework/DeviceAllocator.h"
#include "plugin_framework/DeviceViewHelper.h"
#include "plugin_framework/PluginIdentities.h"

namespace {

// One model of each page kind.
const char* const kTypeIds[] = {"PKP.Irvak.R6",    "PKP.DRV.05.02", "PKP.Irvak.N3",
                                "PKP.Irvak.L3.02", "PKP.TOLB",      "PAR.Irvak.R6.03",
                                "PAR.Irvak.R6",    "PAR.DRV.05.02", "PAR.Irvak.L3.02",
                                "PAR.Irvak.L3",    "PAR.LMR.01"};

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
}

struct Gallery {
    std::unique_ptr<CDevice::Allocator> allocator;
    std::shared_ptr<CDevice> device;
    std::unique_ptr<CDeviceViewHelper> pages;
    QWidget* window = nullptr;
};

Gallery Open(const std::string& typeId) {
    Gallery gallery;
    if (typeId.starts_with("PAR.")) {
        gallery.allocator = std::make_unique<TDeviceAllocator<CPartitionDevice>>(typeId);
    } else {
        gallery.allocator = std::make_unique<TDeviceAllocator<CControlPanelDevice>>(typeId);
    }
    gallery.device = gallery.allocator->GetDevice(gallery.allocator->Create());
    FillSampleValues(*gallery.device);
    gallery.pages = std::make_unique<CDeviceViewHelper>();
    panel::AddPanelPages(*gallery.pages, typeId);
    gallery.window = gallery.pages->CreateHostWindow(nullptr);
    gallery.window->setWindowTitle(QString::fromStdString(typeId));
    gallery.window->resize(900, 540);
    gallery.pages->AttachDevice(gallery.device);
    return gallery;
}

bool SaveScreenshots(const Gallery& gallery, const std::string& typeId, const QString& folder) {
    QTabWidget* tabs = gallery.pages->GetFrame()->GetTabs();
    bool saved = true;
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        QApplication::processEvents();
        auto* page = dynamic_cast<panel::CPanelPage*>(gallery.pages->GetPage(tab));
        const QString file = QDir(folder).filePath(QString::fromStdString(
            typeId + "-" + (page != nullptr ? page->GetClassName() : "page") + ".png"));
        if (!gallery.window->grab().save(file, "PNG")) {
            std::fprintf(stderr, "panel_page_gallery: cannot write %s\n", qPrintable(file));
            saved = false;
        }
    }
    return saved;
}

// Every page's help text, for the program's information texts: a line "<type id> | <caption>",
// the text, and an empty line.
void PrintHelpTexts() {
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
    if (parser.isSet(helpTexts)) {
        PrintHelpTexts();
        return 0;
    }

    std::vector<Gallery> galleries;
    for (const char* typeId : kTypeIds) {
        galleries.push_back(Open(typeId));
        galleries.back().window->show();
    }
    if (!parser.isSet(screenshot)) {
        return QApplication::exec();
    }
    const QString folder = parser.value(screenshot);
    QDir().mkpath(folder);
    bool saved = true;
    for (size_t i = 0; i < galleries.size(); ++i) {
        saved = SaveScreenshots(galleries[i], kTypeIds[i], folder) && saved;
    }
    for (Gallery& gallery : galleries) {
        gallery.pages->AttachDevice(nullptr);
        delete gallery.window;  // a top-level window without a parent
    }
    return saved ? 0 : 1;
}
