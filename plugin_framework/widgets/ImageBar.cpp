/*
 * Draws the groups' images as 24-pixel cells, tracks which cell is under the mouse for the raised
 * frame and tool tip, and runs its own drag without Qt's drag-and-drop. A left press on a cell
 * records it in dragged_, grabs the mouse, pushes an override cursor and shows a floating label
 * window with the image. Moves then ask the parent's handler through DragMoved, and the release
 * emits Dropped. EndDrag undoes the grab, label and cursor; it is reached from the release, from
 * hiding the bar and from the destructor, and runs only while a drag is on.
 */
#include "ImageBar.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// Images are painted at 16 pixels, centred in the 24-pixel cell with a 4-pixel margin on each side
// ((24 - 16) / 2).
constexpr int kImageSize = 16;
// The label is placed so that the cursor sits 8 pixels into the 16-pixel image, at its centre.
const QPoint kDragHotSpot(8, 8);

// A function-local static is built on first use, once the application exists, and is then shared
// by every bar.
const QCursor& DropAllowedCursor() {
    static const QCursor cursor(Qt::DragCopyCursor);
    return cursor;
}

const QCursor& DropRefusedCursor() {
    static const QCursor cursor(Qt::ForbiddenCursor);
    return cursor;
}

// Only group and image are compared, so a hot cell that differs only in rect or tool tip causes no
// repaint; two empty cells count as the same.
bool SameImage(const std::optional<CImageBar::Cell>& a, const std::optional<CImageBar::Cell>& b) {
    if (a.has_value() != b.has_value()) {
        return false;
    }
    return !a.has_value() || (a->group == b->group && a->image == b->image);
}

}  // namespace

CImageBar::CImageBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kCellSize);
    // Mouse tracking delivers moves with no button held, which the hot cell needs.
    setMouseTracking(true);
}

// Ends a drag still in progress so the mouse grab and the override cursor do not outlive the bar.
CImageBar::~CImageBar() {
    EndDrag();
}

void CImageBar::AddGroup(const CImageGroup& group) {
    groups_.append(group);
    // The size hint grows with every group, so the layout must ask for it again.
    updateGeometry();
    update();
}

QSize CImageBar::sizeHint() const {
    int images = 0;
    for (const CImageGroup& group : groups_) {
        images += static_cast<int>(group.images.size());
    }
    // For example, groups of 3 and 2 images give 5 cells, a hint of 120 x 24.
    return {images * kCellSize, kCellSize};
}

std::optional<CImageBar::Cell> CImageBar::HitTest(int x) const {
    // Integer division truncates toward zero, so without this check x = -5 would land in the first
    // cell.
    if (x < 0) {
        return std::nullopt;
    }
    // Example: groups of 3 and 2 images with x = 90 give wanted 3; group 0 has no image 3, so
    // first becomes 3; group 1 then yields image 0 with its cell at x = 72.
    const int wanted = x / kCellSize;
    int first = 0;  // running cell number of the group's first image
    for (int group = 0; group < groups_.size(); ++group) {
        const CImageGroup& images = groups_[group];
        const int image = wanted - first;
        if (image < images.images.size()) {
            Cell cell;
            cell.group = group;
            cell.image = image;
            cell.rect = QRect(wanted * kCellSize, 0, kCellSize, kCellSize);
            cell.toolTip = images.toolTips.value(image);
            return cell;
        }
        first += static_cast<int>(images.images.size());
    }
    return std::nullopt;
}

void CImageBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    // Only whole cells are drawn: a width of 100 fits 4 cells, and the images after them are not
    // painted.
    const int fitting = width() / kCellSize;
    int cell = 0;
    for (const CImageGroup& group : groups_) {
        for (const QIcon& image : group.images) {
            if (cell >= fitting) {
                break;
            }
            const QRect cellRect(cell * kCellSize, 0, kCellSize, kCellSize);
            const int margin = (kCellSize - kImageSize) / 2;
            image.paint(&painter, cellRect.adjusted(margin, margin, -margin, -margin));
            ++cell;
        }
    }
    // The frame is drawn only when the hot cell lies wholly inside the width, matching the cells
    // that were painted; light top and left edges with dark bottom and right edges give the raised
    // look.
    if (hot_ && hot_->rect.right() < width()) {
        const QRect& frame = hot_->rect;
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(frame.topLeft(), frame.topRight());
        painter.drawLine(frame.topLeft(), frame.bottomLeft());
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(frame.bottomLeft(), frame.bottomRight());
        painter.drawLine(frame.topRight(), frame.bottomRight());
    }
}

