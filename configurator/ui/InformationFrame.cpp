/*
 * Wraps a read-only plain-text edit that fills the widget edge to edge; SetInfoText normalizes
 * line breaks before showing the text, and GetInfoText reads it back.
 */
#include "ui/InformationFrame.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

CInformationFrame::CInformationFrame(QWidget* parent)
    : QWidget(parent), edit_(new QPlainTextEdit(this)) {
    setObjectName("CInformationFrame");
    edit_->setObjectName("id1007");
    edit_->setAccessibleName("Справка");
    edit_->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit_);
}

void CInformationFrame::SetInfoText(const QString& text) {
    QString lines = text;
    // CR LF is replaced before a lone CR, so "a\r\nb" becomes "a\nb" and not "a\n\nb".
    lines.replace("\r\n", "\n").replace('\r', '\n');
    edit_->setPlainText(lines);
}

QString CInformationFrame::GetInfoText() const {
    return edit_->toPlainText();
}
