// Blocks of any length written by command 77 and read by command 78 in pieces (83 to 86).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JobTestSupport.h"

namespace {

using devsim::SimAnswer;
using devsim::SimRequest;
using jobtest::JobFixture;

// The first field of each line is 0 for the opening line, 1 for a success and 2 for a failure, as
// the cases below use them.
const std::string kReadBlock =
    "0|78|Устройство: Тестовый модуль 1000, адрес: 50. Команда: Чтение конфигурации DVI";
const std::string kWriteBlock =
    "0|77|Устройство: Тестовый модуль 1000, адрес: 50. Команда: Запись конфигурации DVI";

class BlockTransferTest : public JobFixture {
protected:
    void SetUp() override {
        JobFixture::SetUp();
        StartOverNet();
        AddTransmitter();
        module_ = Add("EXT.TEST.1000", -1, jobtest::kDeviceId, jobtest::kFlaggedModule);
        ASSERT_NE(module_, nullptr);
    }
    // One command for the module's own object; the test reads only the posted lines and the
    // simulator's record.
    bool Run(int32_t code) { return Execute(module_, {{module_->GetObjectId(), code, 0}}); }
    // {offset, length} of each piece read, as the program asked for it.
    std::vector<std::pair<int, int>> PiecesRead() {
        // A command 86 request with four data bytes gives a 16-bit little-endian offset and
        // length; bytes {208, 0, 208, 0} give {208, 208}.
        std::vector<std::pair<int, int>> pieces;
        for (const SimRequest& request : Commands()) {
            if (request.code == 86 && request.data.size() == 4) {
                pieces.emplace_back(request.data[0] | request.data[1] << 8,
                                    request.data[2] | request.data[3] << 8);
            }
        }
        return pieces;
    }

    CDeviceObject* module_ = nullptr;
};

TEST_F(BlockTransferTest, ABlockIsReadInPieces) {
    struct Case {
        size_t size;
        size_t pieces;
    };
    // Pieces are at most 208 bytes. 500 = 208 + 208 + 84 gives 3 pieces, 208 fits in 1, and 8192 /
    // 208 = 39.4 rounds up to 40.
    for (const Case c : {Case{500, 3}, Case{208, 1}, Case{8192, 40}}) {
        SCOPED_TRACE(c.size);
        const std::vector<uint8_t> block =
            jobtest::PatternBytes(c.size, static_cast<uint8_t>(c.size));
        blocks_.SetBlock(jobtest::kFlaggedModule, block);
        // The simulator keeps earlier cases' requests, so only those after this count belong to
        // the present run.
        const size_t before = PiecesRead().size();
        EXPECT_TRUE(Run(78));
        EXPECT_EQ(Lines(), Framed({kReadBlock, "1|78| - OK"}));
        // Parameter 259 holds the block as hex text.
        EXPECT_EQ(Parameter(module_, 259), jobtest::HexText(block));
        const std::vector<std::pair<int, int>> pieces = PiecesRead();
        ASSERT_EQ(pieces.size() - before, c.pieces);
        using Pieces = std::vector<std::pair<int, int>>;
        if (c.size == 500) {
            const Pieces expected = {{0, 208}, {208, 208}, {416, 84}};
            EXPECT_EQ(Pieces(pieces.begin() + static_cast<long>(before), pieces.end()), expected);
        }
    }
    ExpectStoreMirrorsObjects();
}

TEST_F(BlockTransferTest, AnEmptyBlockGivesThePluginAnEmptyAnswer) {
    SetParameter(module_, 259, "AABB");
    EXPECT_TRUE(Run(78));
    EXPECT_EQ(Lines(), Framed({kReadBlock, "1|78| - OK"}));
    EXPECT_EQ(Parameter(module_, 259), "");
    // No piece is asked for when the block is empty, and the old value is replaced by an empty
    // one.
    EXPECT_TRUE(PiecesRead().empty());
}

TEST_F(BlockTransferTest, ReadFailures) {
    struct Case {
        const char* name;
        int code;
        devsim::CDeviceEngine::CommandHandler handler;
        std::string failure;
    };
    const Case cases[] = {
        {"announce refused", 84,
         [](const SimRequest&) {
             return SimAnswer{5, {}};
         },
         "2|84|Ошибка выполнения команды. Код = 5"},
        {"announce without a length", 84,
         [](const SimRequest&) {
             return SimAnswer{0, {}};
         },
         "2|84|Неверный формат ответа"},
        {"block larger than the buffer", 84,
         [](const SimRequest&) {
             // Read little-endian as in PiecesRead, 0x2001 is 8193, one byte more than the
             // 8192-byte block read above.
             return SimAnswer{0, {0x01, 0x20}};
         },
         "2|84|Неверный формат ответа"},
        {"piece refused", 86,
         [](const SimRequest&) {
             return SimAnswer{3, {}};
         },
         "2|86|Ошибка выполнения команды. Код = 3"},
        {"piece without its header", 86,
         [](const SimRequest&) {
             return SimAnswer{0, {0, 0}};
         },
         "2|86|Неверный формат ответа"},
        {"short piece", 86,
         [](const SimRequest& request) {
             // Echoes the four request bytes and gives 100 data bytes, fewer than the 208 asked
             // for the first piece of 300.
             SimAnswer answer{0, request.data};
             answer.data.resize(4 + 100, 0xEE);
             return answer;
         },
         "2|86|Недостаточно данных"},
    };
    blocks_.SetBlock(jobtest::kFlaggedModule, jobtest::PatternBytes(300));
    SetParameter(module_, 259, "AABB");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the working transfer.
        blocks_.Install(Engine());
        Engine().SetCommandHandler(c.code, c.handler);
        EXPECT_FALSE(Run(78));
        EXPECT_EQ(Lines(), Framed({kReadBlock, c.failure}));
        // A failed read leaves the parameter as it was.
        EXPECT_EQ(Parameter(module_, 259), "AABB");
    }
}

