// The multi-selection of the device tree: the selection rules of the mouse and the keys.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

#include "ui/DeviceTree.h"
#include "ui/DeviceTreeItem.h"

namespace {

// The keys that, held with Shift, extend a range from the anchor to the caret.
bool IsRangeKey(int key) {
    switch (key) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Up:
        case Qt::Key_Down:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Only device items count as selected; any other item reads as unselected.
bool CDeviceTree::IsItemSelected(const QTreeWidgetItem* item) const {
    return CDeviceTreeItem::From(item) != nullptr &&
           selectionModel()->isSelected(indexFromItem(item));
}

void CDeviceTree::SetItemSelected(QTreeWidgetItem* item, bool selected) {
    // Null, a non-device item, or no change leaves the model untouched.
    if (CDeviceTreeItem::From(item) == nullptr || IsItemSelected(item) == selected) {
        return;
    }
    // The view repaints the item.
    selectionModel()->select(indexFromItem(item), selected ? QItemSelectionModel::Select
                                                           : QItemSelectionModel::Deselect);
}

QList<QTreeWidgetItem*> CDeviceTree::GetSelectedItems() const {
    QList<QTreeWidgetItem*> selected;
    // The iterator visits every item, collapsed children included, in pre-order; it takes a
    // non-const tree, hence the const_cast.
    for (QTreeWidgetItemIterator it(const_cast<CDeviceTree*>(this)); *it != nullptr; ++it) {
        if (IsItemSelected(*it)) {
            selected.append(*it);
        }
    }
    return selected;
}

void CDeviceTree::ClearItemSelection() {
    for (QTreeWidgetItem* item : GetSelectedItems()) {
        SetItemSelected(item, false);
    }
}

void CDeviceTree::SelectOnly(QTreeWidgetItem* item, bool expand) {
    ClearItemSelection();
    if (item == nullptr) {
        return;
    }
    SetItemSelected(item, true);
    SetAnchor(item);
    setCurrentItem(item);
    if (expand) {
        item->setExpanded(true);
    }
    scrollToItem(item);
}

CDeviceObject* CDeviceTree::AddTransmitter() {
    return commands_ != nullptr ? commands_->AddTransmitter() : nullptr;
}

QTreeWidgetItem* CDeviceTree::GetAnchor() const {
    // The anchor is a persistent index, so it follows its item as rows move and reads as null once
    // the item is gone.
    return itemFromIndex(anchor_);
}

void CDeviceTree::SetAnchor(QTreeWidgetItem* item) {
    anchor_ = QPersistentModelIndex(indexFromItem(item));
}

void CDeviceTree::SelectRange(QTreeWidgetItem* from, QTreeWidgetItem* to) {
    if (to == nullptr) {
        return;
    }
    // The items as they are shown, children of expanded items included.
    QList<QTreeWidgetItem*> shown;
    // itemBelow follows the rows as shown, skipping the children of collapsed items.
    for (QTreeWidgetItem* item = topLevelItem(0); item != nullptr; item = itemBelow(item)) {
        shown.append(item);
    }
    qsizetype first = shown.indexOf(from);
    qsizetype last = shown.indexOf(to);
    // When `from` is not shown (or is null), the range is `to` alone. Example: from at 4 and to at
    // 1 are swapped, and rows 1 to 4 are selected.
    if (first < 0) {
        first = last;
    }
    if (first > last) {
        std::swap(first, last);
    }
    // When `to` is not shown, -1 ends up in first, and the n >= 0 test stops the loop at once,
    // selecting nothing.
    for (qsizetype n = first; n >= 0 && n <= last; ++n) {
        SetItemSelected(shown[n], true);
    }
}

// The right edge of the label as drawn: where the style puts the text, plus the text's width, plus
// the focus frame margin on each side.
int CDeviceTree::GetLabelRight(QTreeWidgetItem* item) const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualItemRect(item);
    option.text = item->text(0);
    option.icon = item->icon(0);
    option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.decorationSize = iconSize();
    const QRect text = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, this) + 1;
    return text.left() + option.fontMetrics.horizontalAdvance(option.text) + 2 * margin;
}

QTreeWidgetItem* CDeviceTree::GetRowItem(const QPoint& position) const {
    // The column may end before the row does.
    return itemAt(QPoint(columnViewportPosition(0), position.y()));
}

CDeviceTree::HitZone CDeviceTree::HitTest(const QPoint& position, QTreeWidgetItem*& item) const {
    item = GetRowItem(position);
    if (item == nullptr) {
        return HitZone::kNowhere;
    }
    const QRect rect = visualItemRect(item);
    // Left of the item's rect lies the indent; the last indentation's width before the rect is the
    // button's place, when the item has or shows an expand indicator.
    if (position.x() < rect.left()) {
        const bool hasButton = item->childCount() > 0 ||
                               item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
        return hasButton && position.x() >= rect.left() - indentation() ? HitZone::kButton
                                                                        : HitZone::kIndent;
    }
    return position.x() > GetLabelRight(item) ? HitZone::kRight : HitZone::kItem;
}

