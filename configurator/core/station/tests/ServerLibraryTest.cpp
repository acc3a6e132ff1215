// Finding and binding the station client libraries beside the executable: the real
// RV_ServerClientLib.so and a library that lacks rvc_IOCtrl lie in this test's folder.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "TempFolder.h"
#include "base/FileHelpers.h"
#include "station/RVC_Client.h"
#include "station/RVC_ClientProxy.h"

namespace {

// The library the loader must refuse; its rvc_Finalize writes a line to the marker file.
const std::string kIncomplete = "rv_serverclientlib_noioctl.so";
const std::string kComplete = "RV_ServerClientLib.so";

// RTLD_NOLOAD only finds a library already in the process and never loads one; dlclose drops the
// reference that the lookup took.
bool IsLoaded(const std::string& path) {
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (module == nullptr) {
        return false;
    }
    ::dlclose(module);
    return true;
}

class ServerClientLibraries : public ::testing::Test {
protected:
    // Each test gets its own marker file in a fresh temporary folder, so the finalize lines it
    // counts are its own.
    void SetUp() override {
        ::setenv("IRVAK_TEST_FINALIZE_MARKER", folder_.File("finalized").c_str(), 1);
    }
    void TearDown() override { ::unsetenv("IRVAK_TEST_FINALIZE_MARKER"); }

    const std::string exeFolder_ = GetExecutableFolder();
    testsupport::TempFolder folder_;
};

TEST_F(ServerClientLibraries, OnlyTheCompleteOneStaysLoaded) {
    ASSERT_TRUE(IsDirectory(exeFolder_));
    const std::string incomplete = JoinPath(exeFolder_, kIncomplete);
    const std::string complete = JoinPath(exeFolder_, kComplete);

    // Both names match "rv_serverclientlib*.so" without regard to case.
    ASSERT_EQ(LoadServerClientLibraries(), 1u);
    const auto& libraries = GetServerClientLibraries();
    ASSERT_EQ(libraries.size(), 1u);
    EXPECT_EQ(libraries[0]->GetPath(), complete);
    EXPECT_EQ(GetFirstServerClientLibrary(), libraries[0].get());
    EXPECT_TRUE(IsLoaded(complete));
    // The other one was finalised, then freed.
    EXPECT_EQ(folder_.Read("finalized"), "rvc_Finalize\n");
    // Once refused, the incomplete library is no longer found in the process.
    EXPECT_FALSE(IsLoaded(incomplete));
    // The information text arrives as UTF-8.
    EXPECT_NE(libraries[0]->GetInfoText().find("Клиент сервера ПЦН"), std::string::npos);
    EXPECT_NE(libraries[0]->GetInfoText().find("encoding=\"UTF-8\""), std::string::npos);

    // Later calls only count.
    EXPECT_EQ(LoadServerClientLibraries(folder_.Path()), 1u);
    EXPECT_EQ(GetServerClientLibraries().size(), 1u);
    // Still one line, so the second call neither loaded nor refused the incomplete library again.
    EXPECT_EQ(folder_.Read("finalized"), "rvc_Finalize\n");
}

TEST_F(ServerClientLibraries, AProxyThatCannotLoad) {
    CRVC_ClientProxy missing;
    // The temporary folder holds no such file, so Load fails and no client can be made.
    EXPECT_FALSE(missing.Load(folder_.File("rv_serverclientlib.so")));
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(missing.CreateClient(), nullptr);

    CRVC_ClientProxy incomplete;
    EXPECT_FALSE(incomplete.Load(JoinPath(exeFolder_, kIncomplete)));
    EXPECT_FALSE(incomplete.IsLoaded());
    // A proxy that loads the incomplete library directly also finalises it before it frees it.
    EXPECT_EQ(folder_.Read("finalized"), "rvc_Finalize\n");
    EXPECT_FALSE(IsLoaded(JoinPath(exeFolder_, kIncomplete)));
}

TEST_F(ServerClientLibraries, AClientWithoutSessionRefusesEverything) {
    // Built with nullptr, the client has no session: its handle is -1 and every call answers
    // kNoSession.
    CRVC_Client client(nullptr);
    std::string xml = "kept";
    size_t written = 5;
    uint8_t out[4];
    EXPECT_EQ(client.GetHandle(), -1);
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(client.QueryText(), "");
    EXPECT_EQ(client.GetDeviceByNumber(1, xml), CRVC_Client::kNoSession);
    EXPECT_EQ(client.GetObjectByDeviceId(1, xml), CRVC_Client::kNoSession);
    // Failed queries leave the caller's string as it was.
    EXPECT_EQ(xml, "kept");
    EXPECT_EQ(client.Transparent(1, 9, out, 1, out, sizeof(out), written), CRVC_Client::kNoSession);
    // The count of bytes written is set to 0 even though the call fails.
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(client.Open("localhost", 5000, "", ""), CRVC_Client::kNoSession);
}

}  // namespace
