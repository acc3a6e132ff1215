#pragma once

#include "panel/pages/PanelPage.h"
#include "widgets/EditableList.h"

namespace panel::rirovid {

// The pages of the radio-system converter "EXT.RIROVID".

// "Общие параметры": the partitions the converter takes, one check box per partition number
// it can take; a number that another partition or module of the same transmitter uses shows
// "Занят" and has no box.
class CFrame_Common : public CPanelPage {
public:
    CFrame_Common();

    CEditableList* GetList() const { return list_; }

protected:
    QWidget* CreateWindow(QWidget* parent) override;
    void Load() override;

private:
    void OnCheckChanged(int row, int column);

    CEditableList* list_ = nullptr;
};

// "Выходы управления": which of the five outputs may be switched remotely.
class CFrame_Control : public CPanelPage {
public:
    CFrame_Control();

    CEditableList* GetList() const { return list_; }

protected:
    QWidget* CreateWindow(QWidget* parent) override;
    void Load() override;

private:
    void OnCellChanged(int row, int column, int endingKey);

    CEditableList* list_ = nullptr;
};

}  // namespace panel::rirovid
