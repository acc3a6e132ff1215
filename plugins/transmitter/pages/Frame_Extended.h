#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin_framework/DeviceView.h"

class QLineEdit;

// The page "Дополнительно": the PIN codes of the two SIM cards (edits 1009 and 1010, at most four
// characters, shown as dots), and hidden beside them the balance thresholds and USSD requests of
// both cards (edits 1005 to 1008). Every edit is stored at once with notification, so the program
// marks the SIM block for writing.
class CFrame_Extended : public CDeviceView {
public:
    CFrame_Extended(std::string caption, std::string helpText);

protected:
    QWidget* CreateWindow(QWidget* parent) override;
    void Load() override;

private:
    // One edit of the page: its parameter and whether it holds a number.
    struct Field {
        int32_t parameter;
        bool number;
        QLineEdit* edit;
    };

    void OnInitDialog(QWidget* page);
    QLineEdit* MakeEdit(QWidget* parent, int control, int32_t parameter, bool number);

    std::vector<Field> fields_;
};
