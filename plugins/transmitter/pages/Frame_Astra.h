#pragma once

#include <QPoint>
#include <string>

#include "plugin_framework/DeviceView.h"

class CEditableList;

// The page "Конфигурация Астра" of "SPI.Irvak.L3.02": the table (list 1013) that maps the 192
// physical addresses of the radio system "Астра" onto a sensor number, a partition and a radio
// receiver ("РПУ"), kept in parameter 5889 as 192 ","-separated items (sensor number in bits 0 to
// 15, partition in bits 16 to 23, receiver in bits 24 to 31; bit 15 set: an empty row). Every
// edit stores the whole table; the row menu sets the partition or the receiver of the selected
// rows at once.
class CFrame_Astra : public CDeviceView {
public:
    CFrame_Astra(std::string caption, std::string helpText);

    CEditableList* GetList() const { return list_; }

protected:
    QWidget* CreateWindow(QWidget* parent) override;
    void Load() override;

private:
    void OnInitDialog(QWidget* page);
    void OnEditEnded(int endingKey);
    void OnRowRightClicked(int row, const QPoint& globalPos);
    // Asks for a number with the value dialog and puts it into `column` of the selected rows.
    void SetSelectedRows(int column, const QString& title);
    void Save();

    CEditableList* list_ = nullptr;
};
