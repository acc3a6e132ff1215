#pragma once

#include <QDialog>
#include <QStringList>

class QTreeWidget;

// The templates a device object can load: one row per offered name; OK with a selected row
// chooses it.
class CLoadTemplateDlg : public QDialog {
public:
    CLoadTemplateDlg(const QString& title, const QStringList& names, QWidget* parent);

    // The chosen row after OK; -1 before.
    int GetChosen() const { return chosen_; }

    void accept() override;

private:
    QTreeWidget* list_;
    int chosen_ = -1;
};
