/*
 * Edits the connection settings in a property grid bound directly to the configuration. A list row
 * chooses the channel, and the rows below it show only that channel's parameters; they are rebuilt
 * whenever the channel changes. Every edit is written to the configuration and saved at once
 * through SaveSettingsOrReport. Port lists come from the device lister, by default the serial
 * devices under /dev.
 */
#include "ui/SettingsDlg.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Config.h"
#include "devices/DeviceHelper.h"
#include "devices/SettingsSaving.h"
#include "link/ConnectorDevice.h"
#include "ui/ConnectionSettings.h"
#include "ui/SerialPorts.h"
#include "widgets/PropertyGrid.h"

namespace {

// Grid ids share one space: the categories are 1000 and 2000, the channel row is 1 and the
// parameter rows are 2 to 10, so none collide.
constexpr qint32 kGeneralCategory = 1000;
constexpr qint32 kChannelRow = 1;
constexpr qint32 kParametersCategory = 2000;

enum class RowKind { kPort, kSpeed, kText };

// The parameter rows, with the section and key each edits.
struct ParameterRow {
    qint32 id;
    const char* section;
    const char* key;
    const char* caption;
    RowKind kind;
};

// Port and speed appear twice because the adapter and the modem keep their own values in separate
// sections.
constexpr ParameterRow kRows[] = {
    {2, CConnectorDevice::kPortSection, settings::kPortKey, "Порт", RowKind::kPort},
    {3, CConnectorDevice::kPortSection, settings::kSpeedKey, "Скорость", RowKind::kSpeed},
    {4, CConnectorDevice::kLanSection, settings::kHostKey, nullptr, RowKind::kText},
    {5, CConnectorDevice::kLanSection, settings::kPortKey, nullptr, RowKind::kText},
    {6, CConnectorDevice::kModemSection, settings::kPortKey, "Порт", RowKind::kPort},
    {7, CConnectorDevice::kModemSection, settings::kSpeedKey, "Скорость", RowKind::kSpeed},
    {8, CConnectorDevice::kModemSection, settings::kInitKey, "Строка инициализации",
     RowKind::kText},
    {9, CConnectorDevice::kNetSection, settings::kHostKey, "Адрес", RowKind::kText},
    {10, CConnectorDevice::kNetSection, settings::kPortKey, "Порт", RowKind::kText},
};

const ParameterRow* FindRow(qint32 id) {
    for (const ParameterRow& row : kRows) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

// The rows each channel shows, by channel index (adapter, server, modem, USB, TCP/IP).
const std::vector<qint32> kChannelRows[] = {{2, 3}, {}, {6, 7, 8}, {}, {9, 10}};

}  // namespace

CSettingsDlg::CSettingsDlg(CConfig& config, CUserInterface& ui, QWidget* parent,
                           DeviceLister listDevices)
    : QDialog(parent),
      config_(config),
      ui_(ui),
      listDevices_(listDevices ? std::move(listDevices)
                               : DeviceLister([] { return ListSerialDevices(); })),
      grid_(new CPropertyGrid(this)) {
    setObjectName("CSettingsDlg");
    setWindowTitle("Настройки");
    grid_->setObjectName("id1005");
    grid_->SetTableName("Настройки");
    grid_->SetCaptionWidth(200);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("Выход", QDialogButtonBox::AcceptRole)->setObjectName("exitButton");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addWidget(buttons);
    resize(480, 320);

    // A stored channel name that matches no known section gives a negative index; the default
    // channel is then written back, so the configuration and the grid agree.
    int channel = settings::FindChannelSection(
        config_.GetString(CDeviceHelper::kMainSection, settings::kChannelKey, ""));
    if (channel < 0) {
        channel = settings::kDefaultChannel;
        config_.SetValue(CDeviceHelper::kMainSection, settings::kChannelKey,
                         settings::kChannels[channel].section);
    }
    // Saving here writes the channel choice before any edit is made.
    Save();
    grid_->AddCategory(kGeneralCategory, "Общие настройки");
    grid_->AddListRow(kChannelRow, "Используемый канал", settings::GetChannelTexts(), channel);
    grid_->AddCategory(kParametersCategory, "Параметры соединения");
    RebuildChannelProperties();
    connect(grid_, &CPropertyGrid::ValueChanged, this, &CSettingsDlg::OnValueChanged);
}

// Fills in the port when it is empty and resets the speed when it is not one of the offered
// speeds, so the speed row always opens on an offered entry.
void CSettingsDlg::MakeValid(const char* section) {
    if (config_.GetString(section, settings::kPortKey, "").empty()) {
        config_.SetValue(section, settings::kPortKey, settings::kDefaultPort);
    }
    const QString speed =
        QString::fromStdString(config_.GetString(section, settings::kSpeedKey, ""));
    if (!settings::GetSpeeds().contains(speed)) {
        config_.SetValue(section, settings::kSpeedKey, settings::kDefaultSpeed);
    }
}

void CSettingsDlg::RebuildChannelProperties() {
    // Both serial sections are checked on every rebuild, whichever channel is chosen.
    for (const char* section : {CConnectorDevice::kPortSection, CConnectorDevice::kModemSection}) {
        MakeValid(section);
    }
    grid_->LockUpdates();
    grid_->CollapseCategory(kParametersCategory);
    for (const ParameterRow& row : kRows) {
        grid_->DeleteRow(row.id);
    }
    // The channel is read back from the grid. An index outside kChannelRows, such as -1, shows no
    // parameter rows; so do the server and USB channels.
    const int channel = grid_->GetChoiceIndex(kChannelRow);
    const std::vector<qint32> none;
    const std::vector<qint32>& ids =
        channel >= 0 && channel < static_cast<int>(std::size(kChannelRows)) ? kChannelRows[channel]
                                                                            : none;
    for (qint32 id : ids) {
        // FindRow finds every id listed in kChannelRows, so the result is never null here.
        const ParameterRow& row = *FindRow(id);
        const QString value = QString::fromStdString(config_.GetString(row.section, row.key, ""));
        if (row.kind == RowKind::kText) {
            grid_->AddEditRow(row.id, row.caption, value);
            continue;
        }
        const QStringList choices = row.kind == RowKind::kPort
                                        ? settings::MakePortChoices(listDevices_(), value)
                                        : settings::GetSpeeds();
        // A value missing from the choices gives index -1.
        grid_->AddListRow(row.id, row.caption, choices, static_cast<int>(choices.indexOf(value)));
    }
    grid_->UnlockUpdates();
}

void CSettingsDlg::OnValueChanged(qint32 id, const QString& value) {
    // A longer value is stored cut to its first 255 UTF-16 units.
    const std::string text = value.left(255).toStdString();
    if (id == kChannelRow) {
        std::string section;
        // A channel text that maps to no section leaves the stored channel unchanged, but the rows
        // are still rebuilt from the grid's choice.
        if (settings::ChannelTextToSection(text, section) >= 0) {
            config_.SetValue(CDeviceHelper::kMainSection, settings::kChannelKey, section);
        }
        RebuildChannelProperties();
    } else if (const ParameterRow* row = FindRow(id)) {
        config_.SetValue(row->section, row->key, text);
    }
    // Each change, a channel change included, is saved at once rather than when the dialog closes.
    Save();
}

void CSettingsDlg::Save() {
    SaveSettingsOrReport(config_, ui_);
}
