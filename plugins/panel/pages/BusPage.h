#pragma once

#include <QPoint>

#include "panel/pages/PanelPage.h"
#include "widgets/EditableList.h"

class CDevice;
class CDevice_BUS_Control;

namespace panel::bus {

// "Общие параметры" of the control-group bus: the remotely switched outputs of the panels and
// modules of the same transmitter, as the program reports them, with the index each has in the
// group. A right click on an output sets ("Задать индекс") or clears ("Очистить") its index.
class CFrame_Common : public CPanelPage {
public:
    CFrame_Common();

    CEditableList* GetList() const { return list_; }

protected:
    QWidget* CreateWindow(QWidget* parent) override;
    void Load() override;

private:
    // The output a command of the row's menu acts on.
    struct OutputRow {
        const CDevice* device;
        int row;
        qint64 data;  // owner address * 65536 + output number
    };

    CDevice_BUS_Control* Bus() const;
    void OnRowRightClicked(int row, const QPoint& globalPos);
    void ChooseIndex(const OutputRow& output);
    bool StillShows(const OutputRow& output) const;
    void StoreIndex(const OutputRow& output, int index);

    CEditableList* list_ = nullptr;
};

}  // namespace panel::bus
