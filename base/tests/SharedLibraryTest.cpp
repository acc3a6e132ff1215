/*
 * Checks CSharedLibrary against the system math library, against a file that is not a library and
 * against a file that does not exist, including that each failure leaves an error text naming what
 * failed.
 */
#include <gtest/gtest.h>

#include <string>

#include "TempFolder.h"
#include "base/FileHelpers.h"
#include "base/SharedLibrary.h"

namespace {

TEST(SharedLibrary, BindsWhatTheLibraryExportsAndTellsWhyElse) {
    CSharedLibrary library;
    ASSERT_TRUE(library.Open("libm.so.6")) << library.GetError();
    EXPECT_TRUE(library.IsOpen());
    EXPECT_EQ(library.GetPath(), "libm.so.6");
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(library.Bind("cos", cosine));
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    int (*missing)() = nullptr;
    EXPECT_FALSE(library.Bind("no_such_function_here", missing));
    // A failed Bind leaves the pointer null, and the error names the missing symbol.
    EXPECT_EQ(missing, nullptr);
    EXPECT_NE(library.GetError().find("no_such_function_here"), std::string::npos);
    library.Close();
    EXPECT_FALSE(library.IsOpen());
    // After Close, even a symbol that bound before can no longer be bound.
    EXPECT_FALSE(library.Bind("cos", cosine));
}

TEST(SharedLibrary, AFileThatIsNoLibraryIsRefusedWithTheLoadersReason) {
    testsupport::TempFolder temp;
    const std::string path = temp.File("fake.so");
    // A file holding plain text is no loadable library, so Open must fail with the loader's reason
    // naming it.
    ASSERT_TRUE(WriteFileAtomically(path, "not an ELF file"));
    CSharedLibrary library;
    EXPECT_FALSE(library.Open(path));
    EXPECT_FALSE(library.IsOpen());
    EXPECT_NE(library.GetError().find("fake.so"), std::string::npos) << library.GetError();
    EXPECT_FALSE(library.Open(temp.File("missing.so")));
    EXPECT_NE(library.GetError().find("missing.so"), std::string::npos) << library.GetError();
}

}  // namespace
