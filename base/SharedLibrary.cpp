/*
 * Wraps dlopen, dlsym and dlclose, and keeps the text of the last failure in error_. A success
 * does not clear it.
 */
#include "base/SharedLibrary.h"

#include <dlfcn.h>

namespace {

std::string TakeDlError(const char* fallback) {
    const char* text = dlerror();
    return text != nullptr ? text : fallback;
}

}  // namespace

bool CSharedLibrary::Open(const std::string& path) {
    Close();
    error_.clear();
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        // dlerror may give nothing, so a fixed text stands in.
        error_ = TakeDlError("the library cannot be loaded");
        return false;
    }
    path_ = path;
    return true;
}

void CSharedLibrary::Close() {
    if (handle_ == nullptr) {
        return;
    }
    dlclose(handle_);
    handle_ = nullptr;
    // Clearing the path keeps GetPath empty whenever no library is open.
    path_.clear();
}

void* CSharedLibrary::FindSymbol(const char* name) {
    if (handle_ == nullptr) {
        error_ = "no library is open";
        return nullptr;
    }
    // Clearing the pending error first keeps a stale message from an earlier call from being
    // reported as this lookup's reason.
    dlerror();
    void* address = dlsym(handle_, name);
    if (address == nullptr) {
        error_ = TakeDlError("symbol not found");
    }
    return address;
}
