#pragma once

#include <QDialog>
#include <vector>

class QComboBox;

namespace panel::bus {

// "Индекс выхода управления": picks an output's index in the control group, "Не задан" (0) or
// one of the selectable indexes.
class CIndexDlg : public QDialog {
public:
    // `current` is preselected when it is selectable, "Не задан" otherwise.
    CIndexDlg(QWidget* parent, int current, const std::vector<int>& selectable);

    // The chosen index, 0 for "Не задан".
    int GetIndex() const;

private:
    QComboBox* combo_;
};

}  // namespace panel::bus
