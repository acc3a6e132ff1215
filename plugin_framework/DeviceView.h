#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <string>
#include <string_view>

class CDevice;
class CDeviceViewHelper;

// One property page of a plug-in: a tab of the page host that shows and edits the parameters of
// the attached device object. A page class derives from it and implements CreateWindow and Load.
//
// Contract of every page:
//  - CreateWindow builds the page's widget under the given parent (called once);
//  - Load fills the controls from GetDevice(); it is called with IsLoading() true and never
//    without a window or a device;
//  - every change handler writes back through WriteParameterText / WriteParameterInt, which do
//    nothing while no device is attached or the page is loading, so that filling the controls
//    reports no edit; an accepted edit reaches the program through host callback code 1.
// All of it runs on the GUI thread.
class CDeviceView {
public:
    // `caption` is the tab text and the key of the tab's information text in the program.
    explicit CDeviceView(std::string caption, std::string helpText = {});
    CDeviceView(const CDeviceView&) = delete;
    CDeviceView& operator=(const CDeviceView&) = delete;
    virtual ~CDeviceView();

    // The page's window: created under `parent` the first time, the same one afterwards. Null
    // when it cannot be created.
    QWidget* Create(QWidget* parent);
    // Fills the controls from the attached device; nothing without a window or a device.
    void Reload();

    const std::string& GetCaption() const { return caption_; }
    const std::string& GetHelpText() const { return helpText_; }
    CDevice* GetDevice() const { return device_; }
    bool IsLoading() const { return loading_; }
    QWidget* GetWindow() const { return window_.data(); }
    CDeviceViewHelper* GetHost() const { return host_; }

protected:
    virtual QWidget* CreateWindow(QWidget* parent) = 0;
    virtual void Load() = 0;

    // True when an edit is to be written back: a device is attached and the page is not loading.
    bool CanWriteBack() const { return device_ != nullptr && !loading_; }
    // Store an edit with notification; false (nothing done) when CanWriteBack is false or the
    // parameter is missing.
    bool WriteParameterText(int32_t id, std::string_view text);
    bool WriteParameterInt(int32_t id, int64_t value);

private:
    friend class CDeviceViewHelper;

    std::string caption_;
    std::string helpText_;
    CDevice* device_ = nullptr;
    bool loading_ = false;
    CDeviceViewHelper* host_ = nullptr;
    QPointer<QWidget> window_;
};
