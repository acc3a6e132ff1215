#pragma once

#include <QIcon>
#include <QList>
#include <QListWidget>
#include <QStringList>

// The keys that end an in-place edit, as the edit-end notices carry them.
enum EEndingKey : int {
    kEndingKeyNone = 0,  // the editor lost the focus
    kEndingKeyTab = 9,
    kEndingKeyEnter = 13,
    kEndingKeyEscape = 27,
};

// The in-place editor of a multiple-choice cell: a list of options below the cell, each with a
// check box, an image of its own and a text. A click on an option toggles it. Tab, Enter and
// Escape end the edit and hand the focus back to the parent; whenever the box loses the focus it
// sends EditEnded with the cell and the key that ended it (kEndingKeyNone when the focus went
// elsewhere) and hides (it is hidden when the notice arrives, so a handler may open it again for
// the next cell). The owner reads the option states afterwards. From the keyboard, the arrow
// keys move among the options and the space bar toggles one.
class CCheckImageListBox : public QListWidget {
    Q_OBJECT

public:
    static constexpr int kUnchecked = 1;
    static constexpr int kChecked = 2;
    static constexpr int kMaxVisibleOptions = 6;

    // Hidden until the first Show.
    explicit CCheckImageListBox(QWidget* parent = nullptr);

    // Opens the box for the cell (`item`, `subItem`) of `parent`, directly below `cellRect`
    // (in the parent's coordinates), as wide as the cell and as high as the cell times the number
    // of options, at most six (more options scroll). Option n shows `images[n]` when given and
    // is checked when n is in `checked`. The box takes the focus. False without a parent.
    bool Show(QWidget* parent, int item, int subItem, const QRect& cellRect,
              const QList<QIcon>& images, const QList<int>& checked, const QStringList& texts);
    // Hides an open box without a notice (the edit is dropped).
    void Dismiss();

    // One state per option: kUnchecked or kChecked.
    QList<int> GetStates() const;
    // The indices of the checked options, in order.
    QList<int> GetCheckedIndices() const;
    int GetEndingKey() const { return endingKey_; }
    int GetItem() const { return item_; }
    int GetSubItem() const { return subItem_; }

signals:
    void EditEnded(int item, int subItem, int endingKey);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Toggle(QListWidgetItem* option);
    bool IsChecked(int option) const;
    void EndWithKey(int key);
    void Finish();

    int item_ = -1;
    int subItem_ = -1;
    int endingKey_ = kEndingKeyNone;
    bool open_ = false;
};
