#pragma once

#include <string>

// A shared library opened with dlopen (all symbols bound at once, none made global) and closed
// when the object goes. The plug-in host and the station client binder load their libraries
// with it.
class CSharedLibrary {
public:
    CSharedLibrary() = default;
    CSharedLibrary(const CSharedLibrary&) = delete;
    CSharedLibrary& operator=(const CSharedLibrary&) = delete;
    ~CSharedLibrary() { Close(); }

    // Opens the library (closing the one open before); false with the reason in GetError().
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }
    // The path the open library was opened from; empty when none is open.
    const std::string& GetPath() const { return path_; }
    // Why the last Open or Bind failed.
    const std::string& GetError() const { return error_; }

    // The address of an exported symbol; null when the library lacks it (or none is open).
    void* FindSymbol(const char* name);
    // Binds a function pointer to an exported function of that name; false when it is missing.
    template <class Function>
    bool Bind(const char* name, Function& function) {
        function = reinterpret_cast<Function>(FindSymbol(name));
        return function != nullptr;
    }

private:
    void* handle_ = nullptr;
    std::string path_;
    std::string error_;
};
