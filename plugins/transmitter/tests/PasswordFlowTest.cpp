// The connection password block through the plug-in boundary: asked from the module's password
// provider, built with the entered password, and taken as the object's "Password" only once the
// device has accepted it. Also the default SIM PIN that the program hands over as configuration.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "TransmitterTypes.h"
#include "plugin_framework/PluginModule.h"
#include "transmitter/devices/PasswordProvider.h"

namespace {

// Searches kPluginIdentities linearly. An unknown id throws invalid_argument carrying the id, so a
// mistyped type fails the test while the module is being constructed.
const PluginIdentity& IdentityOf(std::string_view typeId) {
    for (const PluginIdentity& identity : kPluginIdentities) {
        if (typeId == identity.typeId) {
            return identity;
        }
    }
    throw std::invalid_argument(std::string(typeId));
}

// Answers with the passwords it was given, in order; nothing stands for "Отмена".
class CScriptedPasswords final : public CPasswordProvider {
public:
    explicit CScriptedPasswords(std::deque<std::optional<std::string>> answers)
        : answers_(std::move(answers)) {}
    // Counts every call, including the ones made after the script has run out. An exhausted script
    // answers nothing, exactly as a scripted cancel does.
    std::optional<std::string> AskNewPassword() override {
        ++asked;
        if (answers_.empty()) {
            return std::nullopt;
        }
        std::optional<std::string> answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    int asked = 0;

private:
    std::deque<std::optional<std::string>> answers_;
};

struct Reply {
    // Stays -1 when the handler never writes the status.
    int32_t status = -1;
    std::vector<uint8_t> output;  // cut to the output length
};

// One plug-in module in this process, driven through its entry points as the program does.
class CModuleUnderTest {
public:
    // Builds the module from the type's identity and its allocator, then calls Load before
    // CreateObject. Every later request goes to the object at index_.
    explicit CModuleUnderTest(std::string_view typeId)
        : module_(IdentityOf(typeId),
                  FindTransmitterType(typeId).makeAllocator(std::string(typeId))) {
        module_.Load();
        index_ = module_.CreateObject();
    }

    Reply Send(int32_t code, const void* input, uint32_t inputSize, size_t outputSize) {
        Reply reply;
        std::vector<uint8_t> output(outputSize);
        PluginRequest request{};
        request.size = sizeof(PluginRequest);
        request.input = input;
        request.inputSize = inputSize;
        // With no output size the request carries a null buffer of size 0.
        request.output = output.empty() ? nullptr : output.data();
        request.outputSize = static_cast<uint32_t>(output.size());
        module_.HandleRequest(index_, code, &request, &reply.status);
        // Trims the buffer to the reported output length, but never lets it grow past the buffer
        // that was actually supplied.
        output.resize(std::min<size_t>(request.outputLength, output.size()));
        reply.output = std::move(output);
        return reply;
    }
    Reply Build(int32_t command) {
        return Send(kPluginRequestBuildCommand, &command, sizeof command, 8192);
    }
    // The device's answer travels in the request's output field, while the input carries the
    // command code; only the status is returned.
    Reply Accept(int32_t command, std::vector<uint8_t> answer) {
        Reply reply;
        PluginRequest request{};
        request.size = sizeof(PluginRequest);
        request.input = &command;
        request.inputSize = sizeof command;
        request.output = answer.data();
        request.outputSize = static_cast<uint32_t>(answer.size());
        module_.HandleRequest(index_, kPluginRequestAcceptAnswer, &request, &reply.status);
        return reply;
    }
    void ImportConfig(const std::string& text) {
        // Passes the text with its terminating zero, hence size() + 1.
        EXPECT_EQ(Send(kPluginRequestImportConfig, text.c_str(), text.size() + 1, 0).status, 0);
    }
    // The value of a configuration key, or nothing when the key is absent.
    std::optional<std::string> Config(const std::string& key) {
        // Sends the key with its terminating zero into a 256-byte output. Any nonzero status is
        // taken to mean the key is absent.
        Reply reply = Send(kPluginRequestExportConfig, key.c_str(), key.size() + 1, 256);
        if (reply.status != 0) {
            return std::nullopt;
        }
        return std::string(reinterpret_cast<const char*>(reply.output.data()));
    }

private:
    CPluginModule module_;
    int32_t index_ = -1;
};

class PasswordFlowTest : public ::testing::Test {
protected:
    // The password provider is set globally, so it is cleared after every test; otherwise a
    // leftover script would answer in later tests.
    void TearDown() override { SetPasswordProvider(nullptr); }

