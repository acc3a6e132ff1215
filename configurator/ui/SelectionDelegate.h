#pragma once

#include <QStyledItemDelegate>
#include <functional>

// Draws an item as selected exactly when the view's own selection says so: a selected item in
// the highlight colours (also while the window is inactive), every other item, the caret
// included, in the view's normal colours.
class CSelectionDelegate : public QStyledItemDelegate {
public:
    using IsSelected = std::function<bool(const QModelIndex&)>;

    CSelectionDelegate(IsSelected isSelected, QObject* parent)
        : QStyledItemDelegate(parent), isSelected_(std::move(isSelected)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    IsSelected isSelected_;
};