bool CImageBar::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const std::optional<Cell> cell =
            rect().contains(help->pos()) ? HitTest(help->pos().x()) : std::nullopt;
        if (cell && !cell->toolTip.isEmpty()) {
            // Passing the cell's rect keeps the tip up only while the mouse stays in that cell.
            QToolTip::showText(help->globalPos(), cell->toolTip, this, cell->rect);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        // Every tool-tip event is consumed here; when there is no tip, any shown tip is hidden
        // instead.
        return true;
    }
    return QWidget::event(event);
}

void CImageBar::SetHotCell(std::optional<Cell> cell) {
    if (!SameImage(hot_, cell)) {
        hot_ = std::move(cell);
        update();
    }
}

void CImageBar::mouseMoveEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    if (!dragged_) {
        SetHotCell(rect().contains(position) ? HitTest(position.x()) : std::nullopt);
        return;
    }
    const QPoint screenPos = event->globalPosition().toPoint();
    if (dragImage_) {
        dragImage_->move(screenPos - kDragHotSpot);
    }
    // The answer is reset before each notice, so a handler must allow the drop again on every
    // move; outside the parent the cursor shows a refused drop.
    dropAllowed_ = false;
    if (IsOverParent(screenPos)) {
        const CImageGroup& group = groups_[dragged_->group];
        emit DragMoved(group.tag1, group.tag2, screenPos, dragged_->group, dragged_->image);
    }
    if (dragged_) {  // a handler may have hidden the bar, which ends the drag
        QGuiApplication::changeOverrideCursor(dropAllowed_ ? DropAllowedCursor()
                                                           : DropRefusedCursor());
    }
}

void CImageBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || dragged_) {
        return;
    }
    // The press is checked against the cells only by x, since the bar is one cell high.
    std::optional<Cell> cell = HitTest(event->position().toPoint().x());
    if (!cell) {
        return;
    }
    dragged_ = cell;
    dropAllowed_ = false;
    // The grab keeps moves and the release coming to the bar even when the cursor is over the
    // parent or elsewhere.
    grabMouse();
    QGuiApplication::setOverrideCursor(DropRefusedCursor());
    // The label is a parentless tool-tip window owned by dragImage_; it lets mouse events pass
    // through and does not take activation, so focus stays where it was.
    dragImage_ = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    dragImage_->setAttribute(Qt::WA_TransparentForMouseEvents);
    dragImage_->setAttribute(Qt::WA_ShowWithoutActivating);
    dragImage_->setPixmap(groups_[cell->group].images[cell->image].pixmap(kImageSize));
    dragImage_->adjustSize();
    dragImage_->move(event->globalPosition().toPoint() - kDragHotSpot);
    dragImage_->show();
}

void CImageBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragged_) {
        return;
    }
    const QPoint screenPos = event->globalPosition().toPoint();
    // Both values are read before EndDrag: IsOverParent compares against dragImage_, and EndDrag
    // clears dragged_.
    const bool overParent = IsOverParent(screenPos);
    const Cell cell = *dragged_;
    EndDrag();
    update();
    if (overParent) {
        const CImageGroup& group = groups_[cell.group];
        // Dropped is sent after the drag has ended, so its handler sees IsDragging() false and the
        // normal cursor.
        emit Dropped(group.tag1, group.tag2, screenPos, cell.group, cell.image);
    }
}

void CImageBar::leaveEvent(QEvent*) {
    SetHotCell(std::nullopt);
}

void CImageBar::hideEvent(QHideEvent*) {
    EndDrag();
}

// Running this only while dragged_ is set pops exactly the one override cursor pushed by the
// press, however many of the callers reach it.
void CImageBar::EndDrag() {
    if (!dragged_) {
        return;
    }
    dragged_.reset();
    dragImage_.reset();
    releaseMouse();
    QGuiApplication::restoreOverrideCursor();
}

// The parent is under the cursor when the point lies inside it, not on the bar itself, and no
// other window of the program covers it there.
bool CImageBar::IsOverParent(const QPoint& screenPos) const {
    const QWidget* parent = parentWidget();
    if (parent == nullptr || !parent->isVisible() || rect().contains(mapFromGlobal(screenPos)) ||
        !parent->rect().contains(parent->mapFromGlobal(screenPos))) {
        return false;
    }
    const QWidget* top = QApplication::topLevelAt(screenPos);
    // The floating label lies under the cursor and may be the top-level window found there, so it
    // does not count as covering the parent.
    return top == nullptr || top == parent->window() || top == dragImage_.get();
}
