#pragma once

#include <QProxyStyle>
#include <QStyledItemDelegate>

// Draws an item as selected exactly when the view's selection says so: a selected item in the
// highlight colours (also while the window is inactive), every other item, the caret included,
// in the view's normal colours, and no item lit up under the mouse.
class CSelectionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// The style of a view drawn with CSelectionDelegate: the application's style, except that a
// selected row is not highlighted beyond its item (not under the tree's lines and buttons).
class CSelectionStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
};
