/*
 * Holds the module's single password provider behind a mutex, so setting and reading it from
 * different threads never overlap. The getter returns a shared_ptr copy, which stays usable even
 * if another thread replaces the provider.
 */
#include "transmitter/devices/PasswordProvider.h"

#include <mutex>

namespace {

std::mutex gProviderLock;
std::shared_ptr<CPasswordProvider> gProvider;

}  // namespace

void SetPasswordProvider(std::shared_ptr<CPasswordProvider> provider) {
    std::lock_guard lock(gProviderLock);
    gProvider = std::move(provider);
}

std::shared_ptr<CPasswordProvider> GetPasswordProvider() {
    std::lock_guard lock(gProviderLock);
    return gProvider;
}
