#include "plugin_framework/PluginModule.h"

#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>

#include "plugin_framework/DeviceViewHelper.h"
#include "plugin_framework/GuiThread.h"

namespace {

// A 32-bit input value, read only when the input holds one.
bool ReadInputInt(const PluginRequest& request, int32_t& value) {
    if (request.input == nullptr || request.inputSize < sizeof value) {
        return false;
    }
    std::memcpy(&value, request.input, sizeof value);
    return true;
}

// A text input, read up to its first zero byte but never past its stated size.
std::string_view ReadInputText(const PluginRequest& request) {
    if (request.input == nullptr) {
        return {};
    }
    const char* text = static_cast<const char*>(request.input);
    return std::string_view(text, strnlen(text, request.inputSize));
}

// A text answer goes out whole with its terminating zero, or not at all: when it does not fit,
// the request fails and the output length tells the size that is needed, so that the caller can
// ask again with a buffer that large.
bool WriteOutputText(PluginRequest& request, std::string_view text) {
    if (text.size() >= std::numeric_limits<uint32_t>::max()) {
        return false;
    }
    const uint32_t needed = static_cast<uint32_t>(text.size()) + 1;
    request.outputLength = needed;
    if (request.output == nullptr || request.outputSize == 0) {
        return false;
    }
    char* output = static_cast<char*>(request.output);
    if (needed > request.outputSize) {
        output[0] = '\0';
        return false;
    }
    std::memcpy(output, text.data(), text.size());
    output[text.size()] = '\0';
    return true;
}

// The caller's output buffer as a block; false for a buffer that is announced but missing.
bool GetOutputBlock(const PluginRequest& request, std::span<uint8_t>& block) {
    if (request.output == nullptr && request.outputSize != 0) {
        return false;
    }
    block = std::span<uint8_t>(static_cast<uint8_t*>(request.output), request.outputSize);
    return true;
}

}  // namespace

CPluginModule::CPluginModule(const PluginIdentity& identity,
                             std::unique_ptr<CDevice::Allocator> allocator, PageFactory addPages)
    : identity_(identity),
      addPages_(addPages),
      allocator_(std::move(allocator)),
      pages_(std::make_unique<CDeviceViewHelper>()) {}

CPluginModule::~CPluginModule() = default;

void CPluginModule::GetPluginInfo(PluginInfo* info, int32_t* status) noexcept {
    if (info == nullptr) {
        return;
    }
    if (info->size != sizeof(PluginInfo)) {
        if (status != nullptr) {
            *status = kPluginStatusBadObject;
        }
        return;
    }
    info->className = IRVAK_PLUGIN_CLASS_NAME;
    info->typeId = identity_.typeId;
    info->displayName = identity_.displayName;
    info->version = IRVAK_PLUGIN_VERSION_TEXT;
    info->typeCode = identity_.typeCode;
}

void CPluginModule::Load() noexcept {
    if (addPages_ == nullptr) {
        return;
    }
    try {
        addPages_(*pages_);
    } catch (...) {
        // The pages registered so far stay; the plug-in works without the others.
    }
}

void CPluginModule::Unload() noexcept {
    // Pages, objects and the page host live until the library is unloaded.
}

int32_t CPluginModule::CreateObject() noexcept {
    return allocator_->Create();
}

