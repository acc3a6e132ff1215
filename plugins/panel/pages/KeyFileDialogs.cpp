#include "panel/pages/KeyFileDialogs.h"

#include <QFileDialog>
#include <utility>

namespace panel::par {

namespace {

KeyFileChooser& Chooser() {
    static KeyFileChooser chooser;
    return chooser;
}

}  // namespace

QString ChooseKeyFile(QWidget* parent, KeyFileDialog kind) {
    if (Chooser()) {
        return Chooser()(parent, kind);
    }
    if (kind == KeyFileDialog::Open) {
        return QFileDialog::getOpenFileName(parent);
    }
    return QFileDialog::getSaveFileName(parent);  // asks before overwriting
}

KeyFileChooser SetKeyFileChooser(KeyFileChooser chooser) {
    return std::exchange(Chooser(), std::move(chooser));
}

}  // namespace panel::par
