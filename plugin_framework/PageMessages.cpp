#include "plugin_framework/PageMessages.h"

namespace {

PageMessageAnswerer& Answerer() {
    static PageMessageAnswerer answerer;
    return answerer;
}

}  // namespace

QMessageBox::StandardButton ShowPageMessage(QWidget* owner, const PageMessage& message) {
    if (Answerer()) {
        return Answerer()(message);
    }
    QMessageBox box(QMessageBox::NoIcon, message.caption, message.text, message.buttons, owner);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

PageMessageAnswerer SetPageMessageAnswerer(PageMessageAnswerer answerer) {
    std::swap(Answerer(), answerer);
    return answerer;
}
