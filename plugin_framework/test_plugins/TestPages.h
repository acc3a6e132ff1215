#pragma once

#include <cstdint>
#include <string>

#include "plugin_framework/DeviceView.h"

class CDeviceViewHelper;
class QLineEdit;

// A test page with one edit control (object name "edit") bound to one parameter: Load shows the
// value, every edit stores the text with notification.
class CTestEditPage : public CDeviceView {
public:
    CTestEditPage(std::string caption, int32_t parameterId);

    int32_t GetParameterId() const { return parameterId_; }
    QLineEdit* GetEdit() const { return edit_; }

protected:
    QWidget* CreateWindow(QWidget* parent) override;
    void Load() override;

private:
    int32_t parameterId_;
    QLineEdit* edit_ = nullptr;
};

// The two pages of each test type (README.md), registered by PluginLoad.
void AddTestTransmitterPages(CDeviceViewHelper& pages);
void AddTestPartitionPages(CDeviceViewHelper& pages);
void AddTestPanelPages(CDeviceViewHelper& pages);
void AddTestModulePages(CDeviceViewHelper& pages);
void AddTestFlaggedModulePages(CDeviceViewHelper& pages);
void AddTestBusPages(CDeviceViewHelper& pages);
