#pragma once

#include <QDialog>

class QLineEdit;

// "Управление": the number of the control output a command acts on.
class CActivateControlDlg : public QDialog {
public:
    CActivateControlDlg(const QString& output, QWidget* parent);

    // The text of the output number after OK; a number beyond 32 bits is refused with a message.
    const QString& GetOutput() const { return output_; }

    void accept() override;

private:
    QLineEdit* edit_;
    QString output_;
};
