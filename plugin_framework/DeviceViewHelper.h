#pragma once

#include <QPointer>
#include <atomic>
#include <memory>
#include <vector>

#include "plugin_framework/DeviceView.h"
#include "plugin_framework/TabFrameHolder.h"

class CDevice;
class QWidget;

// The page host of a plug-in: its pages in tab order and the one window that shows them as tabs.
// All objects of the plug-in share it; one object at a time is attached and shown.
// Everything but IsAttached runs on the GUI thread (CPluginModule carries requests there).
class CDeviceViewHelper {
public:
    CDeviceViewHelper();
    CDeviceViewHelper(const CDeviceViewHelper&) = delete;
    CDeviceViewHelper& operator=(const CDeviceViewHelper&) = delete;
    ~CDeviceViewHelper();

    // Registers a page (PluginLoad); no window is created yet.
    void AddPage(std::unique_ptr<CDeviceView> page);
    size_t GetPageCount() const { return pages_.size(); }
    CDeviceView* GetPage(size_t index) const;

    // Request 9: creates the window under `parent` the first time (hidden; the program shows it)
    // with a tab for every page whose window could be created, and returns it; later calls
    // return the same window whatever the parent.
    QWidget* CreateHostWindow(QWidget* parent);
    CTabFrameHolder* GetFrame() const { return frame_.data(); }

    // Request 10 (and null on deleting the attached object): every page shows the device. The
    // page host keeps the object alive while it is attached.
    void AttachDevice(std::shared_ptr<CDevice> device);
    // After an answer was taken into the attached object: every page reloads.
    void ReloadPages();
    CDevice* GetAttachedDevice() const { return attached_.get(); }
    // Whether this object is the attached one; safe on any thread.
    bool IsAttached(const CDevice* device) const {
        return device != nullptr && attachedAddress_.load() == device;
    }

private:
    void DestroyWindow();

    std::vector<std::unique_ptr<CDeviceView>> pages_;
    QPointer<CTabFrameHolder> frame_;
    std::shared_ptr<CDevice> attached_;
    std::atomic<const CDevice*> attachedAddress_{nullptr};
};
