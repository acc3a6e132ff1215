/*
 * Turns an errno value, or one of the program's own negative codes, into text. SystemErrorText
 * gives the Russian reason a user sees, and SystemErrorLogText gives the system's message with the
 * number for logs. Both look the code up in a map built on the first call. The own codes share
 * these maps with errno values, so they must stay distinct from every errno value.
 */
#include "base/SystemErrors.h"

#include <cerrno>
#include <system_error>
#include <unordered_map>

std::string SystemErrorText(int error) {
    // Built once, on the first call, with thread-safe static initialisation; later calls only look
    // up.
    static const std::unordered_map<int, const char*> kReasons = {
        {kNotRegularFileError, "это не обычный файл"},
        {kUtf16TextError, "файл в кодировке UTF-16, она не поддерживается"},
        {kZeroByteTextError, "в тексте нулевой байт"},
        {ENOENT, "нет такого файла или папки"},
        {ENOTDIR, "часть пути не является папкой"},
        {EISDIR, "это папка"},
        {EACCES, "нет прав доступа"},
        {EPERM, "операция не разрешена"},
        {EROFS, "файловая система доступна только для чтения"},
        {ENOSPC, "нет места на диске"},
        {EDQUOT, "превышена дисковая квота"},
        {EFBIG, "файл слишком велик"},
        {ENAMETOOLONG, "слишком длинное имя файла"},
        {ELOOP, "слишком много символических ссылок"},
        {EEXIST, "файл уже существует"},
        {ETXTBSY, "файл занят"},
        {EBUSY, "устройство или ресурс занят"},
        {EMFILE, "слишком много открытых файлов"},
        {ENFILE, "слишком много открытых файлов в системе"},
        {EIO, "ошибка ввода-вывода"},
        {ENXIO, "устройство не подключено"},
        {ENODEV, "нет такого устройства"},
        {ENOMEM, "недостаточно памяти"},
        {EAGAIN, "ресурс временно недоступен"},
        {EINVAL, "недопустимый аргумент"},
        {EINTR, "операция прервана"},
        {EPIPE, "канал закрыт"},
        {ECONNREFUSED, "в соединении отказано"},
        {ECONNRESET, "соединение сброшено"},
        {ETIMEDOUT, "время ожидания истекло"},
        {EHOSTUNREACH, "узел недоступен"},
        {ENETUNREACH, "сеть недоступна"},
        {EADDRINUSE, "адрес уже используется"},
    };
    auto found = kReasons.find(error);
    // A code with no entry still yields a reason with its number: 9999 gives "системная ошибка
    // 9999".
    return found != kReasons.end() ? std::string(found->second)
                                   : "системная ошибка " + std::to_string(error);
}

std::string SystemErrorLogText(int error) {
    static const std::unordered_map<int, const char*> kOwnTexts = {
        {kNotRegularFileError, "not a regular file"},
        {kUtf16TextError, "text in UTF-16"},
        {kZeroByteTextError, "zero byte in text"},
    };
    auto own = kOwnTexts.find(error);
    // The own codes are not errno values, so their text comes from this map instead of the
    // system's message.
    const std::string text =
        own != kOwnTexts.end() ? std::string(own->second) : std::system_category().message(error);
    return text + " (errno " + std::to_string(error) + ")";
}
