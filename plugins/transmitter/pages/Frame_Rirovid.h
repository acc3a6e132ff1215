#pragma once

#include <QStringList>
#include <cstdint>
#include <string>

#include "plugin_framework/DeviceView.h"
#include "transmitter/pages/PageLayouts.h"

class CEditableList;

// The page "Конфигурация Стрелец": the transmitter partition (0 to 255) that each partition of
// the radio system "Стрелец" is relayed as. The local table (16 radio expanders "РР0" to "РР15"
// by 16 partitions) is parameter 5633, the global table (one row of 16 partitions) parameter
// 5634; both are ","-lists in which -1 is an empty cell. Every edit stores the whole table it
// was made in. Shown by "SPI.Irvak.L3.02" and "EXT.VR.01", whose lists differ in their control
// numbers only.
class CFrame_Rirovid : public CDeviceView {
public:
    CFrame_Rirovid(std::string caption, std::string helpText, RirovidLayout layout);

    CEditableList* GetLocalList() const { return local_; }
    CEditableList* GetGlobalList() const { return global_; }

protected:
    QWidget* CreateWindow(QWidget* parent) override;
    void Load() override;

private:
    void OnInitDialog(QWidget* page);
    CEditableList* MakeTable(QWidget* page, int control, const QString& corner,
                             const QStringList& rows, int32_t parameter);
    void LoadTable(CEditableList& list, int32_t parameter);
    void SaveTable(CEditableList& list, int32_t parameter);

    RirovidLayout layout_;
    CEditableList* local_ = nullptr;
    CEditableList* global_ = nullptr;
};
