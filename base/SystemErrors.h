#pragma once

#include <string>

// The reasons of system errors. The user is told a Russian reason whatever the locale; the
// system's own text goes to the logs.

// An errno-like code of its own: the path names something that is not a regular file (a named
// pipe, a device, a socket), which the program never opens as one.
inline constexpr int kNotRegularFileError = -1000;
// Codes of their own for a file that is not text where text is expected (base/TextFileBytes.h):
// one in UTF-16, and one that holds a zero byte.
inline constexpr int kUtf16TextError = -1001;
inline constexpr int kZeroByteTextError = -1002;

// The reason in Russian, as a user is told it ("нет такого файла или папки").
std::string SystemErrorText(int error);
// The system's own text of the error and its number, for a log ("No such file or directory
// (errno 2)").
std::string SystemErrorLogText(int error);
