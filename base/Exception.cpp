/*
 * Builds the exception texts: what() joins the place and the message with ": ", and a system
 * failure's message is the text of its error number.
 */
#include "base/Exception.h"

#include "base/SystemErrors.h"

namespace SockTools {

namespace Win32 {

CException::CException(std::string where, std::string message)
    : where_(std::move(where)), message_(std::move(message)), what_(where_ + ": " + message_) {}

CWin32Exception::CWin32Exception(std::string where, int errorCode)
    : CException(std::move(where), SystemErrorText(errorCode)), errorCode_(errorCode) {}

}  // namespace Win32
}  // namespace SockTools
