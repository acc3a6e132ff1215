// The key base file: what an export writes reads back to the same entries, and an import takes
// the lines of a file as they stand and names those that hold no valid key.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "base/Cp1251.h"
#include "base/SystemErrors.h"
#include "base/TextFileBytes.h"
#include "base/TextHelpers.h"
#include "panel/codecs/KeyBaseFile.h"
#include "panel/codecs/KeyText.h"

namespace {

using namespace panel;

// A key of a family and serial number with its CRC-8, as the page shows it.
std::string MakeKey(uint8_t family, uint8_t serial) {
    // The CRC is taken over the seven bytes family first, while the text lists them the other way
    // round behind the CRC: two CRC digits, then 6655443322, then serial and family. The tests
    // count on 16 characters, since the key, ";" and one byte make up the first 18 of a line.
    std::array<uint8_t, 7> bytes = {family, serial, 0x22, 0x33, 0x44, 0x55, 0x66};
    std::array<uint8_t, 8> text = {Crc8(bytes), 0x66, 0x55, 0x44, 0x33, 0x22, serial, family};
    std::string key;
    BytesToHex(text.data(), text.size(), key);
    return key;
}

// Each char goes through unsigned char first, because std::tolower is undefined for the negative
// values that bytes above 0x7F take in a signed char.
std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string Repeat(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += piece;
    }
    return text;
}

// Only slots 0, 1, 2 and 5 of the 32 are set. An owner without a key, a key with an empty owner
// and the empty slots between and after them must all survive the round trip.
TEST(KeyBaseFile, AnExportReadsBackToTheSameEntriesByteForByte) {
    std::vector<std::string> values(32);
    values[0] = MakeKey(0x01, 0x11) + ";Иванов И.И.";
    values[1] = ";Петров";  // an entry that came back empty from the device
    values[2] = MakeKey(0x81, 0x12) + ";";
    values[5] = ";Ёлкин; склад №2";
    const std::string file = FormatKeyBaseFile(values);
    // "Иванов" is plain Russian, so the file holds it in windows-1251, and its first letter is the
    // single byte C8 right after the 16-character key and its semicolon.
    EXPECT_EQ(file.substr(0, 18), MakeKey(0x01, 0x11) + ";\xC8");
    // Every slot ends with CRLF, empty slots too, so the two trailing empty slots end the file
    // with two CRLFs.
    EXPECT_EQ(file.substr(file.size() - 4), "\r\n\r\n");
    EXPECT_EQ(SplitText(file, "\r\n").size(), 32U);

    // Parsing with the same 32 slots gives back all 32 entries, empty ones included, and names
    // none of them invalid. Formatting them again must reproduce the file byte for byte.
    KeyBaseImport back = ParseKeyBaseFile(file, 32);
    EXPECT_EQ(back.values, values);
    EXPECT_TRUE(back.invalidLines.empty());
    EXPECT_EQ(FormatKeyBaseFile(back.values), file);
}

