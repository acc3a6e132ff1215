// The child process of LargeStoreTest: a fresh process, as at start-up, that loads the store of a
// data folder with the delivered plug-ins and writes what it made.
//
//   load_store <data folder> <output file> [<parameter id>...]
//
// The output: a line "messages <count>" and a line for each message text (its line breaks as
// "\n"); a line "<ID>|<type>|<name>|<DeviceID>|<PID>|<Address>|<Partition>|<DeviceFlags>" for
// each object, in the order of the list, followed by a line "<parameter id>=<value>" for each
// parameter asked for that the object has; and for each type a line
// "parameters|<type>|<different parameter texts of its objects>".
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "ScopedLogFolder.h"
#include "base/FileHelpers.h"
#include "base/HugePageHeap.h"
#include "devices/DeviceHelper.h"
#include "devices/HeadlessUserInterface.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        return 2;
    }
    KeepLargeBlocksInHeap();
    const std::string folder = argv[1];
    const std::string logFolder = JoinPath(folder, "logs");
    MakeFolders(logFolder);
    ScopedLogFolder logs(logFolder);
    CHeadlessDeviceUserInterface ui;
    CDeviceHelper helper(ui, {folder, IRVAK_PLUGIN_DIR});
    helper.LoadStore();

    std::string text;
    const auto messages = ui.GetCalls(CUserInterfaceRecorder::CallKind::kMessage);
    text += "messages " + std::to_string(messages.size()) + "\n";
    for (const auto& message : messages) {
        std::string line = message.text;
        for (size_t at = line.find('\n'); at != std::string::npos; at = line.find('\n', at)) {
            line.replace(at, 1, "\\n");
        }
        text += line + "\n";
    }
    std::map<std::string, std::set<std::string>> parameters;
    for (const auto& object : helper.GetObjects()) {
        text += std::to_string(object->GetObjectId()) + "|" + object->GetTypeId() + "|" +
                object->GetName() + "|" + std::to_string(object->GetDeviceID()) + "|" +
                std::to_string(object->GetPID()) + "|" + std::to_string(object->GetAddress()) +
                "|" + std::to_string(object->GetPartition()) + "|" +
                std::to_string(object->GetDeviceFlags()) + "\n";
        for (int i = 3; i < argc; ++i) {
            std::string value;
            if (object->GetParameterValue(std::atoi(argv[i]), value)) {
                text += std::string(argv[i]) + "=" + value + "\n";
            }
        }
        std::string all;
        object->GetAllParameters(all);
        parameters[object->GetTypeId()].insert(std::move(all));
    }
    for (const auto& [type, texts] : parameters) {
        text += "parameters|" + type + "|" + std::to_string(texts.size()) + "\n";
    }
    return WriteFileAtomically(argv[2], text) ? 0 : 1;
}
