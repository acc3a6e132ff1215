/*
 * Edits a partition's key base, one row per key slot, where row data is the parameter kFirstKey +
 * row and each value is stored as "key;owner". Load splits every value and shows the key, decoded
 * to a password when GetMode says so. Cell edits are checked and written back, and a refused edit
 * restores the stored key. "Загрузить" imports a parsed file into the slots and then reloads,
 * while "Сохранить" exports every slot's raw text. GetMode reads the arming method from the device
 * on each call, so the display follows that parameter.
 */
#include "panel/pages/KeyBasePage.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "base/SystemErrors.h"
#include "base/TextFileBytes.h"
#include "panel/codecs/KeyText.h"
#include "panel/codecs/PartitionBlocks.h"
#include "panel/pages/HelpTexts.h"
#include "panel/pages/KeyFileDialogs.h"
#include "plugin_framework/Device.h"
#include "plugin_framework/PageMessages.h"

namespace panel::par {

namespace {

constexpr int kKeyList = 1008;
constexpr int kLoadButton = 1009;
constexpr int kSaveButton = 1010;
const QString kErrorCaption = QStringLiteral("Ошибка");

}  // namespace

CFrame_Access::CFrame_Access(const PartitionPageModel& model)
    : CPanelPage("CFrame_Access", "База электронных ключей раздела", KeyBasePageHelp()),
      model_(model) {}

QWidget* CFrame_Access::CreateWindow(QWidget* parent) {
    QWidget* page = MakePageWidget(parent);
    list_ = MakeNamedList(kKeyList, QStringLiteral("База электронных ключей"), page);
    list_->AddColumn(QStringLiteral("Ключ"), 50);
    if (model_.passwordMode) {
        list_->AddColumn(QStringLiteral("Номер ключа/пароль"), 160, EListCell::Text);
    } else {
        list_->AddColumn(QStringLiteral("Номер ключа"), 140, EListCell::Text);
    }
    list_->AddColumn(QStringLiteral("Владелец"), 120, EListCell::Text);
    // Keeps CR and LF out of the owner cell; any other character passes.
    list_->SetColumnPattern(kOwner, QRegularExpression(QStringLiteral("[^\\r\\n]*")));
    for (int i = 0; i < model_.keyRows; ++i) {
        // TakeImportedKeys writes to kFirstKey + i directly, which relies on this contiguous
        // numbering.
        list_->AddRow(QString::number(i + 1), kFirstKey + i);
    }
    QObject::connect(list_, &CEditableList::EditEnded, page,
                     [this](int row, int column, int key) { OnCellChanged(row, column, key); });

    auto* load = new QPushButton(QStringLiteral("Загрузить"), page);
    load->setObjectName(ControlName(kLoadButton));
    QObject::connect(load, &QPushButton::clicked, page, [this] { ImportKeys(); });
    auto* save = new QPushButton(QStringLiteral("Сохранить"), page);
    save->setObjectName(ControlName(kSaveButton));
    QObject::connect(save, &QPushButton::clicked, page, [this] { ExportKeys(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(load);
    buttons->addWidget(save);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(list_);
    layout->addLayout(buttons);
    return page;
}

KeyEntryMode CFrame_Access::GetMode() const {
    // Passwords only when the model allows them, a device is attached and it arms by keypad;
    // otherwise the keys are shown raw.
    return model_.passwordMode && GetDevice() != nullptr &&
                   GetDevice()->GetParameterInt(kArmingMethod) == kKeypadArming
               ? KeyEntryMode::Passwords
               : KeyEntryMode::Keys;
}

QString CFrame_Access::ShownKey(const std::string& key) const {
    return QString::fromStdString(GetMode() == KeyEntryMode::Passwords ? DecodeKeyToPassword(key)
                                                                       : key);
}

void CFrame_Access::Load() {
    for (int row = 0; row < list_->GetRowCount(); ++row) {
        KeyEntry entry =
            SplitKeyEntry(GetDevice()->GetParameterText(static_cast<int>(list_->GetRowData(row))));
        list_->SetText(row, kKey, ShownKey(entry.key));
        list_->SetText(row, kOwner, QString::fromStdString(entry.owner));
    }
}

// Puts the stored key back in the cell in the current mode, leaves the typed owner in place,
// writes nothing, and shows the error.
void CFrame_Access::Refuse(int row, const std::string& storedKey, const QString& message) {
    list_->SetText(row, kKey, ShownKey(storedKey));
    ShowPageMessage(list_->window(), message, kErrorCaption, QMessageBox::Ok);
}

void CFrame_Access::OnCellChanged(int row, int column, int endingKey) {
    // The slot column is not edited, and Escape discards the edit.
    if (!CanWriteBack() || column == kSlot || endingKey == kEndingKeyEscape) {
        return;
    }
    const int id = static_cast<int>(list_->GetRowData(row));
    // Read before any checks so that a refused edit can restore it.
    const std::string storedKey = SplitKeyEntry(GetDevice()->GetParameterText(id)).key;
    std::string key = list_->GetText(row, kKey).toStdString();
    const std::string owner = list_->GetText(row, kOwner).toStdString();
    // A typed password must encode to a key; in key mode an empty key is accepted, which clears
    // the slot while still writing the owner.
    if (GetMode() == KeyEntryMode::Passwords) {
        std::string encoded;
        if (!EncodeTypedPassword(key, encoded)) {
            Refuse(row, storedKey, QStringLiteral("Введен некорректный пароль"));
            return;
        }
        key = encoded;
    } else if (!key.empty() && !CheckKeyText(key)) {
        Refuse(row, storedKey, QStringLiteral("Введен некорректный ключ"));
        return;
    }
    // Written as "key;owner"; in password mode the key part is the encoded value.
    WriteParameterText(id, key + ";" + owner);
}

void CFrame_Access::ExportKeys() {
    if (GetDevice() == nullptr) {
        return;
    }
    const QString path = ChooseKeyFile(list_->window(), KeyFileDialog::Save);
    if (path.isEmpty()) {
        return;
    }
    std::string error;
    bool written = false;
    // Gathers the raw parameter texts, not the cell texts, so the file holds keys rather than
    // decoded passwords.
    try {
        std::vector<std::string> values;
        for (int row = 0; row < list_->GetRowCount(); ++row) {
            values.push_back(
                GetDevice()->GetParameterText(static_cast<int>(list_->GetRowData(row))));
        }
        written = WriteKeyBaseFile(path.toStdString(), FormatKeyBaseFile(values), error);
    } catch (const std::bad_alloc&) {
        // Told as any export that fails; the file is as it was.
        error.clear();
    }
    // A failed write that leaves no error text is also reported with the out-of-memory text.
    if (!written && error.empty()) {
        error = SystemErrorText(ENOMEM);
    }
    if (!written) {
        ShowPageMessage(list_->window(),
                        QStringLiteral("Не удалось сохранить базу ключей в файл %1: %2")
                            .arg(path, QString::fromStdString(error)),
                        kErrorCaption, QMessageBox::Ok);
    }
}

void CFrame_Access::ImportKeys() {
    if (!CanWriteBack()) {
        return;
    }
    // An empty path, from a cancelled dialog, skips reading but still reaches Reload.
    const QString path = ChooseKeyFile(list_->window(), KeyFileDialog::Open);
    QString failure;
    QString notice;
    if (!path.isEmpty()) {
        std::string bytes;
        switch (ReadKeyBaseFile(path.toStdString(), bytes)) {
            case KeyFileRead::CannotOpen: {
                // errno is saved at once, before building the message, which could change it.
                const int error = errno;
                failure = QStringLiteral("Не удалось открыть файл %1: %2.")
                              .arg(path, QString::fromStdString(SystemErrorText(error)));
                break;
            }
            case KeyFileRead::NotText: {
                const int error = errno;
                failure = QStringLiteral("Не удалось прочитать файл %1: %2.")
                              .arg(path, QString::fromStdString(NotTextReason(bytes, error)));
                break;
            }
            case KeyFileRead::TooLarge:
                failure = QStringLiteral("Файл %1 больше %2 байт и не может быть базой ключей.")
                              .arg(path)
                              .arg(kKeyFileSizeLimit);
                break;
            case KeyFileRead::Ok:
                notice = TakeImportedKeys(path, bytes);
                break;
        }
    }
    // Reload runs on success, failure and cancel alike, so the table shows the device's values
    // before any message box appears.
    Reload();
    if (!failure.isEmpty()) {
        ShowPageMessage(list_->window(), failure, kErrorCaption, QMessageBox::Ok);
    }
    if (!notice.isEmpty()) {
        ShowPageMessage(list_->window(), notice, QString(), QMessageBox::Ok,
                        QMessageBox::Information);
    }
}

QString CFrame_Access::TakeImportedKeys(const QString& path, std::string_view bytes) {
    // The row count is passed as a bound on the parse. Each parsed value goes to the next slot
    // from kFirstKey, and slots past the parsed values are not written.
    const KeyBaseImport import = ParseKeyBaseFile(bytes, static_cast<size_t>(list_->GetRowCount()));
    for (size_t i = 0; i < import.values.size(); ++i) {
        WriteParameterText(kFirstKey + static_cast<int>(i), import.values[i]);
    }
    // An empty return means no information message.
    if (import.invalidLines.empty()) {
        return {};
    }
    QStringList lines;
    // The line numbers are shown as the parser reports them, joined with ", ".
    for (size_t line : import.invalidLines) {
        lines.append(QString::number(line));
    }
    // Taken all the same: an entry whose key cannot be read goes out as an empty slot.
    return QStringLiteral(
               "Строки файла %1, не содержащие корректного ключа, загружены как есть: "
               "%2.")
        .arg(path, lines.join(QStringLiteral(", ")));
}

}  // namespace panel::par
