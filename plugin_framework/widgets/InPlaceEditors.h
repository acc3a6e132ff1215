#pragma once

#include <QComboBox>

class QAbstractItemDelegate;
class QFontMetrics;
class QLineEdit;
class QRegularExpression;

// What the property grid and the editable list share of their in-place editors.

// The drop-down list used as the in-place editor of a choice. A choice picked in the pop-up ends
// the edit at once (the delegate commits and closes the editor); arrow keys and the wheel only
// move the selection, so such an edit ends with Enter or when the focus leaves, giving one change
// instead of one per step.
class CChoiceEditor : public QComboBox {
public:
    CChoiceEditor(QWidget* parent, const QAbstractItemDelegate* delegate);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void OnActivated();

    QAbstractItemDelegate* delegate_;
    bool steppingByInput_ = false;
};

// The in-place editor of free text. With a non-empty pattern it refuses what does not match the
// pattern in whole; without one it keeps whatever the user types.
QLineEdit* CreateTextEditor(QWidget* parent, const QRegularExpression& pattern);

// The height of a row that has room for a drop-down list editor.
int EditorRowHeight(const QFontMetrics& metrics);
