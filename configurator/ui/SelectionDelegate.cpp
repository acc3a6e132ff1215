#include "ui/SelectionDelegate.h"

void CSelectionDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem shown(option);
    const bool selected = isSelected_ && isSelected_(index);
    shown.state.setFlag(QStyle::State_Selected, selected);
    // No hover effect either: only the selection is highlighted.
    shown.state.setFlag(QStyle::State_MouseOver, false);
    if (selected) {
        for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
            shown.palette.setColor(QPalette::Inactive, role,
                                   option.palette.color(QPalette::Active, role));
        }
    }
    QStyledItemDelegate::paint(painter, shown, index);
}
