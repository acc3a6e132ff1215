/*
 * Asks for a firmware file path and the continuous-upload flag, opening with the values the caller
 * passes. The browse button runs an open dialog limited to existing files, and the chosen file
 * replaces the path text. accept copies the text and the check state into file_ and continuous_,
 * so after Cancel the getters still return the constructor's values.
 */
#include "ui/LoadSoftDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/DialogParts.h"

namespace {

constexpr int kMaxPathLength = 255;

}  // namespace

CLoadSoftDlg::CLoadSoftDlg(const QString& file, bool continuous, QWidget* parent)
    : QDialog(parent),
      fileEdit_(new QLineEdit(this)),
      continuousBox_(new QCheckBox("Непрерывная загрузка", this)),
      file_(file),
      continuous_(continuous) {
    setObjectName("CLoadSoftDlg");
    setWindowTitle("Загрузка ПО");
    fileEdit_->setObjectName("id1016");
    fileEdit_->setMaxLength(kMaxPathLength);
    fileEdit_->setText(file);
    fileEdit_->setAccessibleName("Файл");
    auto* browse = new QPushButton("...", this);
    browse->setObjectName("id1029");
    browse->setAccessibleName("Выбрать файл");
    // The button is the width of "..." plus 24 pixels of padding, so it stays small beside the
    // edit.
    browse->setFixedWidth(browse->fontMetrics().horizontalAdvance("...") + 24);
    continuousBox_->setObjectName("id1008");
    continuousBox_->setChecked(continuous);
    auto* label = new QLabel("Файл", this);
    label->setBuddy(fileEdit_);
    auto* grid = new QGridLayout;
    grid->addWidget(label, 0, 0);
    grid->addWidget(fileEdit_, 0, 1);
    grid->addWidget(browse, 0, 2);
    // The check box sits under the edit and spans the edit and button columns, which leaves the
    // label column empty on that row.
    grid->addWidget(continuousBox_, 1, 1, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(MakeOkCancelButtons(this));
    setMinimumWidth(400);
    connect(browse, &QPushButton::clicked, this, &CLoadSoftDlg::Browse);
}

void CLoadSoftDlg::Browse() {
    QFileDialog dialog(this);
    dialog.setObjectName("firmwareFileDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setNameFilters({"Файлы с прошивками(*.sbin)", "All Files(*.*)"});
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        fileEdit_->setText(dialog.selectedFiles().front());
    }
}

void CLoadSoftDlg::accept() {
    // The text is taken as typed; nothing here checks that the file exists.
    file_ = fileEdit_->text();
    continuous_ = continuousBox_->isChecked();
    QDialog::accept();
}
