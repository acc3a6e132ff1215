#include "InPlaceEditors.h"

#include <QAbstractItemDelegate>
#include <QFontMetrics>
#include <QLineEdit>
#include <QRegularExpressionValidator>

// The delegate hands itself over from its const createEditor(); it is only used to send its
// own signals.
CChoiceEditor::CChoiceEditor(QWidget* parent, const QAbstractItemDelegate* delegate)
    : QComboBox(parent), delegate_(const_cast<QAbstractItemDelegate*>(delegate)) {
    connect(this, &QComboBox::activated, this, [this] { OnActivated(); });
}

void CChoiceEditor::keyPressEvent(QKeyEvent* event) {
    steppingByInput_ = true;
    QComboBox::keyPressEvent(event);
    steppingByInput_ = false;
}

void CChoiceEditor::wheelEvent(QWheelEvent* event) {
    steppingByInput_ = true;
    QComboBox::wheelEvent(event);
    steppingByInput_ = false;
}

// QComboBox reports both a pick in the pop-up and a step by key or wheel as "activated"; only
// the pick ends the edit.
void CChoiceEditor::OnActivated() {
    if (steppingByInput_) {
        return;
    }
    emit delegate_->commitData(this);
    emit delegate_->closeEditor(this, QAbstractItemDelegate::SubmitModelCache);
}

QLineEdit* CreateTextEditor(QWidget* parent, const QRegularExpression& pattern) {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    if (!pattern.pattern().isEmpty()) {
        editor->setValidator(new QRegularExpressionValidator(pattern, editor));
    }
    return editor;
}

int EditorRowHeight(const QFontMetrics& metrics) {
    return metrics.height() + 8;
}
