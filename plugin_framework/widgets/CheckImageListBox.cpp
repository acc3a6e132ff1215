#include "CheckImageListBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

// An option's state is its check state, which screen readers read too.
constexpr int kStateRole = Qt::CheckStateRole;
// True when the box was given images: every option then keeps room for one, so texts align.
constexpr int kImageSlotRole = Qt::UserRole + 1;
constexpr int kMaxImageSize = 32;

// Draws an option: its check box one pixel from the left, two pixels further its own image, two
// pixels further its text, each centred vertically in the option's row.
class COptionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect row = option.rect;
        const QWidget* widget = option.widget;
        QStyle* style = widget->style();
        painter->save();
        painter->setClipRect(row);
        painter->fillRect(row, option.palette.base());

        QStyleOptionButton check;
        check.initFrom(widget);
        const int checkWidth = style->pixelMetric(QStyle::PM_IndicatorWidth, &check, widget);
        const int checkHeight = style->pixelMetric(QStyle::PM_IndicatorHeight, &check, widget);
        check.rect = QRect(row.left() + 1, row.top() + (row.height() - checkHeight) / 2, checkWidth,
                           checkHeight);
        const bool checked = index.data(kStateRole).value<Qt::CheckState>() == Qt::Checked;
        check.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, widget);

        int x = check.rect.right() + 1 + 2;
        if (index.data(kImageSlotRole).toBool()) {
            const int size = qMin(row.height() - 2, kMaxImageSize);
            const auto icon = index.data(Qt::DecorationRole).value<QIcon>();
            icon.paint(painter, QRect(x, row.top() + (row.height() - size) / 2, size, size));
            x += size + 2;
        }
        const QRect textRect(x, row.top(), row.right() - x, row.height());
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight,
                                                        textRect.width()));
        if ((option.state & QStyle::State_HasFocus) != 0) {
            // The option that the space bar toggles.
            QStyleOptionFocusRect focus;
            focus.initFrom(widget);
            focus.rect = row;
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
        }
        painter->restore();
    }

    // The box toggles its options itself, whatever part of the row a click hits.
    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&,
                     const QModelIndex&) override {
        return false;
    }
};

Qt::CheckState CheckStateOf(bool checked) {
    return checked ? Qt::Checked : Qt::Unchecked;
}

}  // namespace

CCheckImageListBox::CCheckImageListBox(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new COptionDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformItemSizes(true);
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

bool CCheckImageListBox::Show(QWidget* parent, int item, int subItem, const QRect& cellRect,
                              const QList<QIcon>& images, const QList<int>& checked,
                              const QStringList& texts) {
    if (parent == nullptr) {
        return false;
    }
    Dismiss();
    if (parentWidget() != parent) {
        setParent(parent);
    }
    clear();
    endingKey_ = kEndingKeyNone;
    item_ = item;
    subItem_ = subItem;
    // Each option is one cell high, so the box is as high as the cells it covers.
    const int optionHeight = qMax(cellRect.height(), fontMetrics().height());
    for (int n = 0; n < texts.size(); ++n) {
        auto* option = new QListWidgetItem(texts[n], this);
        option->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        option->setData(kStateRole, CheckStateOf(checked.contains(n)));
        option->setData(kImageSlotRole, !images.isEmpty());
        if (n < images.size()) {
            option->setIcon(images[n]);
        }
        option->setSizeHint(QSize(0, optionHeight));
    }
    const int visible = qMin(static_cast<int>(texts.size()), kMaxVisibleOptions);
    setGeometry(cellRect.left(), cellRect.bottom() + 1, cellRect.width(),
                visible * optionHeight + 2 * frameWidth());
    scrollToTop();
    setCurrentRow(0);
    open_ = true;
    show();
    raise();
    doItemsLayout();
    setFocus(Qt::OtherFocusReason);
    repaint();
    return true;
}

void CCheckImageListBox::Dismiss() {
    if (!open_) {
        return;
    }
    open_ = false;
    const bool hadFocus = hasFocus();
    hide();
    if (hadFocus && parentWidget() != nullptr) {
        parentWidget()->setFocus(Qt::OtherFocusReason);
    }
}

QList<int> CCheckImageListBox::GetStates() const {
    QList<int> states;
    for (int n = 0; n < count(); ++n) {
        states.append(IsChecked(n) ? kChecked : kUnchecked);
    }
    return states;
}

QList<int> CCheckImageListBox::GetCheckedIndices() const {
    QList<int> indices;
    for (int n = 0; n < count(); ++n) {
        if (IsChecked(n)) {
            indices.append(n);
        }
    }
    return indices;
}

// The box takes every key: Tab must end the edit instead of moving the focus along the chain.
bool CCheckImageListBox::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            EndWithKey(kEndingKeyTab);
            return true;
        }
    }
    return QListWidget::event(event);
}

void CCheckImageListBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            EndWithKey(kEndingKeyEnter);
            return;
        case Qt::Key_Escape:
            EndWithKey(kEndingKeyEscape);
            return;
        case Qt::Key_Space:
            if (currentItem() != nullptr) {
                Toggle(currentItem());
            }
            return;
        default:
            QListWidget::keyPressEvent(event);
    }
}

void CCheckImageListBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (QListWidgetItem* option = itemAt(event->position().toPoint())) {  // none below the last
        setCurrentItem(option);
        Toggle(option);
    }
}

// The second press of a double click is a click of its own: the option toggles back.
void CCheckImageListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void CCheckImageListBox::Toggle(QListWidgetItem* option) {
    option->setData(kStateRole, CheckStateOf(!IsChecked(row(option))));
    viewport()->repaint(visualItemRect(option));
}

bool CCheckImageListBox::IsChecked(int option) const {
    return item(option)->data(kStateRole).value<Qt::CheckState>() == Qt::Checked;
}

// The key ends the edit by handing the focus to the parent; the focus-out sends the notice.
void CCheckImageListBox::EndWithKey(int key) {
    endingKey_ = key;
    if (parentWidget() != nullptr) {
        parentWidget()->setFocus(Qt::OtherFocusReason);
    }
    if (open_) {
        Finish();  // the window was not active, so no focus-out came
    }
}

void CCheckImageListBox::focusOutEvent(QFocusEvent* event) {
    QListWidget::focusOutEvent(event);
    if (open_) {
        Finish();
    }
}

void CCheckImageListBox::Finish() {
    open_ = false;
    hide();
    emit EditEnded(item_, subItem_, endingKey_);
}
