// The reasons of system errors: Russian for the user whatever the locale, the system's own text
// for the logs.
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>

#include "base/SystemErrors.h"

namespace {

TEST(SystemErrorsTest, TheUserIsToldARussianReasonWhateverTheLocale) {
    // The locale is forced to "C" so that the Russian reasons are shown to come from the code and
    // not from the system's messages.
    std::setlocale(LC_ALL, "C");
    // The program's own codes kNotRegularFileError, kUtf16TextError and kZeroByteTextError log as
    // -1000 to -1002, and an unknown code such as 4321 still gets a reason that quotes its number.
    const struct {
        int error;
        const char* reason;
        const char* systemText;
    } cases[] = {
        {ENOENT, "нет такого файла или папки", "No such file or directory (errno 2)"},
        {EACCES, "нет прав доступа", "Permission denied (errno 13)"},
        {EISDIR, "это папка", "Is a directory (errno 21)"},
        {ENOSPC, "нет места на диске", "No space left on device (errno 28)"},
        {kNotRegularFileError, "это не обычный файл", "not a regular file (errno -1000)"},
        {kUtf16TextError, "файл в кодировке UTF-16, она не поддерживается",
         "text in UTF-16 (errno -1001)"},
        {kZeroByteTextError, "в тексте нулевой байт", "zero byte in text (errno -1002)"},
        {ECONNREFUSED, "в соединении отказано", "Connection refused (errno 111)"},
        {4321, "системная ошибка 4321", "Unknown error 4321 (errno 4321)"},
    };
    for (const auto& c : cases) {
        // Each failure is labelled with the code being checked.
        SCOPED_TRACE(c.error);
        EXPECT_EQ(SystemErrorText(c.error), c.reason);
        // The log text is the system's English message followed by "(errno N)".
        EXPECT_EQ(SystemErrorLogText(c.error), c.systemText);
    }
}

}  // namespace
