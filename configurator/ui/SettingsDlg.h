#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class CConfig;
class CPropertyGrid;
class CUserInterface;

// "Настройки": the channel that device jobs use and its parameters, edited directly in the ini
// store. Every change is saved at once (a file that cannot be written is reported); there is no
// cancel, only "Выход".
//
// Rows: category 1000 "Общие настройки" with the channel (1); category 2000 "Параметры
// соединения" with the rows of the chosen channel: adapter port and speed (2, 3); modem port,
// speed and init string (6, 7, 8); TCP/IP address and port (9, 10); none for USB and the
// station server.
class CSettingsDlg : public QDialog {
public:
    using DeviceLister = std::function<std::vector<std::string>()>;

    // The store and the user interface must outlive the dialog. `listDevices` gives the serial
    // devices that exist (ListSerialDevices when empty). Opening writes [Main] Channel when it
    // is missing or unknown.
    CSettingsDlg(CConfig& config, CUserInterface& ui, QWidget* parent = nullptr,
                 DeviceLister listDevices = {});

    // The rows under "Параметры соединения" become those of the chosen channel. A port that is
    // missing becomes "COM1" and a speed that is not in the list "9600" in the store (the file
    // gets them with the next save); any other stored port is offered and kept.
    void RebuildChannelProperties();

    CPropertyGrid* GetGrid() const { return grid_; }

private:
    void OnValueChanged(qint32 id, const QString& value);
    void Save();
    // A missing port of a serial section becomes "COM1", an unknown speed "9600" (in the store).
    void MakeValid(const char* section);

    CConfig& config_;
    CUserInterface& ui_;
    DeviceLister listDevices_;
    CPropertyGrid* grid_;
};
