/*
 * Builds a large devices.xml for tests. A real CDeviceHelper on a scratch folder creates one
 * object of each type from the plug-ins, and the listitems it stores serve as patterns.
 * WriteRealStore then copies the matching pattern for each store id and strips the numeric vars
 * when parameters are off. It stamps the id, name and identity keys from RealStoreObjectOf, prints
 * each item indented inside the frame the program prints around its list, and writes the file
 * atomically.
 */
#include "RealStore.h"

#include <tinyxml.h>

#include <memory>

#include "TempFolder.h"
#include "base/FileHelpers.h"
#include "devices/DeviceHelper.h"
#include "devices/HeadlessUserInterface.h"

namespace testsupport {

namespace {

constexpr const char* kTypes[] = {"SPI.Irvak.R6", "PAR.Irvak.R6", "PKP.Irvak.R6"};

// The listitem of each type with every default, as the program writes a new object.
bool MakePatterns(const std::string& pluginFolder, CXmlHelper& document,
                  const TiXmlElement* (&patterns)[3]) {
    TempFolder scratch;
    {
        // The helper is destroyed at the end of this block, before its store file is read.
        CHeadlessDeviceUserInterface ui;
        CDeviceHelper helper(ui, {scratch.Path(), pluginFolder});
        helper.LoadStore();
        for (const char* type : kTypes) {
            if (helper.CreateObject(-1, type, nullptr) == nullptr) {
                return false;
            }
        }
    }
    if (document.LoadXmlFile(scratch.File(CDeviceHelper::kStoreFileName)) !=
        XmlLoadResult::kLoaded) {
        return false;
    }
    // The first three listitems are taken in file order as the patterns for kTypes in the same
    // order; fewer than three leaves a null entry.
    const TiXmlElement* item = document.GetList()->FirstChildElement("listitem");
    for (const TiXmlElement*& pattern : patterns) {
        pattern = item;
        item = item != nullptr ? item->NextSiblingElement("listitem") : nullptr;
    }
    return patterns[2] != nullptr;
}

// Removes the vars whose name is a parameter id (a number), keeping the fixed vars.
void DropParameterVars(TiXmlElement& item) {
    TiXmlElement* var = item.FirstChildElement("var");
    while (var != nullptr) {
        TiXmlElement* next = var->NextSiblingElement("var");
        const char* name = var->Attribute("name");
        // Only the first character is checked, so any name starting with a digit counts as a
        // parameter id.
        if (name != nullptr && *name >= '0' && *name <= '9') {
            item.RemoveChild(var);
        }
        var = next;
    }
}

// The listitem as it stands in the printed store: one level deep in the list.
void AppendItem(std::string& text, const TiXmlElement& item) {
    TiXmlPrinter printer;
    item.Accept(&printer);
    const std::string printed = printer.Str();
    const std::string indent(4, ' ');
    size_t start = 0;
    // Copies each newline-terminated line of the printed item with four spaces in front.
    for (size_t end = printed.find('\n'); end != std::string::npos;
         start = end + 1, end = printed.find('\n', start)) {
        text += indent;
        text.append(printed, start, end + 1 - start);
    }
}

}  // namespace

// Each transmitter takes 2 + panelsPerPartition consecutive ids. With 8 panels, id 13 gives
// transmitter 12/10+1 = 2 and place 12%10 = 2, so panel 1: a PKP.Irvak.R6 named "Прибор 1" with
// deviceId -1, pid 2, address 1, partition 1 and flags 1.
RealStoreObject RealStoreObjectOf(const RealStoreShape& shape, int id) {
    const int perTransmitter = 2 + shape.panelsPerPartition;
    const int transmitter = (id - 1) / perTransmitter + 1;
    const int place = (id - 1) % perTransmitter;
    if (place == 0) {
        return {kTypes[0], "Объект " + std::to_string(transmitter), transmitter, -1, 0, 0, 0};
    }
    if (place == 1) {
        return {kTypes[1], "Раздел 1", -1, transmitter, 1, 0, 0};
    }
    const int panel = place - 1;
    return {kTypes[2],         "Прибор " + std::to_string(panel), -1, transmitter, panel, 1,
            panel == 1 ? 1 : 0};
}

bool WriteRealStore(const std::string& folder, const std::string& pluginFolder,
                    const RealStoreShape& shape) {
    CXmlHelper patternDocument;
    const TiXmlElement* patterns[3] = {};
    if (!MakePatterns(pluginFolder, patternDocument, patterns)) {
        return false;
    }
    // The text around the listitems as the program prints a store.
    CXmlHelper store;
    // Printing the default store with a placeholder <x /> child and splitting at its line yields
    // the text the program prints before and after its listitems.
    store.ParseXmlText(std::string(kDefaultStoreText));
    store.GetList()->InsertEndChild(TiXmlElement("x"));
    const std::string frame = store.ToXmlText();
    const std::string mark = "    <x />\n";
    const size_t at = frame.find(mark);
    if (at == std::string::npos) {
        return false;
    }
    std::string text = frame.substr(0, at);
    const int count = static_cast<int>(shape.ObjectCount());
    for (int id = 1; id <= count; ++id) {
        const RealStoreObject object = RealStoreObjectOf(shape, id);
        // Maps the object's type back to its pattern index.
        const int place = object.type == kTypes[0] ? 0 : object.type == kTypes[1] ? 1 : 2;
        TiXmlElement item(*patterns[place]);
        if (!shape.parameters) {
            DropParameterVars(item);
        }
        item.SetAttribute("ID", id);
        WriteXmlVar(&item, "Name", object.name);
        const std::pair<const char*, int> keys[] = {{"DeviceID", object.deviceId},
                                                    {"PID", object.pid},
                                                    {"Address", object.address},
                                                    {"Partition", object.partition},
                                                    {"DeviceFlags", object.flags}};
        for (const auto& [name, value] : keys) {
            WriteXmlVar(&item, name, std::to_string(value));
        }
        AppendItem(text, item);
    }
    text += frame.substr(at + mark.size());
    return WriteFileAtomically(JoinPath(folder, CDeviceHelper::kStoreFileName), text);
}

}  // namespace testsupport
