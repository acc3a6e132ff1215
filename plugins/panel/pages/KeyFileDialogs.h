#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace panel::par {

// The file dialogs of the key base page, through one hook so that tests can answer them.
enum class KeyFileDialog {
    Open,  // "Загрузить": an existing file
    Save,  // "Сохранить": asks before overwriting a file
};

// The chosen path; empty when the user cancelled.
QString ChooseKeyFile(QWidget* parent, KeyFileDialog kind);

// What answers the dialogs instead of a user (tests); an empty one restores the real dialogs.
using KeyFileChooser = std::function<QString(QWidget* parent, KeyFileDialog kind)>;
KeyFileChooser SetKeyFileChooser(KeyFileChooser chooser);

}  // namespace panel::par
