#include "plugin_framework/DeviceViewHelper.h"

#include <QTabWidget>

#include "plugin_framework/Device.h"
#include "plugin_framework/GuiThread.h"

CDeviceViewHelper::CDeviceViewHelper() = default;

CDeviceViewHelper::~CDeviceViewHelper() {
    DestroyWindow();
}

void CDeviceViewHelper::DestroyWindow() {
    // The window and the pages' windows run code of this library: they must be gone before the
    // library is unloaded, and only the GUI thread may destroy them.
    if (frame_ == nullptr || !HasGuiApplication()) {
        return;
    }
    RunOnGuiThread([this] {
        delete frame_.data();
        for (auto& page : pages_) {
            delete page->window_.data();
        }
    });
}

void CDeviceViewHelper::AddPage(std::unique_ptr<CDeviceView> page) {
    if (page == nullptr) {
        return;
    }
    page->host_ = this;
    page->device_ = attached_.get();
    pages_.push_back(std::move(page));
}

CDeviceView* CDeviceViewHelper::GetPage(size_t index) const {
    return index < pages_.size() ? pages_[index].get() : nullptr;
}

QWidget* CDeviceViewHelper::CreateHostWindow(QWidget* parent) {
    if (frame_ != nullptr) {
        return frame_.data();
    }
    frame_ = new CTabFrameHolder(parent);
    for (auto& page : pages_) {
        QWidget* window = nullptr;
        try {
            window = page->Create(frame_->GetTabs());
        } catch (...) {
            window = nullptr;  // a page that cannot be created gets no tab
        }
        if (window != nullptr) {
            frame_->AddTab(window, page->GetCaption());
        }
    }
    if (attached_ != nullptr) {
        frame_->SetDevice(attached_.get(), false);
        ReloadPages();
    }
    return frame_.data();
}

void CDeviceViewHelper::AttachDevice(std::shared_ptr<CDevice> device) {
    attached_ = std::move(device);
    attachedAddress_.store(attached_.get());
    if (frame_ != nullptr) {
        frame_->SetDevice(attached_.get());
    } else if (attached_ != nullptr) {
        attached_->ShowTabHelp({});  // no window yet, so no tab is selected
    }
    for (auto& page : pages_) {
        page->device_ = attached_.get();
        page->Reload();
    }
}

void CDeviceViewHelper::ReloadPages() {
    for (auto& page : pages_) {
        page->Reload();
    }
}
