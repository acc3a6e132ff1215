/*
 * Sends each of a page's message boxes either to an answerer installed for the whole process by
 * tests, or to a real modal QMessageBox.
 */
#include "plugin_framework/PageMessages.h"

#include <utility>

namespace {

PageMessageAnswerer& Answerer() {
    static PageMessageAnswerer answerer;
    return answerer;
}

}  // namespace

QMessageBox::StandardButton ShowPageMessage(QWidget* parent, const QString& text,
                                            const QString& caption,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::Icon icon) {
    if (Answerer()) {
        // The answerer is not given the icon, and whatever button it returns is passed on
        // unchecked.
        return Answerer()(parent, text, caption, buttons);
    }
    QMessageBox box(icon, caption, text, buttons, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

PageMessageAnswerer SetPageMessageAnswerer(PageMessageAnswerer answerer) {
    // Returning the previous answerer lets a test put it back afterwards.
    return std::exchange(Answerer(), std::move(answerer));
}
