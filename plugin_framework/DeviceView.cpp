#include "plugin_framework/DeviceView.h"

#include "plugin_framework/Device.h"
#include "plugin_framework/GuiThread.h"

CDeviceView::CDeviceView(std::string caption, std::string helpText)
    : caption_(std::move(caption)), helpText_(std::move(helpText)) {}

CDeviceView::~CDeviceView() {
    // A window still alive here (a page never shown in a frame) goes with its page; only the GUI
    // thread may destroy it.
    if (window_ != nullptr && IsGuiThread()) {
        delete window_.data();
    }
}

QWidget* CDeviceView::Create(QWidget* parent) {
    if (window_ == nullptr) {
        window_ = CreateWindow(parent);
    }
    return window_.data();
}

void CDeviceView::Reload() {
    if (window_ == nullptr || device_ == nullptr) {
        return;
    }
    struct LoadingScope {
        explicit LoadingScope(bool& flag) : flag_(flag) { flag_ = true; }
        ~LoadingScope() { flag_ = false; }
        bool& flag_;
    } scope(loading_);
    Load();
}

bool CDeviceView::WriteParameterText(int32_t id, std::string_view text) {
    return CanWriteBack() && device_->SetParameterText(id, text, true);
}

bool CDeviceView::WriteParameterInt(int32_t id, int64_t value) {
    return CanWriteBack() && device_->SetParameterInt(id, value, true);
}
