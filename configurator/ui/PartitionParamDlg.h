/*
 * The partition name dialog: GetName returns the edited name after OK and the given name
 * otherwise.
 */
#pragma once

#include <QDialog>

class QLineEdit;

// "Параметры" of a partition: its name.
class CPartitionParamDlg : public QDialog {
public:
    CPartitionParamDlg(const QString& name, QWidget* parent);

    const QString& GetName() const { return name_; }

    void accept() override;

private:
    QLineEdit* edit_;
    QString name_;
};
