// The tree's images: each of the sixteen is its own, and the server states of a kind differ in
// shape too, not only in colour.
#include <QImage>

#include "UiTest.h"
#include "base/CodeTables.h"
#include "ui/DeviceIcons.h"

namespace {

// Fixture that adds nothing to uitest::UiTest, so these tests get only the setup and teardown of
// that base.
class DeviceIconsTest : public uitest::UiTest {};

// Converts to ARGB32 so that pixel reads and QImage equality do not depend on the format the icon
// engine happened to produce; the size asked for is kImageSize square, which the first test
// expects to be 32.
QImage Rendered(int index) {
    return deviceimages::GetImage(index)
        .pixmap(deviceimages::kImageSize, deviceimages::kImageSize)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// What a reader who tells no colours apart sees: the lightness of each pixel over white.
QImage Greyed(const QImage& image) {
    QImage grey(image.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const double alpha = c.alphaF();
            // Composites the pixel over white before taking its grey value: a black pixel at alpha
            // 0.5 gives 0.5 * 0 + 0.5 * 255 = 127.5, rounded to 128, and a fully transparent pixel
            // gives 255, so transparent areas read as the background.
            const int light = qRound(alpha * qGray(c.rgb()) + (1 - alpha) * 255);
            grey.setPixel(x, y, qRgb(light, light, light));
        }
    }
    return grey;
}

// The number of pixels whose lightness differs clearly.
int LightnessDifference(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // A pixel counts only when the grey values differ by more than 40 of 255. The loops
            // take their bounds from `a` alone, so `b` must be at least as large; both callers
            // pass images from Rendered.
            if (std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 40) {
                ++differing;
            }
        }
    }
    return differing;
}

TEST_F(DeviceIconsTest, EveryImageIsItsOwnAnd32PixelsSquare) {
    std::vector<QImage> images;
    for (int n = 0; n < deviceimages::kImageCount; ++n) {
        images.push_back(Rendered(n));
        EXPECT_EQ(images.back().size(), QSize(32, 32)) << n;
    }
    // Compares every unordered pair once, so n images give n(n-1)/2 comparisons.
    for (int a = 0; a < deviceimages::kImageCount; ++a) {
        for (int b = a + 1; b < deviceimages::kImageCount; ++b) {
            EXPECT_NE(images[a], images[b]) << a << " and " << b;
        }
    }
    // One past the last index must give a null icon rather than a repeat of an existing image.
    EXPECT_TRUE(deviceimages::GetImage(deviceimages::kImageCount).isNull());
}

TEST_F(DeviceIconsTest, TheServerStatesOfAKindDifferWithoutColour) {
    for (int kind = 0; kind < kDeviceKindCount; ++kind) {
        for (int a = 0; a < deviceimages::kStateCount; ++a) {
            for (int b = a + 1; b < deviceimages::kStateCount; ++b) {
                const int first = deviceimages::ImageIndex(kind, a, false);
                const int second = deviceimages::ImageIndex(kind, b, false);
                // More than 12 clearly differing grey pixels are required, so two states must not
                // differ only in hue.
                EXPECT_GT(LightnessDifference(Greyed(Rendered(first)), Greyed(Rendered(second))),
                          12)
                    << "kind " << kind << ", states " << a << " and " << b;
            }
        }
    }
}

// The expectations place the kinds at Spi 0, Par 1, Ext 2, Pkp 3 and Bus 4: Bus with state 2 gives
// 3 * 4 + 2 = 14. A master panel gives 15 whatever its state, the master flag is ignored for a
// partition, and the out-of-range state 7 falls back to index 0.
TEST(DeviceImages, TheIndexIsStatePlusThreeTimesKindOrTheMasterPanel) {
    EXPECT_EQ(deviceimages::ImageIndex(kDeviceKindSpi, 2, false), 2);
    EXPECT_EQ(deviceimages::ImageIndex(kDeviceKindPar, 0, false), 3);
    EXPECT_EQ(deviceimages::ImageIndex(kDeviceKindExt, 1, false), 7);
    EXPECT_EQ(deviceimages::ImageIndex(kDeviceKindPkp, 0, false), 9);
    EXPECT_EQ(deviceimages::ImageIndex(kDeviceKindBus, 2, false), 14);
    EXPECT_EQ(deviceimages::ImageIndex(kDeviceKindPkp, 1, true), 15);
    EXPECT_EQ(deviceimages::ImageIndex(kDeviceKindPar, 0, true), 3) << "only panels are masters";
    EXPECT_EQ(deviceimages::ImageIndex(kDeviceKindSpi, 7, false), 0);
}

}  // namespace
