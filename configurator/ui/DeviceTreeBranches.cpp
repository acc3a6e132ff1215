// The device tree's lines and expand buttons, drawn by the tree itself so that they look the same
// whatever the Qt style: dotted lines join each item to its siblings and its parent (root items
// too), and an item with children has a box with "+" (closed) or "-" (open).
#include <QPainter>

#include "ui/DeviceTree.h"

namespace {

constexpr int kButtonSize = 9;  // odd, so that the sign sits in its middle
constexpr int kSignHalf = 2;

// Dotted lines whose dots keep their places from row to row: a dot wherever x + y is even.
void DrawDottedVertical(QPainter* painter, int x, int top, int bottom) {
    for (int y = top + ((x + top) & 1); y <= bottom; y += 2) {
        painter->drawPoint(x, y);
    }
}

void DrawDottedHorizontal(QPainter* painter, int y, int left, int right) {
    for (int x = left + ((left + y) & 1); x <= right; x += 2) {
        painter->drawPoint(x, y);
    }
}

}  // namespace

void CDeviceTree::drawBranches(QPainter* painter, const QRect& rect,
                               const QModelIndex& index) const {
    const int indent = indentation();
    if (isRightToLeft() || indent <= 0) {
        QTreeWidget::drawBranches(painter, rect, index);
        return;
    }
    const QColor line = palette().color(QPalette::Dark);
    const int middleY = rect.center().y();
    painter->save();
    painter->setPen(line);
    // The item's own column is the rightmost; each ancestor's lies one indent further left.
    int left = rect.right() + 1 - indent;
    QModelIndex current = index;
    for (bool own = true; current.isValid() && left + indent > rect.left(); own = false) {
        const int middleX = left + indent / 2;
        const QModelIndex parent = current.parent();
        const bool siblingBelow = current.row() + 1 < model()->rowCount(parent);
        if (own) {
            // From the item above (none above the first root item) to the next sibling.
            const bool itemAbove = parent.isValid() || current.row() > 0;
            DrawDottedVertical(painter, middleX, itemAbove ? rect.top() : middleY,
                               siblingBelow ? rect.bottom() : middleY);
            DrawDottedHorizontal(painter, middleY, middleX, left + indent - 1);
        } else if (siblingBelow) {
            DrawDottedVertical(painter, middleX, rect.top(), rect.bottom());
        }
        if (own && model()->hasChildren(current)) {
            const QRect box(middleX - kButtonSize / 2, middleY - kButtonSize / 2, kButtonSize - 1,
                            kButtonSize - 1);
            painter->setBrush(palette().color(QPalette::Base));
            painter->drawRect(box);
            painter->setPen(palette().color(QPalette::Text));
            painter->drawLine(middleX - kSignHalf, middleY, middleX + kSignHalf, middleY);
            if (!isExpanded(current)) {
                painter->drawLine(middleX, middleY - kSignHalf, middleX, middleY + kSignHalf);
            }
            painter->setPen(line);
        }
        current = parent;
        left -= indent;
    }
    painter->restore();
}