// Every file an export writes reads back as written, even where windows-1251 bytes would read
// otherwise: as valid UTF-8 (an upper-case letter before "І", "Ё" and the like), as a UTF-8 byte
// order mark or as UTF-16. Such a file is written in UTF-8; plain Russian stays windows-1251
// and Latin stays as it is.
TEST(KeyBaseFile, AnExportReadsBackAsWrittenWhateverItsWindows1251BytesLookLike) {
    testsupport::TempFolder folder;
    const std::string key = MakeKey(0x01, 0x11);
    const struct {
        const char* what;
        std::vector<std::string> values;
        std::string bytes;  // the file, written by hand
    } cases[] = {
        {"ВІ beside Latin owners: C2 B2 is UTF-8 for ²",
         {key + ";ВІ", ";Ivanov"},
         key + ";\xD0\x92\xD0\x86\r\n;Ivanov\r\n"},
        {"ЛЁ and ПЁ",
         {";ЛЁ", key + ";ПЁ"},
         ";\xD0\x9B\xD0\x81\r\n" + key + ";\xD0\x9F\xD0\x81\r\n"},
        {"a lower-case letter before two of »: a three-byte UTF-8 character",
         {";е»»"},
         ";\xD0\xB5\xC2\xBB\xC2\xBB\r\n"},
        {"ВІ beside a plain Russian owner: windows-1251",
         {key + ";ВІ", ";Иванов"},
         key + ";\xC2\xB2\r\n;\xC8\xE2\xE0\xED\xEE\xE2\r\n"},
        {"Latin only", {key + ";Ivanov", ";"}, key + ";Ivanov\r\n;\r\n"},
        {"windows-1251 that would begin with a UTF-8 byte order mark",
         {"п»ї;Иванов"},
         "\xD0\xBF\xC2\xBB\xD1\x97;\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2\r\n"},
        {"windows-1251 that would begin like UTF-16", {"яю;x"}, "\xD1\x8F\xD1\x8E;x\r\n"},
        {"a text that begins with a byte order mark keeps it behind the one skipped",
         {"\xEF\xBB\xBF;Ёлка"},
         "\xEF\xBB\xBF\xEF\xBB\xBF;\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0\r\n"},
    };
    // The formatter must produce the hand-written bytes, and those bytes, once written to disk and
    // read back, must parse to the original UTF-8 values.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = FormatKeyBaseFile(c.values);
        EXPECT_EQ(file, c.bytes);
        std::string error;
        // Every case writes the same path. A second write replaces the file's content, as the
        // atomic-write test shows, so no case reads another case's bytes.
        const std::string path = folder.File("keys.txt");
        ASSERT_TRUE(WriteKeyBaseFile(path, file, error)) << error;
        std::string bytes;
        ASSERT_EQ(ReadKeyBaseFile(path, bytes), KeyFileRead::Ok);
        EXPECT_EQ(ParseKeyBaseFile(bytes, 32).values, c.values);
    }
}

TEST(KeyBaseFile, ANeverSetBaseIsThirtyTwoEmptyLines) {
    EXPECT_EQ(FormatKeyBaseFile(std::vector<std::string>(32)), Repeat("\r\n", 32));
}

// The file has two lines and up to 16 slots are allowed, and the result holds just the two
// entries. So the slot count is a maximum, not a size to pad to, and UTF-8 owners come back
// unchanged.
TEST(KeyBaseFile, UnicodeFilesAreReadAsTheyStand) {
    const std::string utf8 = MakeKey(0x01, 0x21) + ";Сидоров\r\n;Охрана\r\n";
    KeyBaseImport read = ParseKeyBaseFile(utf8, 16);
    EXPECT_EQ(read.values, (std::vector<std::string>{MakeKey(0x01, 0x21) + ";Сидоров", ";Охрана"}));
}

// The 40 owner lines carry no key and are valid. Reading stops after the first 32 lines, so the
// garbage line at the end is never checked.
TEST(KeyBaseFile, TheFirstSlotsLinesAreTakenAndTheRestIsNotRead) {
    std::string file;
    for (int i = 0; i < 40; ++i) {
        file += ";owner " + std::to_string(i) + "\r\n";
    }
    file += "garbage\r\n";
    KeyBaseImport read = ParseKeyBaseFile(file, 32);
    ASSERT_EQ(read.values.size(), 32U);
    EXPECT_EQ(read.values[31], ";owner 31");
    EXPECT_TRUE(read.invalidLines.empty()) << "line 41 is not taken";
}

