/*
 * Makes item views highlight only the selection. The delegate edits a copy of each item's style
 * option before the base painter runs. The proxy style turns off highlighting of a selected row's
 * decoration.
 */
#include "ui/SelectionDelegate.h"

void CSelectionDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem shown(option);
    // No hover effect: only the selection is highlighted.
    shown.state.setFlag(QStyle::State_MouseOver, false);
    if (option.state.testFlag(QStyle::State_Selected)) {
        for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
            // Copying the active highlight colours into the inactive group keeps a selection
            // looking the same when the window loses focus.
            shown.palette.setColor(QPalette::Inactive, role,
                                   option.palette.color(QPalette::Active, role));
        }
    }
    QStyledItemDelegate::paint(painter, shown, index);
}

int CSelectionStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                               QStyleHintReturn* returnData) const {
    if (hint == SH_ItemView_ShowDecorationSelected) {
        return 0;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
