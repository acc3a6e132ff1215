// Shows the page widgets with sample data; `--screenshot <file>` saves a PNG of the window and
// quits.
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>

#include "GalleryWindow.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("widget_gallery");

    QCommandLineParser parser;
    parser.setApplicationDescription("Shows the page widgets with sample data.");
    parser.addHelpOption();
    const QCommandLineOption screenshot("screenshot",
                                        "Save a PNG of the window to <file> and quit.", "file");
    parser.addOption(screenshot);
    parser.process(application);

    CGalleryWindow window;
    window.show();
    // Opening the check list before the event loop lets a screenshot include it.
    window.OpenCheckList();
    if (!parser.isSet(screenshot)) {
        return QApplication::exec();
    }

    int result = 0;
    const QString file = parser.value(screenshot);
    // The zero-delay timer fires only once exec runs, after pending show and layout events, so
    // grab sees the laid-out window; capturing by reference holds because window, file and result
    // outlive exec.
    QTimer::singleShot(0, [&] {
        if (!window.grab().save(file, "PNG")) {
            std::fprintf(stderr, "widget_gallery: cannot write %s\n", qPrintable(file));
            result = 1;
        }
        QApplication::quit();
    });
    QApplication::exec();
    // The exit status is 1 when the PNG cannot be written, otherwise 0.
    return result;
}