TEST(KeyBaseFile, LinesAreTakenAsTheyStandAndThoseWithoutAValidKeyAreNamed) {
    const std::string good = MakeKey(0x01, 0x31) + ";Owner";
    std::string wrongCrc = MakeKey(0x01, 0x31);
    // The first character of the key text is the high digit of the CRC. Swapping it between '0'
    // and '1' always leaves a CRC that does not match the other bytes.
    wrongCrc[0] = wrongCrc[0] == '0' ? '1' : '0';
    struct Case {
        std::string line;
        bool valid;
    } cases[] = {
        {"", true},
        {";", true},
        {good, true},
        {Lower(good), true},  // either case
        {EncodePasswordAsKey("123") + ";Owner", true},
        {MakeKey(0x81, 0x31) + ";" + std::string(300, 'x'), true},  // an owner of any length
        {wrongCrc + ";Owner", false},
        {good.substr(0, 15) + ";Owner", false},
        {"0123;owner", false},
        {"Owner without a key", false},
        {MakeKey(0x01, 0x31), false},  // no ";": no key
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidKeyEntry(c.line), c.valid) << c.line;
        const std::string file = ";first\r\n" + c.line + "\r\n;third\r\n";
        KeyBaseImport read = ParseKeyBaseFile(file, 32);
        EXPECT_EQ(read.values, (std::vector<std::string>{";first", c.line, ";third"})) << c.line;
        EXPECT_EQ(read.invalidLines, c.valid ? std::vector<size_t>{} : std::vector<size_t>{2})
            << c.line;
    }
}

TEST(KeyBaseFile, EveryLineEndEndsALine) {
    // No entry ever holds a line break, whichever line ends the file was written with.
    const std::string file = ";crlf\r\n;lf\n;cr\r;last";
    // CRLF counts as one line end, and a lone LF or a lone CR as one each, so the file gives four
    // entries. The last entry is taken although no line end follows it.
    EXPECT_EQ(ParseKeyBaseFile(file, 16).values,
              (std::vector<std::string>{";crlf", ";lf", ";cr", ";last"}));
    // Two LFs in a row are two line ends, which leaves an empty entry between ";a" and ";c".
    EXPECT_EQ(ParseKeyBaseFile(";a\n\n;c\n", 16).values,
              (std::vector<std::string>{";a", "", ";c"}));
}

// Both lines before the zero byte are read, and the line after it is dropped.
TEST(KeyBaseFile, TheContentEndsAtItsFirstZeroByte) {
    const std::string file = std::string(";a\r\n;b\r\n", 8) + std::string(1, '\0') + "junk\r\n";
    KeyBaseImport read = ParseKeyBaseFile(file, 16);
    EXPECT_EQ(read.values, (std::vector<std::string>{";a", ";b"}));
}

// Only the first semicolon divides, so the owner keeps any later ones. Text without a semicolon
// gives an empty key and an empty owner.
TEST(KeyBaseFile, SplitsAnEntryAtItsFirstSemicolon) {
    EXPECT_EQ(SplitKeyEntry("KEY;Owner;more").key, "KEY");
    EXPECT_EQ(SplitKeyEntry("KEY;Owner;more").owner, "Owner;more");
    EXPECT_EQ(SplitKeyEntry("no semicolon").key, "");
    EXPECT_EQ(SplitKeyEntry("no semicolon").owner, "");
}

// A missing file and a folder both fail to open, and 70000 bytes is beyond the size limit. After
// each failure the output string still holds what it held before.
TEST(KeyBaseFileAccess, ReadsUpToTheLimitAndSaysWhyNot) {
    testsupport::TempFolder folder;
    std::string bytes = "untouched";
    EXPECT_EQ(ReadKeyBaseFile(folder.File("missing"), bytes), KeyFileRead::CannotOpen);
    EXPECT_EQ(ReadKeyBaseFile(folder.Path(), bytes), KeyFileRead::CannotOpen) << "a folder";
    EXPECT_EQ(ReadKeyBaseFile(folder.Write("big", std::string(70000, ';')), bytes),
              KeyFileRead::TooLarge);
    EXPECT_EQ(bytes, "untouched");
    // A file of exactly kKeyFileSizeLimit bytes is read in full, so the limit is inclusive.
    const std::string limit(kKeyFileSizeLimit, ';');
    EXPECT_EQ(ReadKeyBaseFile(folder.Write("limit", limit), bytes), KeyFileRead::Ok);
    EXPECT_EQ(bytes, limit);
}

