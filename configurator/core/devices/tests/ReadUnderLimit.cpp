// The child process of MemoryLimitTest: a fresh process, so that no memory a test process once
// freed holds what is read here. It reads the store, a template or the tab texts of a data folder
// with its address space limited to a budget above what it holds once the helper is made, and
// ends with what became of the read (ReadOutcome).
//
//   read_under_limit store|template|tabtexts <data folder> <budget in bytes> <template path>
#include <malloc.h>

#include <cstdlib>
#include <string>

#include "AddressSpaceLimit.h"
#include "ReadUnderLimit.h"
#include "base/FileHelpers.h"
#include "devices/DeviceHelper.h"
#include "devices/HeadlessUserInterface.h"

namespace {

using CallKind = CUserInterfaceRecorder::CallKind;

constexpr const char* kNoMemory = "недостаточно памяти";
constexpr const char* kTab = "Tab";

class CReader {
public:
    CReader(const std::string& dataFolder, const std::string& logFolder)
        : dataFolder_(dataFolder),
          logFolder_(logFolder),
          helper_(ui_, CDeviceHelper::Folders{dataFolder, IRVAK_TEST_PLUGIN_DIR}) {}

    ReadOutcome Store(size_t budget) {
        if (!testsupport::LimitAddressSpace(budget)) {
            return kReadWrong;
        }
        helper_.LoadStore();
        testsupport::LimitAddressSpace(0);
        const std::string path = helper_.GetStorePath();
        const auto messages = ui_.GetCalls(CallKind::kMessage);
        if (helper_.GetObjects().size() == kStoreObjects && messages.empty()) {
            return kReadWhole;
        }
        if (!helper_.GetObjects().empty() || messages.size() != 1 ||
            messages[0].text != "Не удалось прочитать файл \"" + path + "\": " + kNoMemory +
                                    ".\nОн не будет перезаписан.") {
            return kReadWrong;
        }
        // Never saved over.
        if (helper_.CreateObject(-1, kReadType, nullptr) == nullptr ||
            ui_.GetCalls(CallKind::kSaveFailure).size() != 1) {
            return kReadWrong;
        }
        return Refusal(path, "Cannot make the objects of " + path);
    }

    ReadOutcome Template(const std::string& path, size_t budget) {
        helper_.LoadStore();
        CDeviceObject* object = helper_.FindObject(1);
        if (object == nullptr || !testsupport::LimitAddressSpace(budget)) {
            return kReadWrong;
        }
        std::string reason;
        const bool applied = helper_.ApplyTemplate(object, path, &reason);
        testsupport::LimitAddressSpace(0);
        std::string value;
        object->GetParameterValue(kTemplateParameter, value);
        if (applied && value == kTemplateValue) {
            return kReadWhole;
        }
        // Nothing of the template came in.
        if (applied || reason != kNoMemory || value != kStoredValue) {
            return kReadWrong;
        }
        return Refusal(path, "Cannot apply " + path);
    }

    ReadOutcome TabTexts(size_t budget) {
        helper_.LoadStore();
        if (!testsupport::LimitAddressSpace(budget)) {
            return kReadWrong;
        }
        const std::string text = helper_.GetTabText(kReadType, kTab);
        testsupport::LimitAddressSpace(0);
        std::string expected;
        expected.reserve(kTabTextSize * 2);
        for (size_t i = 0; i < kTabTextSize; ++i) {
            expected += "Ж";
        }
        if (text == expected) {
            return kReadWhole;
        }
        if (text != std::string(kReadType) + "/" + kTab) {
            return kReadWrong;
        }
        return Refusal(
            JoinPath(dataFolder_, CDeviceHelper::kTabTextFileName),
            std::string("Cannot take a tab text from ") + CDeviceHelper::kTabTextFileName);
    }

private:
    // Which part of the read was refused, by what the connector's log tells.
    ReadOutcome Refusal(const std::string& path, const std::string& making) const {
        std::string log;
        ReadWholeFile(JoinPath(logFolder_, CConnector::kLogName), log);
        const std::string why = ": Cannot allocate memory (errno 12)";
        if (log.find(making + why) != std::string::npos) {
            return kReadRefusedMaking;
        }
        if (log.find("Cannot load " + path + why) != std::string::npos) {
            return kReadRefusedReading;
        }
        return kReadWrong;
    }

    const std::string dataFolder_;
    const std::string logFolder_;
    CHeadlessDeviceUserInterface ui_;
    CDeviceHelper helper_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        return kReadWrong;
    }
    // One heap for every thread: a thread's heap keeps tens of megabytes of address space in
    // store, from which malloc would serve the main thread once the limit stops the main heap.
    mallopt(M_ARENA_MAX, 1);
    const std::string what = argv[1];
    const std::string dataFolder = argv[2];
    const size_t budget = std::strtoull(argv[3], nullptr, 10);
    const std::string logFolder = JoinPath(dataFolder, "logs");
    MakeFolders(logFolder);
    CLogFile::SetFolderOverride(logFolder);
    // The plug-ins are loaded, and the helper's thread made, before the limit, by a helper of a
    // folder of its own: whatever the limit then keeps from being made belongs to the read.
    const std::string warmFolder = JoinPath(dataFolder, "warm");
    MakeFolders(warmFolder);
    CHeadlessDeviceUserInterface warmUi;
    CDeviceHelper warm(warmUi, CDeviceHelper::Folders{warmFolder, IRVAK_TEST_PLUGIN_DIR});
    warm.LoadStore();

    CReader reader(dataFolder, logFolder);
    if (what == "store") {
        return reader.Store(budget);
    }
    if (what == "template") {
        return reader.Template(argv[4], budget);
    }
    if (what == "tabtexts") {
        return reader.TabTexts(budget);
    }
    return kReadWrong;
}
