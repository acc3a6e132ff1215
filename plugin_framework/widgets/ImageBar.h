#pragma once

#include <QIcon>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;

// A group of images on the image bar, with two tags that the drag notices carry and a tool tip
// per image (by image index; missing or empty: none).
struct CImageGroup {
    QList<QIcon> images;
    qint32 tag1 = 0;
    qint32 tag2 = 0;
    QStringList toolTips;
};

// A strip of 24 x 24 cells, one per image, group after group from the left edge, as many as fit.
// The cell under the mouse gets a raised frame and shows its tool tip. An image can be dragged
// from the bar onto the bar's parent: while the mouse moves over the parent, DragMoved asks
// whether a drop is allowed there (the handler answers with SetDropAllowed(true); the cursor
// shows the answer); releasing the button over the parent sends Dropped. Positions are screen
// coordinates.
class CImageBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCellSize = 24;

    struct Cell {
        int group = -1;
        int image = -1;
        QRect rect;
        QString toolTip;
    };

    explicit CImageBar(QWidget* parent);
    ~CImageBar() override;

    void AddGroup(const CImageGroup& group);
    const QList<CImageGroup>& GetGroups() const { return groups_; }

    // The image whose cell holds x (cell x / 24, counted over the groups); none past the last.
    std::optional<Cell> HitTest(int x) const;
    // The cell under the mouse, if any.
    const std::optional<Cell>& GetHotCell() const { return hot_; }
    bool IsDragging() const { return dragged_.has_value(); }

    // The answer to DragMoved, given by its handler.
    void SetDropAllowed(bool allowed) { dropAllowed_ = allowed; }

    QSize sizeHint() const override;

signals:
    void DragMoved(qint32 tag1, qint32 tag2, const QPoint& screenPos, int group, int image);
    void Dropped(qint32 tag1, qint32 tag2, const QPoint& screenPos, int group, int image);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool IsOverParent(const QPoint& screenPos) const;
    void SetHotCell(std::optional<Cell> cell);
    void EndDrag();

    QList<CImageGroup> groups_;
    std::optional<Cell> hot_;
    std::optional<Cell> dragged_;
    bool dropAllowed_ = false;
    std::unique_ptr<QLabel> dragImage_;  // a window of its own that follows the cursor
};