// A file saved by an editor with a UTF-8 byte order mark has its first key read; a file that is
// not text (UTF-16 in either order, a zero byte) is refused with its reason and nothing of it
// is taken.
TEST(KeyBaseFileAccess, AByteOrderMarkIsSkippedAndAFileThatIsNotTextRefused) {
    testsupport::TempFolder folder;
    const std::string key = MakeKey(0x01, 0x51);
    const struct {
        const char* what;
        std::string bytes;
        KeyFileRead read;
        int error;                        // with NotText
        std::vector<std::string> values;  // with Ok
        std::string reason = {};          // with NotText, as the user is told it
    } cases[] = {
        {"byte order mark",
         "\xEF\xBB\xBF" + key + ";Сидоров\r\n;Охрана\r\n",
         KeyFileRead::Ok,
         0,
         {key + ";Сидоров", ";Охрана"}},
        {"byte order mark and windows-1251",
         "\xEF\xBB\xBF" + key + Utf8ToCp1251(";Сидоров\r\n"),
         KeyFileRead::Ok,
         0,
         {key + ";Сидоров"}},
        {"UTF-16 LE",
         std::string("\xFF\xFE;\0a\0\r\0\n\0", 10),
         KeyFileRead::NotText,
         kUtf16TextError,
         {},
         "файл в кодировке UTF-16, она не поддерживается"},
        {"UTF-16 BE",
         std::string("\xFE\xFF\0;\0a\0\r\0\n", 10),
         KeyFileRead::NotText,
         kUtf16TextError,
         {},
         "файл в кодировке UTF-16, она не поддерживается"},
        {"zero byte",
         key + ";a\r\n" + std::string(1, '\0') + ";b\r\n",
         KeyFileRead::NotText,
         kZeroByteTextError,
         {},
         "в тексте нулевой байт (строка 2, позиция 1)"},
        {"zero byte in a windows-1251 owner after a byte order mark",
         "\xEF\xBB\xBF" + key + Utf8ToCp1251(";Сидоров") + std::string(1, '\0'),
         KeyFileRead::NotText,
         kZeroByteTextError,
         {},
         "в тексте нулевой байт (строка 1, позиция 25)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = "untouched";
        // errno is cleared first so that a value left by an earlier call cannot pass for the
        // expected error.
        errno = 0;
        ASSERT_EQ(ReadKeyBaseFile(folder.Write("keys.txt", c.bytes), bytes), c.read);
        if (c.read != KeyFileRead::Ok) {
            const int error = errno;
            EXPECT_EQ(error, c.error);
            EXPECT_EQ(bytes, c.bytes) << "the bytes, for the place of the fault";
            EXPECT_EQ(NotTextReason(bytes, error), c.reason);
            continue;
        }
        // Both accepted files give UTF-8 values, whether the text after the byte order mark is
        // UTF-8 or windows-1251.
        const KeyBaseImport read = ParseKeyBaseFile(bytes, 32);
        EXPECT_EQ(read.values, c.values);
        EXPECT_TRUE(read.invalidLines.empty());
    }
}

TEST(KeyBaseFileAccess, WritesAtomicallyAndKeepsNewFilesPrivate) {
    testsupport::TempFolder folder;
    std::string error;
    const std::string path = folder.File("keys.txt");
    ASSERT_TRUE(WriteKeyBaseFile(path, ";a\r\n", error)) << error;
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Only the permission bits are compared: a new file must be readable and writable by its owner
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    ASSERT_TRUE(WriteKeyBaseFile(path, ";b\r\n", error)) << error;
    EXPECT_EQ(folder.Read("keys.txt"), ";b\r\n");

    // A folder that does not exist makes the write fail and fills the error text.
    EXPECT_FALSE(WriteKeyBaseFile(folder.File("no/such/folder/keys.txt"), ";c\r\n", error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