void CDeviceTree::SelectForMenu(QTreeWidgetItem* item, HitZone zone) {
    // A right press on an unselected label selects it alone; on a selected label or an expand
    // button the selection stays; anywhere else it is cleared.
    if (zone == HitZone::kItem && !IsItemSelected(item)) {
        ClearItemSelection();
        SetItemSelected(item, true);
    } else if (zone != HitZone::kItem && zone != HitZone::kButton) {
        ClearItemSelection();
    }
}

void CDeviceTree::mousePressEvent(QMouseEvent* event) {
    QTreeWidgetItem* item = nullptr;
    const HitZone zone = HitTest(event->position().toPoint(), item);
    const bool onItem = zone == HitZone::kItem;
    if (event->button() == Qt::RightButton) {
        // The caret stays where it is: a right click only chooses what the menu acts on.
        setFocus(Qt::MouseFocusReason);
        SelectForMenu(item, zone);
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    if (zone == HitZone::kNowhere || zone == HitZone::kIndent || zone == HitZone::kRight) {
        // Nothing is hit: the caret stays; a click beside a label clears the selection.
        if (zone == HitZone::kRight) {
            ClearItemSelection();
        }
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    if (onItem) {
        const Qt::KeyboardModifiers modifiers = event->modifiers();
        if (modifiers.testFlag(Qt::ShiftModifier)) {
            // Shift adds the range to the current selection, starting from the anchor or, when
            // there is none, from the caret; the anchor stays.
            SelectRange(GetAnchor() != nullptr ? GetAnchor() : currentItem(), item);
        } else if (modifiers.testFlag(Qt::ControlModifier)) {
            SetItemSelected(item, !IsItemSelected(item));
            SetAnchor(item);
        } else {
            ClearItemSelection();
            SetItemSelected(item, true);
            SetAnchor(item);
        }
    }
    // The view's own handling moves the caret (or opens and closes a branch).
    QTreeWidget::mousePressEvent(event);
}

void CDeviceTree::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Only Shift, Ctrl and Alt are compared, so, for example, the keypad modifier does not stop
    // the menu keys.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if ((key == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
        (key == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        OpenKeyboardMenu();
        event->accept();
        return;
    }
    if (key == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        if (QTreeWidgetItem* caret = currentItem()) {
            SetItemSelected(caret, !IsItemSelected(caret));
        }
        event->accept();
        return;
    }
    if (key == Qt::Key_Shift) {
        // Pressing Shift fixes the anchor at the caret, where the range will start.
        SetAnchor(currentItem());
    } else if (event->modifiers().testFlag(Qt::ShiftModifier) && IsRangeKey(key) &&
               currentItem() == GetAnchor()) {
        // The first Shift move away from the anchor starts a new range: the old selection goes,
        // and the key release adds the range.
        ClearItemSelection();
    }
    QTreeWidget::keyPressEvent(event);
}

void CDeviceTree::keyReleaseEvent(QKeyEvent* event) {
    // On release the rows from the anchor to the caret are added, and the caret is selected as
    // well.
    if (event->modifiers().testFlag(Qt::ShiftModifier) && IsRangeKey(event->key())) {
        SelectRange(GetAnchor(), currentItem());
        SetItemSelected(currentItem(), true);
    }
    QTreeWidget::keyReleaseEvent(event);
}

void CDeviceTree::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Mouse) {
        // The item of the row hit, on its label or beside it; the press chose the selection.
        OpenMenu(GetRowItem(event->pos()), event->globalPos());
    } else {
        OpenKeyboardMenu();
    }
    event->accept();
}

void CDeviceTree::OpenKeyboardMenu() {
    QTreeWidgetItem* caret = currentItem();
    // The caret is treated as a right press on its label: if it is unselected it becomes the only
    // selection; with no caret the selection is cleared.
    SelectForMenu(caret, caret != nullptr ? HitZone::kItem : HitZone::kNowhere);
    QPoint position;
    if (caret != nullptr) {
        scrollToItem(caret);
        const QRect rect = visualItemRect(caret);
        // The menu opens at the bottom of the caret's row, one icon width in, under the start of
        // its label; with no caret it opens at the viewport's origin.
        position = {rect.left() + iconSize().width(), rect.bottom()};
    }
    OpenMenu(caret, viewport()->mapToGlobal(position));
}

void CDeviceTree::OpenMenu(QTreeWidgetItem* item, const QPoint& globalPosition) {
    if (commands_ != nullptr) {
        commands_->OnContextMenu(item, globalPosition);
    }
}
