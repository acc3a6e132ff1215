#pragma once

#include "ui/JobProgressDlg.h"

class QLineEdit;
class QProgressBar;

// "Запись ПО": the progress of a firmware upload: the file, the block being sent of the total
// with an estimate of the time left, a progress bar and the job's last line (a failure stays
// shown). When the job has ended the button reads "Выход", and an upload that neither failed
// nor was stopped warns that the device now takes a minute to start.
class CPocessSoftLoadDlg : public CJobProgressDlg {
public:
    static constexpr const char* kDoneCaption = "Загрузка завершена";
    static constexpr const char* kDoneText =
        "ВНИМАНИЕ!\r\nИдет инициализация прибора.\r\nПодождите 60 секунд.";

    CPocessSoftLoadDlg(CJobProgress& progress, const QString& fileName, QWidget* parent = nullptr);

protected:
    void OnTick() override;

private:
    // The estimate of the seconds left, from the ticks (tenths of a second) that the blocks
    // since the first block seen above 0 took.
    void UpdateEstimate(int current, int total);

    int ticks_ = 0;
    int startBlock_ = -1;
    int startTick_ = 0;
    int lastBlock_ = 0;
    int secondsLeft_ = 0;
    bool errorShown_ = false;
    QLineEdit* file_;
    QLineEdit* blocks_;
    QProgressBar* bar_;
    QLineEdit* message_;
};
