#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

// "Загрузка ПО": the firmware file to upload and whether to upload continuously.
class CLoadSoftDlg : public QDialog {
public:
    CLoadSoftDlg(const QString& file, bool continuous, QWidget* parent);

    const QString& GetFile() const { return file_; }
    bool GetContinuous() const { return continuous_; }

    void accept() override;

private:
    void Browse();

    QLineEdit* fileEdit_;
    QCheckBox* continuousBox_;
    QString file_;
    bool continuous_;
};