    std::shared_ptr<CScriptedPasswords> Script(std::deque<std::optional<std::string>> answers) {
        auto provider = std::make_shared<CScriptedPasswords>(std::move(answers));
        // Installs the provider before returning it, so the test can still inspect asked
        // afterwards.
        SetPasswordProvider(provider);
        return provider;
    }
};

TEST_F(PasswordFlowTest, Block141CarriesTheEnteredPasswordAndTakesEffectWhenAccepted) {
    CModuleUnderTest module("SPI.Irvak.W6.01");
    module.ImportConfig("ID=3\r\nPassword=85207\r\n");
    auto provider = Script({"Пароль1234"});
    // Block 141 is built from the single scripted answer; the password is asked for once, during
    // the build itself.
    Reply built = module.Build(141);
    ASSERT_EQ(built.status, 0);
    const std::vector<uint8_t> expected = {0xAA, 0xCF, 0xE0, 0xF0, 0xEE, 0xEB, 0xFC, 0x31,
                                           0x32, 0,    0,    0,    0,    0,    0,    0,
                                           0,    0,    0,    0,    0,    0,    0,    0};
    EXPECT_EQ(built.output, expected);
    EXPECT_EQ(provider->asked, 1);
    // Not accepted yet: the old password stays in force.
    EXPECT_EQ(module.Config("Password"), "85207");
    // An accepted answer with an empty body is enough to make the built password the stored
    // Password.
    EXPECT_EQ(module.Accept(141, {}).status, 0);
    EXPECT_EQ(module.Config("Password"), "Пароль1234");  // all ten characters are kept
}

TEST_F(PasswordFlowTest, AFailedTransferLeavesThePasswordAndTheNextOneCounts) {
    CModuleUnderTest module("SPI.Irvak.R6");
    module.ImportConfig("Password=85207\r\n");
    Script({"first", "second"});
    Reply first = module.Build(13);
    ASSERT_EQ(first.status, 0);
    // Block 13 is eight bytes, and the password is padded with spaces: "first" takes five bytes
    // and three spaces follow.
    EXPECT_EQ(first.output, std::vector<uint8_t>({'f', 'i', 'r', 's', 't', ' ', ' ', ' '}));
    // The transfer of the first block failed: no answer reaches the plug-in.
    EXPECT_EQ(module.Config("Password"), "85207");
    // The rebuild asks for a password again and takes "second". Acceptance applies the password of
    // the latest built block.
    ASSERT_EQ(module.Build(13).status, 0);
    EXPECT_EQ(module.Accept(13, {}).status, 0);
    EXPECT_EQ(module.Config("Password"), "second");
    // A repeated answer without a new block changes nothing more.
    EXPECT_EQ(module.Accept(13, {}).status, 0);
    EXPECT_EQ(module.Config("Password"), "second");
}

TEST_F(PasswordFlowTest, WithoutProviderCancelOrEmptyPasswordTheBuildFails) {
    CModuleUnderTest module("SPI.PV.02");
    module.ImportConfig("Password=85207\r\n");
    // With no provider installed the build fails without asking. That is why asked ends at 2,
    // counting only the two scripted calls.
    EXPECT_EQ(module.Build(141).status, 1);  // no provider
    auto provider = Script({std::nullopt, std::string()});
    EXPECT_EQ(module.Build(141).status, 1);  // "Отмена"
    EXPECT_EQ(module.Build(141).status, 1);  // an empty password
    EXPECT_EQ(provider->asked, 2);
    // Accepting after only failed builds leaves the imported password in place.
    EXPECT_EQ(module.Accept(141, {}).status, 0);
    EXPECT_EQ(module.Config("Password"), "85207");
}

TEST_F(PasswordFlowTest, ABufferTooSmallIsRefusedBeforeAsking) {
    CTransmitterUnderTest device("SPI.Irvak.L3.02");
    auto provider = Script({"secret"});
    // 23 bytes is one byte short of the 24 that block 141 fills in the first test. The size check
    // comes before the dialog, so asked stays 0.
    std::vector<uint8_t> buffer(23);
    uint32_t length = 0;
    EXPECT_FALSE(device->BuildCommand(141, buffer, length));
    EXPECT_EQ(provider->asked, 0);
}

TEST(DefaultSimPinTest, ComesFromTheConfigurationKey) {
    struct Case {
        const char* config;
        const char* pin;
    };
    // An absent key and an empty value both fall back to "8461"; only a non-empty value replaces
    // it.
    const Case cases[] = {
        {"", "8461"},
        {"DefaultSimPin=\r\n", "8461"},
        {"DefaultSimPin=1234\r\n", "1234"},
    };
    for (const Case& c : cases) {
        CTransmitterUnderTest device("SPI.Irvak.R6.03");
        device->ImportConfig(c.config);
        std::vector<uint8_t> block(160);
        uint32_t length = 0;
        ASSERT_TRUE(device->BuildCommand(143, block, length));
        // Block 143 carries the PIN twice, at bytes 28 to 31 and 92 to 95, and both copies must
        // match.
        EXPECT_EQ(std::string(block.begin() + 28, block.begin() + 32), c.pin) << c.config;
        EXPECT_EQ(std::string(block.begin() + 92, block.begin() + 96), c.pin) << c.config;
        EXPECT_EQ(kDefaultSimPinKey, "DefaultSimPin");
    }
}

TEST(DefaultSimPinTest, TheOlderSimBlockSendsNoDefault) {
    CTransmitterUnderTest device("SPI.Irvak.R6");
    device->ImportConfig("DefaultSimPin=1234\r\n");
    // Filling the buffer with 0x5A makes sure that every one of the 24 bytes is really written to
    // zero, and that the configured PIN is ignored for block 25.
    std::vector<uint8_t> block(24, 0x5A);
    uint32_t length = 0;
    ASSERT_TRUE(device->BuildCommand(25, block, length));
    EXPECT_EQ(block, std::vector<uint8_t>(24, 0));
}

}  // namespace
