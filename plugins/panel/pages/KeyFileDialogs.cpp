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
    // Qt's own dialog, as the program's other file dialogs: it speaks the program's language
    // whatever the desktop's. The save dialog asks before overwriting.
    const auto options = QFileDialog::DontUseNativeDialog;
    if (kind == KeyFileDialog::Open) {
        return QFileDialog::getOpenFileName(parent, {}, {}, {}, nullptr, options);
    }
    return QFileDialog::getSaveFileName(parent, {}, {}, {}, nullptr, options);
}

KeyFileChooser SetKeyFileChooser(KeyFileChooser chooser) {
    return std::exchange(Chooser(), std::move(chooser));
}

}  // namespace panel::par
