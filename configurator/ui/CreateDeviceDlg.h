#pragma once

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// "Новое устройство": the type and numbers of a new device object. One dialog serves four flows
// of the tree's context menu; the mode (the kind being created) decides which fields are shown
// and checked. The caller sets the fields before the dialog runs and reads them after OK.
class CCreateDeviceDlg : public QDialog {
public:
    enum Mode { kModeTransmitter = 0, kModePartition = 1, kModeModule = 2, kModePanel = 3 };

    struct Fields {
        std::vector<std::string> typeIds;  // parallel to the display names
        std::vector<std::string> names;
        std::string chosenTypeId;  // set on OK
        // Transmitter: DeviceID; partition: partition number; panels: first address.
        int32_t number = 0;
        int32_t address = 0;  // partition mode: the address of the partition's panel
        bool master = false;
        int count = 1;
        int maxCount = 0;  // 0 offers no count
        int mode = -1;
    };

    CCreateDeviceDlg(Fields fields, QWidget* parent);

    const Fields& GetFields() const { return fields_; }

    void accept() override;

private:
    // The check of OK; false (after its message) leaves the dialog open.
    bool Check();

    Fields fields_;
    QComboBox* type_;
    QLabel* numberLabel_;
    QLineEdit* number_;
    QLabel* addressLabel_;
    QLineEdit* address_;
    QCheckBox* master_;
    QLabel* countLabel_;
    QComboBox* count_;
};