// Nothing of a block that cannot fit the buffer is asked for.
TEST_F(BlockTransferTest, AnOversizedBlockIsNotRead) {
    Engine().SetCommandHandler(84, [](const SimRequest&) { return SimAnswer{0, {0x01, 0x20}}; });
    EXPECT_FALSE(Run(78));
    // Only the announce appears in the trail: no 86 piece is requested.
    EXPECT_EQ(CommandTrail(), (std::vector<std::string>{"84@50"}));
}

TEST_F(BlockTransferTest, WriteResults) {
    struct Case {
        const char* name;
        size_t size;
        int pieceResult;  // of the second piece
        int endResult;
        std::vector<std::string> lines;
        std::vector<std::string> trail;
    };
    // A 300-byte block goes as pieces at offsets 0 and 208, and command 83 ends the write. An
    // empty block sends only 83. A refused piece stops before 83.
    const Case cases[] = {
        {"empty block", 0, 0, 0, {kWriteBlock, "1|77| - OK"}, {"83@50"}},
        {"piece refused",
         300,
         4,
         0,
         {kWriteBlock, "2|85|Ошибка выполнения команды. Код = 4"},
         {"85@50", "85@50"}},
        {"end with a warning",
         300,
         0,
         10,
         {kWriteBlock, "1|77|ВНИМАНИЕ: Данных в команде больше, чем требуется"},
         {"85@50", "85@50", "83@50"}},
        {"end refused",
         300,
         0,
         17,
         {kWriteBlock, "2|77|Команда не поддерживается"},
         {"85@50", "85@50", "83@50"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetParameter(module_, 259, jobtest::HexText(jobtest::PatternBytes(c.size)));
        const size_t before = CommandTrail().size();
        Engine().SetCommandHandler(85, [&c](const SimRequest& request) {
            // The second piece is told by the low byte of its offset, 208.
            const bool second = request.data.size() > 1 && request.data[0] == 208;
            return SimAnswer{second ? c.pieceResult : 0, {}};
        });
        Engine().SetCommandHandler(83, [&c](const SimRequest&) {
            return SimAnswer{c.endResult, {}};
        });
        // True only when the end result is 0 or the warning 10 and the second piece was accepted;
        // 17 fails even after good pieces.
        EXPECT_EQ(Run(77), c.endResult == 0 || c.endResult == 10 ? c.pieceResult == 0 : false);
        EXPECT_EQ(Lines(), Framed(c.lines));
        // The trail is cut at the count taken before this case, so earlier cases' commands are
        // left out.
        const std::vector<std::string> trail = CommandTrail();
        EXPECT_EQ(std::vector<std::string>(trail.begin() + static_cast<long>(before), trail.end()),
                  c.trail);
    }
}

}  // namespace
