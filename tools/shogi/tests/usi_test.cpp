// USI client: failure modes with stand-in programs, then the real
// fairy-stockfish (skipped where it is not installed).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "shogi/usi.h"
#include "shogi_games.h"

namespace marvek::shogi {
namespace {

using Clock = std::chrono::steady_clock;
using fixtures::GAMES;
using fixtures::splitMoves;

bool haveEngine() { return access(FAIRY_STOCKFISH_PATH, X_OK) == 0; }

TEST(UsiClient, ReportsEnginesThatCannotServe) {
    Engine engine;
    UsiStatus status = startEngine(engine, "/nonexistent/engine", 1000);
    EXPECT_EQ(status.error, UsiError::NotFound);
    EXPECT_NE(status.detail.find("/nonexistent/engine"), std::string::npos) << status.detail;

    // Exits at once: its output closes before usiok.
    status = startEngine(engine, "/bin/true", 2000);
    EXPECT_EQ(status.error, UsiError::EngineDied) << status.detail;
    EXPECT_EQ(engine.pid, -1);

    // Echoes "usi" back and never says usiok: the deadline must end the wait.
    const auto before = Clock::now();
    status = startEngine(engine, "/bin/cat", 300);
    EXPECT_EQ(status.error, UsiError::Timeout) << status.detail;
    EXPECT_LT(Clock::now() - before, std::chrono::seconds(3));
    EXPECT_EQ(engine.pid, -1);

    // Operations on an engine that is not running.
    EXPECT_EQ(newGame(engine, 100).error, UsiError::NotStarted);
    EXPECT_EQ(legalMoves(engine, {}, 100).status.error, UsiError::NotStarted);
    quitEngine(engine, 100);  // harmless when nothing runs
}

class FairyStockfish : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!haveEngine()) GTEST_SKIP() << FAIRY_STOCKFISH_PATH << " is not installed";
        const UsiStatus status = startEngine(engine_, FAIRY_STOCKFISH_PATH, 5000);
        ASSERT_TRUE(status.ok()) << status.detail;
    }
    void TearDown() override { quitEngine(engine_, 2000); }

    Engine engine_;
};

TEST_F(FairyStockfish, StartsAndPlaysALegalMove) {
    EXPECT_NE(engine_.name.find("Fairy-Stockfish"), std::string::npos) << engine_.name;
    ASSERT_TRUE(newGame(engine_, 5000).ok());

    const LegalMoves start = legalMoves(engine_, {}, 5000);
    ASSERT_TRUE(start.status.ok()) << start.status.detail;
    EXPECT_EQ(start.moves.size(), 30u);

    const BestMove best = bestMove(engine_, {}, 50, 2000);
    ASSERT_TRUE(best.status.ok()) << best.status.detail;
    EXPECT_NE(std::find(start.moves.begin(), start.moves.end(), best.move), start.moves.end())
        << best.move;

    // A reply for White after that move is legal in the new position.
    const BestMove reply = bestMove(engine_, {best.move}, 50, 2000);
    ASSERT_TRUE(reply.status.ok()) << reply.status.detail;
    const LegalMoves after = legalMoves(engine_, {best.move}, 5000);
    ASSERT_TRUE(after.status.ok());
    EXPECT_NE(std::find(after.moves.begin(), after.moves.end(), reply.move), after.moves.end())
        << reply.move;

    // Drops and promotions appear in the list as USI text.
    const LegalMoves exchanged = legalMoves(engine_, splitMoves("7g7f 3c3d 8h2b+ 3a2b"), 5000);
    ASSERT_TRUE(exchanged.status.ok());
    EXPECT_NE(std::find(exchanged.moves.begin(), exchanged.moves.end(), "B*5e"),
              exchanged.moves.end());
    const LegalMoves canPromote = legalMoves(engine_, splitMoves("7g7f 3c3d"), 5000);
    ASSERT_TRUE(canPromote.status.ok());
    EXPECT_NE(std::find(canPromote.moves.begin(), canPromote.moves.end(), "8h2b+"),
              canPromote.moves.end());

    // Text that could smuggle a command into the position line is refused.
    EXPECT_EQ(legalMoves(engine_, {"7g7f\nquit"}, 1000).status.error, UsiError::Protocol);
    EXPECT_TRUE(legalMoves(engine_, {}, 1000).status.ok()) << "engine still serves";
}

TEST_F(FairyStockfish, TellsCheckmate) {
    for (const auto& game : GAMES) {
        SCOPED_TRACE(game.name);
        std::vector<std::string> moves = splitMoves(game.moves);
        bool mated = false;
        ASSERT_TRUE(isCheckmated(engine_, moves, 5000, mated).ok());
        EXPECT_TRUE(mated);
        const BestMove best = bestMove(engine_, moves, 50, 2000);
        ASSERT_TRUE(best.status.ok()) << best.status.detail;
        EXPECT_EQ(best.move, "resign");

        moves.pop_back();  // one ply earlier the winner still has moves
        ASSERT_TRUE(noLegalMoves(engine_, moves, 5000, mated).ok());
        EXPECT_FALSE(mated);
    }
}

TEST_F(FairyStockfish, ReportsAnEngineThatDies) {
    kill(engine_.pid, SIGKILL);
    const LegalMoves legal = legalMoves(engine_, {}, 2000);
    EXPECT_EQ(legal.status.error, UsiError::EngineDied) << legal.status.detail;
    EXPECT_TRUE(legal.moves.empty());
    const BestMove best = bestMove(engine_, {}, 50, 500);
    EXPECT_EQ(best.status.error, UsiError::EngineDied) << best.status.detail;
}

}  // namespace
}  // namespace marvek::shogi
