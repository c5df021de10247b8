// The stand-in engine in play mode (Linux only): the real engine's dialect
// with moves thought by fairy-stockfish. The moves cannot be known in
// advance, so the checks are on the shape of the output, the order of the
// lines and the record, with the record replayed for legality.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/portable.h"
#include "engine/config.h"
#include "shogi/board.h"
#include "shogi/notation.h"
#include "shogi/usi.h"
#include "support/temp_dir.h"
#include "support/whole_file.h"

namespace {

namespace shogi = marvek::shogi;
using marvek::test::readFile;
using marvek::test::TempDir;
using marvek::test::writeFile;

const std::string BANNER = "Stand-in Bonanza 1.0\r\n";

struct EngineRun {
    std::string out;
    std::string err;
    std::string record;
};

// `feed` is a shell command list whose output is the engine's input, so
// lines can be spaced out in time with sleep.
EngineRun runEngine(const TempDir& dir, const std::string& cfg, const std::string& feed) {
    writeFile(dir.path / "standin.cfg", "mode=play\n" + cfg);
    std::string cmd =
        "cd \"" + dir.path.string() + "\" && (" + feed + ") | \"" STANDIN_ENGINE_EXE "\" csa_shogi 2>err.txt";
    EngineRun run;
    std::FILE* pipe = portable::openReadPipe(cmd.c_str());
    if (pipe == nullptr) return run;
    char buf[4096];
    long n;
    while ((n = portable::readFd(portable::fileFd(pipe), buf, sizeof buf)) > 0)
        run.out.append(buf, static_cast<std::size_t>(n));
    portable::closePipe(pipe);
    run.err = readFile(dir.path / "err.txt");
    run.record = readFile(dir.path / "game.csa");
    return run;
}

// The signed moves of a record, in order.
std::vector<std::string> recordMoves(const std::string& record) {
    std::vector<std::string> moves;
    std::size_t start = 0;
    while (start < record.size()) {
        std::size_t end = record.find('\n', start);
        if (end == std::string::npos) end = record.size();
        std::string line = record.substr(start, end - start);
        if (line.size() == 7 && (line[0] == '+' || line[0] == '-')) moves.push_back(line);
        start = end + 1;
    }
    return moves;
}

// "move" + a CSA move + eol + "info tt MMM:SS" + eol; the move, or "".
std::string moveOf(const std::string& out, const std::string& eol) {
    if (out.size() != 4 + 6 + eol.size() + 14 + eol.size() || out.substr(0, 4) != "move") return {};
    if (out.substr(10, eol.size()) != eol || out.substr(10 + eol.size(), 8) != "info tt ") return {};
    if (out.substr(out.size() - eol.size()) != eol) return {};
    return out.substr(4, 6);
}

// Each move of the record is legal for fairy-stockfish in turn.
void expectLegalGame(const std::vector<std::string>& moves) {
    shogi::Engine engine;
    ASSERT_TRUE(shogi::startEngine(engine, shogi::FAIRY_STOCKFISH_PATH, 10000).ok());
    shogi::Board board = shogi::startPosition();
    std::vector<std::string> usi;
    for (const std::string& csa : moves) {
        shogi::MoveParse parsed = shogi::parseCsaMove(board, csa);
        ASSERT_TRUE(parsed.ok()) << csa << ": " << parsed.reason;
        shogi::LegalMoves legal = shogi::legalMoves(engine, usi, 10000);
        ASSERT_TRUE(legal.status.ok()) << legal.status.detail;
        std::string move = shogi::usiMove(parsed.move).text;
        EXPECT_NE(std::find(legal.moves.begin(), legal.moves.end(), move), legal.moves.end()) << csa;
        shogi::applyMove(board, parsed.move);
        usi.push_back(move);
    }
    shogi::quitEngine(engine, 1000);
}

TEST(EnginePlayConfig, ModeThinkTimeAndSkillWithTheirLimits) {
    std::vector<std::string> warnings;
    engine::Config c = engine::loadConfig("mode=play\nthink_ms=250\nskill=-20\n", nullptr, warnings);
    EXPECT_EQ(c.mode, engine::Mode::Play);
    EXPECT_EQ(c.thinkMs, 250);
    EXPECT_EQ(c.skill, -20);
    EXPECT_TRUE(warnings.empty());

    // Bad values warn and keep the defaults: scripted, no cap, full strength.
    c = engine::loadConfig("mode=thinking\nthink_ms=-1\nskill=21\n", nullptr, warnings);
    EXPECT_EQ(c.mode, engine::Mode::Scripted);
    EXPECT_EQ(c.thinkMs, 0);
    EXPECT_EQ(c.skill, 20);
    EXPECT_EQ(warnings.size(), 3u);
}

class EnginePlay : public ::testing::Test {
  protected:
    void SetUp() override {
        if (access(shogi::FAIRY_STOCKFISH_PATH, X_OK) != 0)
            GTEST_SKIP() << shogi::FAIRY_STOCKFISH_PATH << " is not installed";
    }
};

TEST_F(EnginePlay, AnswersPingWhileThinkingAndMovesAfterwards) {
    TempDir dir;
    // The ping comes 0.2 s into a 1 s search: its pong must come first.
    EngineRun run =
        runEngine(dir, "think_ms=1000\n",
                  "printf 'new\\nlimit time 0 5\\nresign 1500\\nmove\\n'; sleep 0.2; printf 'ping\\n'; sleep 2");
    ASSERT_EQ(run.out.substr(0, BANNER.size() + 6), BANNER + "pong\r\n") << run.out;
    std::string move = moveOf(run.out.substr(BANNER.size() + 6), "\r\n");
    ASSERT_NE(move, "") << run.out;
    EXPECT_EQ(recordMoves(run.record), std::vector<std::string>{"+" + move});
    EXPECT_EQ(run.err, "");
}

struct Case {
    const char* name;
    std::string cfg;
    std::string input;
    int guiMoves;             // signed moves in the record from the input
    int engineMoves;          // moves the engine printed
    std::string errContains;  // "" : stderr must be empty
};

TEST_F(EnginePlay, SpeaksTheEnginesDialect) {
    const Case cases[] = {
        {"a GUI move is answered at once with the engine's", "think_ms=50\n", "new\n7776FU\n", 1, 1, ""},
        {"move plays for the side to move, twice in a row", "think_ms=50\n", "move\nmove\n", 0, 2, ""},
        {"lf line ends", "think_ms=50\neol=lf\n", "move\n", 0, 1, ""},
        {"a pawn cannot move two squares", "think_ms=50\n", "7775FU\n", 0, 0, "\nWARNING: illegal move\n\n"},
        {"nothing on the square", "think_ms=50\n", "5554FU\n", 0, 0, "\nWARNING: illegal move\n\n"},
        {"the wrong piece named", "think_ms=50\n", "7776KY\n", 0, 0, "\nWARNING: illegal move\n\n"},
        {"%TORYO is no command", "think_ms=50\n", "%TORYO\n", 0, 0, "\nWARNING: invalid command line\n\n"},
        {"new is refused while thinking", "think_ms=2000\n", "move\nnew\n", 0, 1, "I'm busy in thinking now"},
        // End of input cuts a long search short; the move still comes.
        {"end of input ends the search", "", "limit time 0 60\nmove\n", 0, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string feed = "printf '";
        for (char ch : c.input)
            feed += ch == '\n' ? std::string("\\n") : ch == '%' ? std::string("%%") : std::string(1, ch);
        feed += "'";
        EngineRun run = runEngine(dir, c.cfg, feed);
        const std::string eol = c.cfg.find("eol=lf") != std::string::npos ? "\n" : "\r\n";
        const std::string banner = "Stand-in Bonanza 1.0" + eol;
        ASSERT_EQ(run.out.substr(0, banner.size()), banner);
        std::string rest = run.out.substr(banner.size());
        std::vector<std::string> printed;
        const std::size_t one = 4 + 6 + eol.size() + 14 + eol.size();
        for (std::size_t at = 0; at + one <= rest.size(); at += one)
            printed.push_back(moveOf(rest.substr(at, one), eol));
        EXPECT_EQ(printed.size() * one, rest.size()) << rest;
        // The time used, as the engine reports it: well under the 60 s the
        // last case asks for, as the end of input stops that search.
        for (std::size_t at = 0; at + one <= rest.size(); at += one)
            EXPECT_EQ(rest.substr(at + 10 + eol.size(), 13), "info tt 000:0") << rest;
        EXPECT_EQ(static_cast<int>(printed.size()), c.engineMoves) << rest;
        if (c.errContains.empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_NE(run.err.find(c.errContains), std::string::npos) << run.err;
        }
        // The record holds the GUI's moves and the engine's, in turn, the
        // engine's as printed; it stays empty until the first move.
        std::vector<std::string> moves = recordMoves(run.record);
        ASSERT_EQ(moves.size(), static_cast<std::size_t>(c.guiMoves + c.engineMoves)) << run.record;
        if (moves.empty()) {
            EXPECT_EQ(run.record, "");
        }
        for (std::size_t i = 0; i < printed.size(); ++i) {
            EXPECT_EQ(moves[static_cast<std::size_t>(c.guiMoves) + i].substr(1), printed[i]);
        }
        expectLegalGame(moves);
    }
}

TEST_F(EnginePlay, StartsAfreshOnNew) {
    TempDir dir;
    // "new" is ignored while the engine thinks: send it once the engine's
    // answer is in the record (at most 10 s), not after a fixed pause that a
    // loaded machine can outlast.
    EngineRun run = runEngine(dir, "think_ms=50\n",
                              "printf '7776FU\\n'; for i in $(seq 200); do grep -q '^-' game.csa 2>/dev/null && break; "
                              "sleep 0.05; done; printf 'new\\n2726FU\\n'");
    std::vector<std::string> moves = recordMoves(run.record);
    ASSERT_EQ(moves.size(), 2u) << run.record;
    EXPECT_EQ(moves[0], "+2726FU");  // legal only from the start position
    EXPECT_EQ(run.err, "");
}

}  // namespace
