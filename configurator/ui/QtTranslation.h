#pragma once

#include <QString>

// Qt draws some texts itself: the buttons of a question box, the file dialogs with the kinds of
// the files they list, an edit's context menu. Installing Qt's own Russian translation on the
// application, with Russian as the default locale, makes them Russian, whatever the user's
// locale, in every window of the program and of the plug-ins. Called once, right after the
// application is made and before any window, so that no window has to take a language change.
// When the translation cannot be loaded, one line goes to the connector's log, Qt's texts stay
// English and the program goes on; returns false then.
bool InstallQtTranslation();
// The same with the translation looked for in `folder` instead of Qt's translations folder.
bool InstallQtTranslation(const QString& folder);
