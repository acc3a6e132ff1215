#pragma once

#include <QDialog>
#include <vector>

class QComboBox;

namespace panel::pkp {

// Picks the first loop number of a control panel from the starts of the free windows; the
// entries show the numbers as the user counts them (start + 1).
class CSelectNumberDlg : public QDialog {
public:
    CSelectNumberDlg(QWidget* parent, const std::vector<int>& starts, int current, int comboId,
                     bool wide);

    // The chosen start, after "OK".
    int GetStart() const { return start_; }

    void accept() override;

private:
    QComboBox* combo_;
    std::vector<int> starts_;
    int start_;
};

}  // namespace panel::pkp
