// The image bar: cells that fit, hit test over groups, the hot cell's frame and tool tip, and the
// drag notices to the parent with the parent's answer.
#include <QPainter>
#include <QSignalSpy>
#include <QToolTip>

#include "WaitLimit.h"
#include "WidgetTest.h"
#include "widgets/ImageBar.h"

namespace {

// 16 by 16 icons, smaller than the 24-pixel cells, so every drawn cell's centre pixel shows its
// colour.
QIcon SolidIcon(const QColor& colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// The parent is 300 by 200 at the window's origin and the bar is 100 wide along its top. The first
// group has three images, the ids 11 and 12 and three tips; the second has two images, 21 and 22
// and one tip. Five cells of 24 make 120 pixels, so only four fit.
class ImageBarTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        parent_->setGeometry(0, 0, 300, 200);
        bar_->setGeometry(0, 0, 100, CImageBar::kCellSize);
        bar_->AddGroup({{SolidIcon(Qt::red), SolidIcon(Qt::green), SolidIcon(Qt::blue)},
                        11,
                        12,
                        {"Датчик дыма", "Датчик тепла", "Кнопка"}});
        bar_->AddGroup({{SolidIcon(Qt::yellow), SolidIcon(Qt::magenta)}, 21, 22, {"Сирена"}});
        ShowWindow();
    }

    QImage Picture() const { return bar_->grab().toImage(); }

    // A drag of the image at `from` (bar coordinates) over the points `path` (parent
    // coordinates), released at the last one.
    void Drag(const QPoint& from, const QList<QPoint>& path) {
        QTest::mousePress(bar_, Qt::LeftButton, {}, from);
        for (const QPoint& point : path) {
            QTest::mouseMove(bar_, bar_->mapFrom(parent_, point));
        }
        QTest::mouseRelease(bar_, Qt::LeftButton, {}, bar_->mapFrom(parent_, path.back()));
    }

    QWidget* parent_ = new QWidget(&window_);
    CImageBar* bar_ = new CImageBar(parent_);
};

TEST_F(ImageBarTest, OnlyTheCellsThatFitAreDrawn) {
    const QImage picture = Picture();
    const QColor expected[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (int cell = 0; cell < 4; ++cell) {
        // Cell centres lie at 12, 36, 60 and 84, giving red, green, blue and yellow.
        EXPECT_EQ(picture.pixel(cell * 24 + 12, 12), expected[cell].rgb()) << "cell " << cell;
    }
    const QRgb background = bar_->palette().color(QPalette::Button).rgb();
    // 100 / 24 leaves four whole cells ending at 96; pixels 96 to 99 must show only background,
    // with no part of the fifth cell.
    for (int x = 96; x < 100; ++x) {
        for (int y = 0; y < 24; ++y) {
            ASSERT_EQ(picture.pixel(x, y), background) << x << "," << y;
        }
    }
}

// Cells run across the groups: x 0 to 71 are the first group's three cells, 72 to 95 and 96 to 119
// the second group's two, and x 120 or -1 hit nothing. HitTest counts the fifth cell even though
// it lies past the 100-pixel bar.
TEST_F(ImageBarTest, HitTestCountsCellsOverTheGroups) {
    const struct {
        int x;
        int group;
        int image;
    } cases[] = {
        {0, 0, 0},   {30, 0, 1},  {71, 0, 2},    {72, 1, 0},   {80, 1, 0},
        {100, 1, 1}, {119, 1, 1}, {120, -1, -1}, {-1, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        const std::optional<CImageBar::Cell> cell = bar_->HitTest(c.x);
        ASSERT_EQ(cell.has_value(), c.group >= 0);
        if (cell) {
            EXPECT_EQ(cell->group, c.group);
            EXPECT_EQ(cell->image, c.image);
        }
    }
    const std::optional<CImageBar::Cell> second = bar_->HitTest(80);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->rect, QRect(72, 0, 24, 24));
    EXPECT_EQ(second->toolTip, "Сирена");
    // The second group has one tip, so its second image has an empty one.
    EXPECT_EQ(bar_->HitTest(100)->toolTip, "") << "the group has no tip for its second image";
}

TEST_F(ImageBarTest, TheCellUnderTheMouseIsFramedUntilTheMouseLeaves) {
    QTest::mouseMove(bar_, QPoint(80, 12));
    ASSERT_TRUE(bar_->GetHotCell().has_value());
    EXPECT_EQ(bar_->GetHotCell()->group, 1);
    EXPECT_EQ(bar_->GetHotCell()->image, 0);
    const QImage picture = Picture();
    const QPalette& palette = bar_->palette();
    const QRgb light = palette.color(QPalette::Light).rgb();
    const QRgb dark = palette.color(QPalette::Dark).rgb();
    // The frame of the hot cell (72, 0, 24, 24) is light on its left and top and dark on its right
    // (x 95) and bottom (y 23).
    EXPECT_EQ(picture.pixel(72, 10), light) << "left edge";
    EXPECT_EQ(picture.pixel(80, 0), light) << "top edge";
    EXPECT_EQ(picture.pixel(95, 10), dark) << "right edge";
    EXPECT_EQ(picture.pixel(80, 23), dark) << "bottom edge";
    EXPECT_EQ(picture.pixel(48, 0), palette.color(QPalette::Button).rgb()) << "others plain";

    // Moving the mouse onto the parent, off the bar, clears the hot cell and its frame.
    QTest::mouseMove(parent_, QPoint(150, 150));
    EXPECT_FALSE(bar_->GetHotCell().has_value());
    EXPECT_EQ(Picture().pixel(72, 10), palette.color(QPalette::Button).rgb());
}

// The tips come as a user gets them, from the application's own wake-up after a mouse move; a
// help event sent by hand would race with that wake-up, which shows the first cell's tip again.
TEST_F(ImageBarTest, AHotCellShowsItsToolTip) {
    // x = 30 is the first group's second cell, whose tip is the second of that group's three.
    QTest::mouseMove(bar_, QPoint(30, 12));
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, testsupport::kWaitLimitMs));
    EXPECT_EQ(QToolTip::text(), "Датчик тепла");

    QTest::mouseMove(bar_, QPoint(100, 12));
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, testsupport::kWaitLimitMs))
        << "no tip for that image";
    // After the tip has gone on its own, a hand-sent help event must not bring up an empty tip
    // either.
    QHelpEvent none(QEvent::ToolTip, QPoint(100, 12), bar_->mapToGlobal(QPoint(100, 12)));
    QApplication::sendEvent(bar_, &none);
    EXPECT_FALSE(QToolTip::isVisible()) << "no tip for that image";
}

