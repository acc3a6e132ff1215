/*
 * Tests for CConfig, the ini-file store, and for the saturating leading-number readers. Each file
 * test writes a fixture or literal bytes into a fresh TempFolder, points the config at that folder
 * with SetFolder, then calls Load and Save and compares the bytes on disk or what the getters
 * return. The store tests stay in memory and use SetValue, ToText and the entry enumerators. Every
 * file test sets the folder before it calls Load or Save.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <filesystem>
#include <string_view>

#include "FileConditions.h"
#include "TempFolder.h"
#include "base/Config.h"
#include "base/FileHelpers.h"
#include "base/SystemErrors.h"

namespace {

// Reads a fixture from the CORE_TEST_DATA folder. A failed read records a test failure that names
// the fixture, and the string is returned as the read left it.
std::string ReadFixture(const std::string& name) {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(std::string(CORE_TEST_DATA) + "/" + name, bytes)) << name;
    return bytes;
}

// Loads a fixture from a temporary copy, saves it and returns the saved bytes.
std::string LoadAndSave(const testsupport::TempFolder& dir, const std::string& fixture,
                        CConfig& config) {
    // Only the temporary copy is loaded and saved, so Save can never overwrite the fixture.
    dir.Write("test.ini", ReadFixture(fixture));
    config.SetFolder(dir.Path());
    EXPECT_TRUE(config.Load("test.ini"));
    EXPECT_TRUE(config.Save());
    return dir.Read("test.ini");
}

// The file saved from edge-cases.ini must match edge-cases.saved.ini byte for byte. The lookups
// that follow check which of the repeated or odd lines were kept.
TEST(ConfigFile, LoadAndSaveNormalisesAsDocumented) {
    testsupport::TempFolder dir;
    CConfig config;
    std::string saved = LoadAndSave(dir, "edge-cases.ini", config);
    EXPECT_EQ(saved, ReadFixture("edge-cases.saved.ini"));

    EXPECT_EQ(config.GetString("Main", "Timeout"), "8");  // last value, first position
    EXPECT_EQ(config.GetString("Main", "Channel"), "Channel.USB");
    EXPECT_EQ(config.GetString("Main", "Ignored", "absent"),
              "absent");                                         // below the repeated header
    EXPECT_EQ(config.GetString("Channel.NET", "Port"), "5000");  // last line without CR LF
    // The sentinel shows that GetValue overwrites its output with an empty string for a line that
    // has a key but no '='. It also returns true there, so it is not treated as missing.
    std::string value = "unchanged";
    EXPECT_TRUE(config.GetValue("Main", "LoneWord", value));
    EXPECT_EQ(value, "");
}

// A file with LF line ends is parsed like one with CR LF, and its saved form is compared with its
// own expected file.
TEST(ConfigFile, LfOnlyFileReadsLikeCrLf) {
    testsupport::TempFolder dir;
    CConfig config;
    EXPECT_EQ(LoadAndSave(dir, "lf-only.ini", config), ReadFixture("lf-only.saved.ini"));
}

TEST(ConfigFile, CrNotFollowedByLfStaysInTheLine) {
    CConfig config;
    // ParseText parses text without a file. Only CR LF ends a line, so the lone CR stays inside
    // the value.
    config.ParseText("[S]\r\nkey=a\rb\r\n");
    EXPECT_EQ(config.GetString("S", "key"), "a\rb");
}

TEST(ConfigFile, MissingFileLeavesTheStoreEmpty) {
    testsupport::TempFolder dir;
    CConfig config;
    config.SetFolder(dir.Path());
    // This value is set before Load. The empty section list afterwards shows that even a failed
    // Load clears the store.
    config.SetValue("Main", "Timeout", "3");
    EXPECT_FALSE(config.Load("missing.ini"));
    EXPECT_TRUE(config.GetSections().empty());
    EXPECT_FALSE(config.Load(nullptr));
}

TEST(ConfigFile, FailedSaveKeepsTheOldFile) {
    testsupport::TempFolder dir;
    dir.Write("test.ini", "[Main]\r\nTimeout=5\r\n\r\n");
    CConfig config;
    config.SetFolder(dir.Path());
    ASSERT_TRUE(config.Load("test.ini"));
    // The 4096-byte value makes the saved text larger than the 1024-byte file size limit set
    // below, so the write must fail.
    config.SetValue("Main", "Timeout", std::string(4096, '9'));

    // A file size limit makes the write fail the way a full disk does, also for root.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignoring it makes the
    // write fail with an error instead, and the old handler is put back afterwards.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Only Save runs under the small limit. The limit is restored right after, so later reads and
    // writes of the test are not cut.
    bool saved = config.Save();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    // The old bytes are intact, so Save writes the new text somewhere else first and replaces the
    // file only when that write succeeds.
    EXPECT_EQ(dir.Read("test.ini"), "[Main]\r\nTimeout=5\r\n\r\n");
    // Exactly one entry in the folder means the partly written temporary file was removed after
    // the failure.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        ++files;
    }
    EXPECT_EQ(files, 1) << "the temporary file was left behind";
}

// An ini file that is a named pipe or a folder is neither read nor replaced, and nothing waits
// on the pipe.
TEST(ConfigFile, AFileThatIsNoFileIsNeitherReadNorReplaced) {
    testsupport::TempFolder dir;
    testsupport::NamedPipe pipe(dir.File("pipe.ini"));
    // A directory that carries an ini file's name.
    ASSERT_EQ(::mkdir(dir.File("folder.ini").c_str(), 0700), 0);
    for (const char* name : {"pipe.ini", "folder.ini"}) {
        SCOPED_TRACE(name);
        CConfig config;
        config.SetFolder(dir.Path());
        EXPECT_FALSE(config.Load(name));
        config.SetValue("Main", "Timeout", "9");
        // Save is refused as well. The checks below confirm that neither the pipe nor the folder
        // was replaced.
        EXPECT_FALSE(config.Save());
    }
    EXPECT_FALSE(pipe.WasWaitedOn());
    EXPECT_TRUE(pipe.Exists());
    EXPECT_TRUE(IsDirectory(dir.File("folder.ini")));
}

// The text in UTF-16 (an ASCII text: each character and a zero byte, in the order's place), with
// its byte order mark when `mark`.
std::string Utf16(std::string_view text, bool bigEndian, bool mark) {
    // A big-endian mark is FE FF and a little-endian one is FF FE. With no mark the string starts
    // directly with the first character.
    std::string bytes = !mark ? "" : bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : text) {
        // Big-endian puts the zero byte first, so "A" becomes a zero byte then 'A'; little-endian
        // gives 'A' then a zero byte.
        bytes += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
    }
    return bytes;
}

// "Main: Channel=Channel.NET, ;comment | Channel.NET: Port=4001": every section with its entries.
std::string DescribeSections(const CConfig& config) {
    std::string text;
    for (const ConfigSection& section : config.GetSections()) {
        // Only the first section has no " | " before it, because text is still empty at that
        // point.
        text += (text.empty() ? "" : " | ") + section.name + ":";
        for (size_t i = 0; i < section.entries.size(); ++i) {
            const ConfigEntry& e = section.entries[i];
            text += (i == 0 ? " " : ", ") +
                    (e.key == CConfig::kCommentKey ? ";" + e.value : e.key + "=" + e.value);
        }
    }
    return text;
}

// Ini files as editors save them: a UTF-8 byte order mark is no part of the first line, and a
// file that is not text (UTF-16 in either order, with or without its mark, or a zero byte) is
// refused with its reason and never replaced.
TEST(ConfigFile, ByteOrderMarksAndFilesThatAreNotText) {
    const std::string settings = "[Main]\r\nChannel=Channel.NET\r\n[Channel.NET]\r\nPort=4001\r\n";
    const std::string read = "Main: Channel=Channel.NET | Channel.NET: Port=4001";
    // The exact Russian message the user is shown for any UTF-16 file, whether or not it has a
    // mark.
    const std::string utf16 = "файл в кодировке UTF-16, она не поддерживается";
    const struct {
        const char* what;
        std::string bytes;
        std::string sections;  // what is read, when the file is taken
        int error;             // why it is refused, else 0
        std::string told;      // the reason as the user is told it
    } cases[] = {
        {"CR LF", settings, read, 0, ""},
        {"LF", "[Main]\nChannel=Channel.NET\n[Channel.NET]\nPort=4001\n", read, 0, ""},
        {"byte order mark", "\xEF\xBB\xBF" + settings, read, 0, ""},
        {"byte order mark before a comment",
         "\xEF\xBB\xBF;comment\r\n[Main]\r\n;kept\r\nTimeout=7\r\n", "Main: ;kept, Timeout=7", 0,
         ""},
        {"byte order mark alone", "\xEF\xBB\xBF", "", 0, ""},
        {"byte order mark in the middle", "[Main]\r\n\xEF\xBB\xBFTimeout=7\r\n",
         "Main: \xEF\xBB\xBFTimeout=7", 0, ""},
        {"UTF-16 LE", Utf16(settings, false, true), "", kUtf16TextError, utf16},
        {"UTF-16 BE", Utf16(settings, true, true), "", kUtf16TextError, utf16},
        {"UTF-16 mark alone", "\xFF\xFE", "", kUtf16TextError, utf16},
        {"UTF-16 LE without its mark", Utf16(settings, false, false), "", kZeroByteTextError,
         "в тексте нулевой байт (строка 1, позиция 2)"},
        // A line ends at LF; a character of UTF-8 and a byte that starts none take one place.
        {"zero byte", "[Main]\r\nTimeout=7" + std::string(1, '\0') + "\r\n", "", kZeroByteTextError,
         "в тексте нулевой байт (строка 2, позиция 10)"},
        {"zero byte after Russian", "[Main]\r\nName=Щит\xC0\t" + std::string(1, '\0'), "",
         kZeroByteTextError, "в тексте нулевой байт (строка 2, позиция 11)"},
        {"byte order mark and a zero byte", "\xEF\xBB\xBF[Main]\r\n" + std::string(1, '\0'), "",
         kZeroByteTextError, "в тексте нулевой байт (строка 2, позиция 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempFolder dir;
        dir.Write("test.ini", c.bytes);
        CConfig config;
        config.SetFolder(dir.Path());
        // Load succeeds exactly when the case expects no error.
        EXPECT_EQ(config.Load("test.ini"), c.error == 0);
        // On a mismatch, the failure message shows the system text for the error number that was
        // actually read.
        EXPECT_EQ(config.GetReadError(), c.error) << SystemErrorText(config.GetReadError());
        // The told text names the line and position of a zero byte. In "Name=Щит\xC0\t" five ASCII
        // bytes, three two-byte letters, the stray byte and the tab take ten places, so the zero
        // byte is at position 11. UTF-16 LE without a mark gives '[' and then a zero byte, which
        // is position 2.
        EXPECT_EQ(config.GetReadErrorText(), c.told);
        EXPECT_EQ(DescribeSections(config), c.sections);
        config.SetValue("Main", "Timeout", "9");
        std::string reason;
        // Save on a refused file fails and hands back the same reason text that Load gave.
        EXPECT_EQ(config.Save(&reason), c.error == 0);
        if (c.error != 0) {
            // Save leaves errno set to the same code that the read reported.
            EXPECT_EQ(errno, c.error);
            EXPECT_EQ(reason, c.told);
            EXPECT_EQ(dir.Read("test.ini"), c.bytes) << "a file that is not text is kept";
        }
    }
}

TEST(ConfigFile, SaveIntoMissingFolderFails) {
    testsupport::TempFolder dir;
    // The file name is given to the constructor, so Save has a target without any Load. Only the
    // folder is missing here.
    CConfig config("test.ini");
    config.SetFolder(dir.File("no-such-folder"));
    config.SetValue("Main", "Timeout", "9");
    EXPECT_FALSE(config.Save());
}

TEST(ConfigStore, LookupsAreExactAndCaseSensitive) {
    CConfig config;
    config.SetValue("Main", "Timeout", "7");
    std::string value;
    EXPECT_TRUE(config.GetValue("Main", "Timeout", value));
    EXPECT_FALSE(config.GetValue("main", "Timeout", value));
    EXPECT_FALSE(config.GetValue("Main", "timeout", value));
    // An empty key finds nothing, even in a section that exists.
    EXPECT_FALSE(config.GetValue("Main", "", value));
    // Lookups do not trim, so a key with a leading blank is a different key and FindEntry returns
    // a null pointer.
    EXPECT_EQ(config.FindEntry("Main", " Timeout"), nullptr);
}

TEST(ConfigStore, GetIntTakesTheLeadingNumber) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {{"12abc", 12}, {"abc", 0}, {"  -4", -4},
                 {"+7", 7},     {"", 0},    {"99999999999", INT_MAX}};
    // Leading blanks and a sign are accepted, and digits stop at the first non-digit. Text with no
    // number gives 0, not the default, and an overflow saturates at INT_MAX.
    for (const Case& c : cases) {
        CConfig config;
        config.SetValue("Main", "Timeout", c.text);
        EXPECT_EQ(config.GetInt("Main", "Timeout", 5), c.expected) << c.text;
    }
    CConfig empty;
    // The default 5 is returned only when the key is absent.
    EXPECT_EQ(empty.GetInt("Main", "Timeout", 5), 5);
}

TEST(ConfigStore, SetValueKeepsPlacesAndAppendsComments) {
    CConfig config;
    // An empty section name or an empty key is rejected, and nothing is stored.
    EXPECT_FALSE(config.SetValue("", "k", "v"));
    EXPECT_FALSE(config.SetValue("S", "", "v"));
    config.SetValue("S", "a", "1");
    config.SetValue("S", ";", "first");
    // A comment line is added again even when its text repeats: key ";" appends a line and never
    // replaces one.
    config.SetValue("S", ";", "first");
    config.SetValue("S", "b", "2");
    // An existing key is replaced at its first position, so a=3 stays above the comments.
    config.SetValue("S", "a", "3");
    // Each line ends in CR LF, and each section ends with a blank line.
    EXPECT_EQ(config.ToText(), "[S]\r\na=3\r\n;first\r\n;first\r\nb=2\r\n\r\n");
    std::string value;
    EXPECT_FALSE(config.GetValue("S", ";", value));  // comments are never found
    // AddSection returns false for a section that already exists.
    EXPECT_FALSE(config.AddSection("S"));
    EXPECT_TRUE(config.AddSection("T"));
}

// Room made ahead changes nothing that is stored: places, replacements and other sections stay.
TEST(ConfigStore, ReservedEntriesKeepPlacesAndValues) {
    CConfig config;
    config.SetValue("S", "a", "1");
    config.ReserveEntries("S", 3);
    // Reserving room under an empty section name adds no section to the text below.
    config.ReserveEntries("", 3);
    config.SetValue("S", "b", "2");
    config.SetValue("S", "a", "3");
    config.SetValue("S", "c", "4");
    config.ReserveEntries("T", 2);
    config.SetValue("T", "x", "5");
    // T follows S because sections keep the order in which they were created.
    EXPECT_EQ(config.ToText(), "[S]\r\na=3\r\nb=2\r\nc=4\r\n\r\n[T]\r\nx=5\r\n\r\n");
    EXPECT_EQ(config.GetEntryCount("S"), 3);
}

TEST(ConfigStore, EntryEnumerationSkipsComments) {
    CConfig config;
    config.SetValue("S", ";", "comment");
    config.SetValue("S", "a", "1");
    config.SetValue("S", "b", "2");
    // The comment is not counted: three lines, two entries.
    EXPECT_EQ(config.GetEntryCount("S"), 2);
    // A missing section gives -1, which sets it apart from a section with no entries.
    EXPECT_EQ(config.GetEntryCount("missing"), -1);
    std::string key, value;
    // The index counts only real entries, so 1 is "b" even though a comment comes first. The call
    // returns 1 when it finds an entry and 0 when the index is out of range.
    EXPECT_EQ(config.GetEntryAt("S", 1, key, value), 1);
    EXPECT_EQ(key + "=" + value, "b=2");
    EXPECT_EQ(config.GetEntryAt("S", 2, key, value), 0);
    EXPECT_EQ(config.GetEntryAt("S", -1, key, value), 0);
    // RemoveValue returns 1 when it removes an entry and 0 when the key is already gone.
    EXPECT_EQ(config.RemoveValue("S", "a"), 1);
    EXPECT_EQ(config.RemoveValue("S", "a"), 0);
    EXPECT_EQ(config.GetEntryCount("S"), 1);
}

}  // namespace

namespace {

TEST(LeadingNumbers, ReadTheLeadingDecimalAndSaturate) {
    struct Case {
        const char* text;
        int64_t wide;
        int narrow;
    } cases[] = {
        {"", 0, 0},
        {"abc", 0, 0},
        {"  12abc", 12, 12},
        {"+7", 7, 7},
        {"-1", -1, -1},
        {"4294967295", 4294967295LL, INT_MAX},
        {"-2147483649", -2147483649LL, INT_MIN},
        {"9223372036854775807", INT64_MAX, INT_MAX},
        {"99999999999999999999", INT64_MAX, INT_MAX},
        {"-9223372036854775808", INT64_MIN, INT_MIN},
        {"-99999999999999999999", INT64_MIN, INT_MIN},
    };
    // "4294967295" fits in int64 but is above INT_MAX, so the narrow reader clamps it. Twenty
    // nines overflow int64 as well and saturate both readers at their maximum.
    for (const Case& c : cases) {
        EXPECT_EQ(LeadingInt64(c.text), c.wide) << c.text;
        EXPECT_EQ(LeadingInt(c.text), c.narrow) << c.text;
    }
}

}  // namespace
