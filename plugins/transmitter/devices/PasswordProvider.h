#pragma once

#include <memory>
#include <optional>
#include <string>

// Asks the user for a new connection password while the password block (command 141 or 13) is
// built. The pages of a plug-in install one that shows the password dialog; tests install a
// scripted one. Without a provider the block cannot be built.
class CPasswordProvider {
public:
    virtual ~CPasswordProvider() = default;
    // The entered password, or nothing when the user cancelled.
    virtual std::optional<std::string> AskNewPassword() = 0;
};

// The provider of this plug-in module (null: none). Safe to call from any thread.
void SetPasswordProvider(std::shared_ptr<CPasswordProvider> provider);
std::shared_ptr<CPasswordProvider> GetPasswordProvider();
