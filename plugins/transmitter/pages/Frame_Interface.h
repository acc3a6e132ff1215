#pragma once

#include <string>

#include "transmitter/pages/PageLayouts.h"
#include "transmitter/pages/PropertyRowPage.h"

// The page "Интерфейс": one property grid (control 1003) with the serial interface to a local
// device or an outside radio system. In "SPI.Irvak.L3.02" choosing the radio-system protocol
// presets the line settings that system uses (SetPresetValue, unreported).
class CFrame_Interface : public CPropertyRowPage {
public:
    CFrame_Interface(std::string caption, std::string helpText, InterfaceLayout layout);

protected:
    QWidget* CreateWindow(QWidget* parent) override;
    void Load() override;

private:
    void OnInitDialog(QWidget* page);

    InterfaceLayout layout_;
};
