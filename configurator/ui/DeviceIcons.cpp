/*
 * Builds the device tree's icons and the program's other icons by painting SVG resources onto
 * transparent images. Each tree image is a kind shape with an optional state mark drawn over it,
 * made at 32 and 64 pixels. MakeImages adds them kind by kind, with the three states inside each
 * kind, which is the order ImageIndex assumes, and adds the master panel image last. GetImage
 * builds that list once, on first use, and hands out references into it.
 */
#include "ui/DeviceIcons.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <array>
#include <vector>

#include "base/CodeTables.h"

// The resources live in the program's static library: they are registered on first use.
// (Q_INIT_RESOURCE must be used outside any namespace.)
static void InitResources() {
    Q_INIT_RESOURCE(IrvakConfigurator);
}

namespace {

// The order must match the kind values, because a kind's images start at 3 x its value in the
// list.
constexpr std::array<const char*, kDeviceKindCount> kKindShapes = {
    ":/icons/kind-spi.svg", ":/icons/kind-par.svg", ":/icons/kind-ext.svg", ":/icons/kind-pkp.svg",
    ":/icons/kind-bus.svg"};
// The mark of each server state; state 0 has none.
constexpr std::array<const char*, deviceimages::kStateCount> kStateMarks = {
    nullptr, ":/icons/mark-server.svg", ":/icons/mark-alarm.svg"};
constexpr const char* kMasterMark = ":/icons/mark-master.svg";

// A shape with an optional mark over it, at one pixel size.
QPixmap Compose(const char* shape, const char* mark, int size) {
    // Filled with transparency so anything the SVG leaves unpainted stays see-through; the mark is
    // painted after the shape so it lies on top.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer(QString(shape)).render(&painter);
    if (mark != nullptr) {
        QSvgRenderer(QString(mark)).render(&painter);
    }
    painter.end();
    return QPixmap::fromImage(image);
}

QIcon MakeImage(const char* shape, const char* mark) {
    QIcon icon;
    // Adds 32 and 64 pixel images, so screens at double density get a sharp image.
    for (int scale : {1, 2}) {
        icon.addPixmap(Compose(shape, mark, deviceimages::kImageSize * scale));
    }
    return icon;
}

std::vector<QIcon> MakeImages() {
    InitResources();
    std::vector<QIcon> images;
    images.reserve(deviceimages::kImageCount);
    for (const char* shape : kKindShapes) {
        for (const char* mark : kStateMarks) {
            images.push_back(MakeImage(shape, mark));
        }
    }
    // Pushed after the 5 x 3 kind and state images, so it lands at index 15 (kMasterPanelImage).
    images.push_back(MakeImage(kKindShapes[kDeviceKindPkp], kMasterMark));
    return images;
}

}  // namespace

namespace deviceimages {

int ImageIndex(int kind, int serverState, bool master) {
    if (master && kind == kDeviceKindPkp) {
        return kMasterPanelImage;
    }
    // For example, kind 3 in state 2 gives 2 + 9 = 11; a state of 5 counts as 0 and gives 9.
    const int state = serverState >= 0 && serverState < kStateCount ? serverState : 0;
    return state + kStateCount * kind;
}

QString ImageDescription(int kind, int serverState, bool master) {
    if (master && kind == kDeviceKindPkp) {
        return "Мастер";
    }
    switch (serverState) {
        case 1:
            return "Известен серверу ПЦН";
        case 2:
            return "Тревога на сервере ПЦН";
        default:
            return {};
    }
}

const QIcon& GetImage(int index) {
    // Built once, on the first call, so a GUI application must exist by then.
    static const std::vector<QIcon> images = MakeImages();
    static const QIcon none;
    // A static empty icon lets an index outside the list still return a reference.
    return index >= 0 && index < static_cast<int>(images.size()) ? images[index] : none;
}

}  // namespace deviceimages

QIcon GetProgramIcon() {
    InitResources();
    QIcon icon;
    for (int size : {16, 32, 64, 128}) {
        icon.addPixmap(Compose(":/icons/program.svg", nullptr, size));
    }
    return icon;
}

QIcon GetCommandIcon(const char* name) {
    InitResources();
    // For example, the name "save" reads ":/icons/save.svg".
    const QByteArray path = QByteArray(":/icons/") + name + ".svg";
    QIcon icon;
    for (int size : {24, 48}) {
        icon.addPixmap(Compose(path.constData(), nullptr, size));
    }
    return icon;
}
