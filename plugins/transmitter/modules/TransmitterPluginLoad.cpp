/*
 * Registers a transmitter module's pages for its type id, then installs a password provider that
 * asks through the GUI-thread dialog.
 */
#include "transmitter/modules/TransmitterPluginLoad.h"

#include <memory>

#include "transmitter/pages/PageSets.h"
#include "transmitter/pages/PasswordDlg.h"

std::optional<std::string> CPasswordDlgProvider::AskNewPassword() {
    return AskNewPasswordOnGuiThread();
}

void LoadTransmitterPlugin(CDeviceViewHelper& pages, std::string_view typeId) {
    AddPagesOfType(pages, typeId);
    SetPasswordProvider(std::make_shared<CPasswordDlgProvider>());
}
