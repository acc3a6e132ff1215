#pragma once

#include <string>

#include "plugin_framework/DeviceView.h"

class QLineEdit;

// The page "Временные параметры соединения" of "SPI.PV.01": the hold time (edit 1011, parameter
// 4102) and the set-up period (edit 1012, parameter 4103) of the connection the transmitter
// keeps. Every edit stores its number at once (no number: 0), reporting the timing block 57.
class CFrame_ConnectionTimes : public CDeviceView {
public:
    CFrame_ConnectionTimes(std::string caption, std::string helpText);

protected:
    QWidget* CreateWindow(QWidget* parent) override;
    void Load() override;

private:
    void OnInitDialog(QWidget* page);

    QLineEdit* holdTime_ = nullptr;
    QLineEdit* setUpPeriod_ = nullptr;
};