int32_t CPluginModule::DeleteObject(int32_t index) noexcept {
    try {
        std::shared_ptr<CDevice> device = allocator_->GetDevice(index);
        if (device == nullptr) {
            return 0;
        }
        DetachIfAttached(device.get());
        return allocator_->Delete(index) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

void CPluginModule::DetachIfAttached(const CDevice* device) {
    if (!pages_->IsAttached(device)) {
        return;
    }
    RunOnGuiThread([this, device] {
        if (pages_->IsAttached(device)) {
            pages_->AttachDevice(nullptr);
        }
    });
}

int32_t CPluginModule::HandleRequest(int32_t index, int32_t code, PluginRequest* request,
                                     int32_t* status) noexcept {
    auto setStatus = [status](int32_t value) {
        if (status != nullptr) {
            *status = value;
        }
    };
    try {
        std::shared_ptr<CDevice> device = allocator_->GetDevice(index);
        if (device == nullptr || (request != nullptr && request->size != sizeof(PluginRequest))) {
            setStatus(kPluginStatusBadObject);
            return 0;
        }
        setStatus(kPluginStatusOk);
        bool done = false;
        bool noMemory = false;
        try {
            done = RunRequest(device, code, request);
        } catch (const std::bad_alloc&) {
            noMemory = true;
        } catch (...) {
            done = false;
        }
        if (!done) {
            // Lack of memory is told apart from a refusal: the program gives up what it makes.
            if (request != nullptr) {
                request->lastError = noMemory ? IRVAK_PLUGIN_ERROR_NO_MEMORY
                                              : static_cast<uint32_t>(device->GetLastError());
            }
            setStatus(kPluginStatusFailed);
        }
        return static_cast<int32_t>(device.use_count() - 1);
    } catch (...) {
        setStatus(kPluginStatusFailed);
        return 0;
    }
}

bool CPluginModule::RunRequest(const std::shared_ptr<CDevice>& device, int32_t code,
                               PluginRequest* request) {
    // The requests that need no record.
    switch (code) {
        case kPluginRequest6:
            return device->OnRequest6();
        case kPluginRequest7:
            return device->OnRequest7();
        case kPluginRequestAttachPages:
            RunOnGuiThread([this, &device] { pages_->AttachDevice(device); });
            return true;
        default:
            break;
    }
    if (request == nullptr) {
        return false;
    }
    PluginRequest& r = *request;
    r.outputLength = 0;
    std::string text;
    int32_t value = 0;
    switch (code) {
        case kPluginRequestExportConfig:
            return device->ExportConfig(ReadInputText(r), text) && WriteOutputText(r, text);
        case kPluginRequestImportConfig:
            device->ImportConfig(ReadInputText(r));
            return true;
        case kPluginRequestExportParameters:
            return ReadInputInt(r, value) && device->ExportParameters(value, text) &&
                   WriteOutputText(r, text);
        case kPluginRequestImportParameters:
            device->ImportParameters(ReadInputText(r));
            return true;
        case kPluginRequestBuildCommand: {
            std::span<uint8_t> block;
            uint32_t length = 0;
            if (!ReadInputInt(r, value) || !GetOutputBlock(r, block) ||
                !device->BuildCommand(value, block, length) || length > r.outputSize) {
                return false;
            }
            r.outputLength = length;
            return true;
        }
        case kPluginRequestAcceptAnswer:
            return AcceptAnswer(device, r);
        case kPluginRequestQuery: {
            if (r.input == nullptr || r.inputSize != sizeof(PluginQuery)) {
                return false;
            }
            // The query record is the caller's and carries the answer's length back.
            auto* query = static_cast<PluginQuery*>(const_cast<void*>(r.input));
            return device->Query(*query);
        }
        case kPluginRequestCreatePages:
            return CreatePages(r);
        case kPluginRequestSetHostCallback: {
            if (r.input == nullptr || r.inputSize < sizeof(void*)) {
                return false;
            }
            // The callback is taken only when the input holds all of it; a shorter input sets
            // the user value alone and leaves the callback as it was.
            PluginHostCallbackSetup setup{};
            if (r.inputSize >= sizeof setup) {
                std::memcpy(&setup, r.input, sizeof setup);
                device->SetHostCallback(setup.userValue, setup.callback);
            } else {
                std::memcpy(&setup.userValue, r.input, sizeof setup.userValue);
                device->SetHostUserValue(setup.userValue);
            }
            return true;
        }
        case kPluginRequestListCommands:
            return ReadInputInt(r, value) &&
                   WriteOutputText(r, device->ListCommandCodes(static_cast<uint32_t>(value)));
        case kPluginRequestListNames:
            return WriteOutputText(r, device->ListNames());
        default:
            return false;
    }
}

bool CPluginModule::AcceptAnswer(const std::shared_ptr<CDevice>& device, PluginRequest& request) {
    int32_t code = 0;
    std::span<uint8_t> block;
    uint32_t length = 0;
    if (!ReadInputInt(request, code) || !GetOutputBlock(request, block) ||
        !device->AcceptAnswer(code, block, length)) {
        return false;
    }
    request.outputLength = length;
    if (pages_->IsAttached(device.get())) {
        // The user sees the values just read; the pages are the GUI thread's.
        RunOnGuiThread([this, &device] {
            if (pages_->IsAttached(device.get())) {
                pages_->ReloadPages();
            }
        });
    }
    return true;
}

bool CPluginModule::CreatePages(PluginRequest& request) {
    if (request.input == nullptr || request.inputSize != sizeof(QWidget*) ||
        request.output == nullptr || request.outputSize != sizeof(QWidget*)) {
        return false;
    }
    QWidget* parent = nullptr;
    std::memcpy(&parent, request.input, sizeof parent);
    QWidget* window = nullptr;
    RunOnGuiThread([this, parent, &window] { window = pages_->CreateHostWindow(parent); });
    std::memcpy(request.output, &window, sizeof window);
    request.outputLength = sizeof window;
    return window != nullptr;
}
