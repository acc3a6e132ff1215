/*
 * Edits a copy of the given EventLogParameters through a bank combo, a file name edit with a
 * browse button, and a count edit limited to an optional minus and digits. Only accept writes the
 * fields back into values_, so after Cancel GetValues returns them unchanged. The browse button
 * opens a save-style file chooser, and the chosen file replaces the edit's text.
 */
#include "ui/LoadEventLogDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Config.h"
#include "ui/DialogParts.h"
#include "ui/MessageBoxes.h"

namespace {

constexpr int kMaxFileNameLength = 255;

}  // namespace

CLoadEventLogDlg::CLoadEventLogDlg(const EventLogParameters& values, QWidget* parent)
    : QDialog(parent),
      values_(values),
      bank_(new QComboBox(this)),
      file_(new QLineEdit(QString::fromStdString(values.fileName), this)),
      count_(new QLineEdit(QString::number(values.maxCount), this)) {
    setObjectName("CLoadEventLogDlg");
    setWindowTitle("Загрузка событий");
    bank_->setObjectName("id1023");
    bank_->addItems({"Рабочие записи", "Сервисные записи"});
    // The bank is not taken from `values`: the dialog always opens on index 0, "Рабочие записи".
    bank_->setCurrentIndex(0);
    file_->setObjectName("id1016");
    file_->setMaxLength(kMaxFileNameLength);
    count_->setObjectName("id1017");
    AllowSignedDigitsOnly(count_);
    auto* browse = new QPushButton("...", this);
    browse->setObjectName("id1029");
    browse->setAccessibleName("Выбрать файл");
    browse->setAutoDefault(false);
    // As narrow as its text, so that the edit takes the row.
    browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(browse->text()) * 3);
    connect(browse, &QPushButton::clicked, this, &CLoadEventLogDlg::ChooseFile);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(file_, 1);
    fileRow->addWidget(browse);
    auto* form = new QFormLayout;
    AddFormRow(form, "Банк событий", bank_);
    AddFormRow(form, "Файл", file_, fileRow);
    AddFormRow(form, "Количество событий (макс.)", count_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MakeOkCancelButtons(this));
    resize(400, sizeHint().height());
}

void CLoadEventLogDlg::ChooseFile() {
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // In a save dialog this suffix is added to a typed name that has none, so "events" becomes
    // "events.log".
    dialog.setDefaultSuffix("log");
    dialog.setNameFilters({"Файлы с событиями(*.log)", "All Files(*.*)"});
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        file_->setText(dialog.selectedFiles().front());
    }
}

void CLoadEventLogDlg::accept() {
    int count = LeadingInt(count_->text().toStdString());
    // Example: "70000" followed by Yes becomes 65535 in both the edit and values_. Answering No
    // keeps the dialog open and stores nothing. Counts of 0 or below are not checked here.
    if (count > kMaxCount) {
        if (!AskYesNo(this, "Внимание",
                      "Количество событий при загрузке не может быть больше 65535.\r\n"
                      "Ограничить количество до 65535 и продолжить?")) {
            return;
        }
        count = kMaxCount;
        count_->setText(QString::number(kMaxCount));
    }
    values_.fileName = file_->text().toStdString();
    values_.maxCount = count;
    // Index 0 is the working records and 1 the service records, in the order the combo was filled.
    values_.bank = bank_->currentIndex();
    QDialog::accept();
}