TEST_F(ImageBarTest, ADragAsksTheParentAndDropsWhereItIsAllowed) {
    QSignalSpy moved(bar_, &CImageBar::DragMoved);
    QSignalSpy dropped(bar_, &CImageBar::Dropped);
    // The parent allows a drop in its lower half only.
    QList<Qt::CursorShape> cursors;
    QObject::connect(bar_, &CImageBar::DragMoved, parent_, [&](qint32, qint32, const QPoint& at) {
        // The parent allows a drop only in its lower half, from y = 100.
        bar_->SetDropAllowed(parent_->mapFromGlobal(at).y() >= 100);
    });

    // A press on a cell starts the drag at once, here the second group's first image.
    QTest::mousePress(bar_, Qt::LeftButton, {}, QPoint(80, 12));
    EXPECT_TRUE(bar_->IsDragging());
    const QPoint path[] = {{50, 50}, {50, 150}, {50, 250}};
    for (const QPoint& point : path) {
        // (50, 50) is refused, (50, 150) is allowed, and (50, 250) lies below the 200-pixel
        // parent.
        QTest::mouseMove(bar_, bar_->mapFrom(parent_, point));
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        cursors.append(QGuiApplication::overrideCursor()->shape());
    }
    EXPECT_EQ(cursors, (QList<Qt::CursorShape>{Qt::ForbiddenCursor, Qt::DragCopyCursor,
                                               Qt::ForbiddenCursor}))
        << "refused, allowed, and refused outside the parent";
    // Only the first two points are announced; each notice carries both ids, the global point, the
    // group and the image.
    ASSERT_EQ(moved.count(), 2) << "no notice outside the parent";
    EXPECT_EQ(moved[0][0], 21);
    EXPECT_EQ(moved[0][1], 22);
    EXPECT_EQ(moved[1][2].toPoint(), parent_->mapToGlobal(QPoint(50, 150)));
    EXPECT_EQ(moved[1][3], 1);
    EXPECT_EQ(moved[1][4], 0);

    // The last answer from the parent allowed the drop, and the release at (60, 160) falls inside
    // the parent.
    QTest::mouseRelease(bar_, Qt::LeftButton, {}, bar_->mapFrom(parent_, QPoint(60, 160)));
    EXPECT_FALSE(bar_->IsDragging());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor is restored";
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped[0], (QList<QVariant>{21, 22, parent_->mapToGlobal(QPoint(60, 160)), 1, 0}));
}

TEST_F(ImageBarTest, ADropOutsideTheParentOrOnTheBarIsNoDrop) {
    QSignalSpy dropped(bar_, &CImageBar::Dropped);
    // The first drag ends at x = 350, right of the 300-pixel parent; the second ends back on the
    // bar itself.
    Drag(QPoint(5, 5), {QPoint(50, 50), QPoint(350, 50)});
    Drag(QPoint(30, 5), {QPoint(50, 50), QPoint(90, 10)});
    EXPECT_EQ(dropped.count(), 0);
    // With no handler connected, a drop inside the parent is allowed: it carries the first group's
    // id 11 and image 1 under x = 30.
    Drag(QPoint(30, 5), {QPoint(50, 50)});
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped[0][0], 11);
    EXPECT_EQ(dropped[0][4], 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // x = 150 lies past the fifth cell, which ends at 120.
    QTest::mousePress(bar_, Qt::LeftButton, {}, QPoint(150, 5));
    EXPECT_FALSE(bar_->IsDragging()) << "a press past the last image drags nothing";
    QTest::mouseRelease(bar_, Qt::LeftButton, {}, QPoint(150, 5));
}

}  // namespace
