#pragma once

#include <exception>
#include <string>

namespace SockTools {

namespace Win32 {

// A failed operation: where it failed and why.
class CException : public std::exception {
public:
    CException(std::string where, std::string message);
    ~CException() override = default;

    virtual std::string GetWhere() const { return where_; }
    virtual std::string GetMessage() const { return message_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    std::string where_;
    std::string message_;
    std::string what_;
};

// A failed system call: the error number and its reason as the user is told it.
class CWin32Exception : public CException {
public:
    CWin32Exception(std::string where, int errorCode);

    int GetErrorCode() const { return errorCode_; }

private:
    int errorCode_;
};

}  // namespace Win32
}  // namespace SockTools
