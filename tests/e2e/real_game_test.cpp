// Real games through the bridge: the stand-in engine (mode=play) and the
// stand-in GUI (selfplay) both think with fairy-stockfish, so the moves are
// not known in advance. What is checked is what must hold for any game:
// every move crossed the bridge whole and with the right sign, the engine's
// record is a legal game, and its end was reported once.
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixture.h"
#include "shogi/board.h"
#include "shogi/notation.h"
#include "shogi/usi.h"

namespace marvek::e2e {
namespace {

namespace shogi = marvek::shogi;

// Lines of `text` (LF separated, a CR before the LF dropped).
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    return lines;
}

struct Record {
    std::vector<std::string> moves;  // signed CSA, in order
    std::string end;                 // "%TORYO", "%TSUMI" or "" (still open)
    std::string problem;             // what is wrong with its layout, if anything
};

// game.csa as the real engine writes it: a header, then each move or end
// marker followed by its time line.
Record parseRecord(std::string_view text, std::string_view engineName = "Stand-in Bonanza 1.0") {
    Record record;
    std::vector<std::string> lines = linesOf(text);
    const std::vector<std::string> header = {"'" + std::string(engineName), "$START_TIME:", "PI", "+"};
    if (lines.size() < header.size()) {
        record.problem = "no header";
        return record;
    }
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (!lines[i].starts_with(header[i])) record.problem = "header line " + std::to_string(i + 1) + ": " + lines[i];
    }
    for (std::size_t i = header.size(); i < lines.size() && record.problem.empty(); i += 2) {
        const std::string& line = lines[i];
        if (i + 1 >= lines.size() || !lines[i + 1].starts_with("T")) {
            record.problem = "no time line after " + line;
        } else if (!record.end.empty()) {
            record.problem = "a line after the end: " + line;
        } else if (line == "%TORYO" || line == "%TSUMI") {
            record.end = line;
        } else if (line.size() == 7 && line[0] == (record.moves.size() % 2 == 0 ? '+' : '-')) {
            record.moves.push_back(line);
        } else {
            record.problem = "not the next move: " + line;
        }
    }
    return record;
}

// The lines "ply N: <who> <signed move> (...)" the GUI prints for each move.
std::vector<std::string> guiMoves(std::string_view output, std::string_view who) {
    std::vector<std::string> moves;
    const std::string marker = ": " + std::string(who) + " ";
    for (const std::string& line : linesOf(output)) {
        std::size_t at = line.find(marker);
        if (!line.starts_with("ply ") || at == std::string::npos) continue;
        std::string rest = line.substr(at + marker.size());
        moves.push_back(rest.substr(0, rest.find(' ')));
    }
    return moves;
}

std::vector<std::string> everyOther(const std::vector<std::string>& moves, std::size_t first) {
    std::vector<std::string> out;
    for (std::size_t i = first; i < moves.size(); i += 2) out.push_back(moves[i]);
    return out;
}

// The engine's own "move" lines in the transcript, without the word.
std::vector<std::string> transcriptMoves(std::string_view transcript) {
    std::vector<std::string> moves;
    for (const std::string& line : linesOf(transcript)) {
        if (!line.starts_with("move")) continue;
        // The bridge's text writer doubles the engine's CR: "move3334FU\r\r\n".
        std::string move = line.substr(4);
        while (!move.empty() && move.back() == '\r') move.pop_back();
        moves.push_back(move);
    }
    return moves;
}

struct Replay {
    std::string problem;    // the first move fairy-stockfish refuses, if any
    bool sideToMoveMated = false;
    shogi::Side sideToMove = shogi::Side::Black;
};

// Replays the record on the board, checking each move against
// fairy-stockfish's legal moves.
Replay replay(shogi::Engine& engine, const std::vector<std::string>& moves) {
    Replay result;
    shogi::Board board = shogi::startPosition();
    std::vector<std::string> usi;
    for (const std::string& csa : moves) {
        shogi::MoveParse parsed = shogi::parseCsaMove(board, csa);
        shogi::LegalMoves legal = shogi::legalMoves(engine, usi, 10000);
        if (!parsed.ok() || !legal.status.ok()) {
            result.problem = csa + ": " + parsed.reason + legal.status.detail;
            return result;
        }
        std::string move = shogi::usiMove(parsed.move).text;
        if (std::find(legal.moves.begin(), legal.moves.end(), move) == legal.moves.end()) {
            result.problem = csa + " is illegal after " + std::to_string(usi.size()) + " plies";
            return result;
        }
        shogi::applyMove(board, parsed.move);
        usi.push_back(move);
    }
    shogi::noLegalMoves(engine, usi, 10000, result.sideToMoveMated);
    result.sideToMove = board.toMove;
    return result;
}

struct GameCase {
    const char* name;
    int guiSkill;     // fairy-stockfish Skill Level of each side: a weak side
    int engineSkill;  // makes an end by checkmate likely within the limit
    int maxPlies;
};

class RealGame : public BridgeTest {
protected:
    void SetUp() override {
        if (onWindows()) GTEST_SKIP() << "play mode needs Linux (fairy-stockfish)";
        if (access(shogi::FAIRY_STOCKFISH_PATH, X_OK) != 0)
            GTEST_SKIP() << shogi::FAIRY_STOCKFISH_PATH << " is not installed";
        ASSERT_TRUE(shogi::startEngine(referee, shogi::FAIRY_STOCKFISH_PATH, 10000).ok());
    }
    void TearDown() override {
        shogi::quitEngine(referee, 1000);
        BridgeTest::TearDown();
    }

    // What a game through the running bridge left, checked so far that the
    // record is a legal game and each side's moves crossed the bridge.
    struct PlayedGame {
        std::string output;  // the GUI's
        Record record;
        Replay replayed;
        std::vector<std::string> guiSide;     // the record's even plies: the GUI plays Black
        std::vector<std::string> engineSide;  // the odd ones
    };

    // The stand-in GUI plays the game to its end against the bridge, which
    // must then have ended on its "/EXIT".
    PlayedGame playGame(const GameCase& game, std::string_view engineName) {
        PlayedGame played;
        const std::filesystem::path guiOut = dir.root / "gui-output.txt";
        Process gui = startProcess({launch().gui, "--timeout-ms", "20000", "selfplay", "--think-ms", "30",
                                    "--max-moves", std::to_string(game.maxPlies), "--skill",
                                    std::to_string(game.guiSkill)},
                                   dir.engineDir, guiOut, dir.root / "gui-error.txt");
        if (!waitForExit(gui, 100s)) ADD_FAILURE() << "the GUI did not finish the game";
        played.output = readFile(guiOut);
        const std::string guiErr = readFile(dir.root / "gui-error.txt");
        EXPECT_EQ(gui.exitStatus, 0) << guiErr;
        EXPECT_EQ(exitStatus(), 0) << "the bridge did not end on /EXIT: " << err();
        EXPECT_EQ(guiErr.find("warning"), std::string::npos) << guiErr;

        played.record = parseRecord(readFile(dir.engineDir / "game.csa"), engineName);
        EXPECT_EQ(played.record.problem, "") << readFile(dir.engineDir / "game.csa");
        EXPECT_FALSE(played.record.moves.empty());
        played.replayed = replay(referee, played.record.moves);
        EXPECT_EQ(played.replayed.problem, "");
        played.guiSide = everyOther(played.record.moves, 0);
        played.engineSide = everyOther(played.record.moves, 1);
        EXPECT_EQ(guiMoves(played.output, "gui"), played.guiSide);
        EXPECT_EQ(guiMoves(played.output, "engine"), played.engineSide) << "what command.b2g held, sign included";
        EXPECT_EQ(countOf(played.output, "Result: "), 1u) << played.output;
        return played;
    }

    shogi::Engine referee;
};

TEST_F(RealGame, EveryMoveCrossesTheBridgeAndTheRecordIsALegalGameWithOneEnd) {
    const GameCase games[] = {
        {"the GUI outplays the engine", 20, -20, 200},
        {"the engine outplays the GUI", -20, 20, 200},
        {"even sides stopped by the move limit", 20, 20, 24},
    };
    for (const GameCase& game : games) {
        SCOPED_TRACE(game.name);
        startAndWaitForFirstPing("MONITOR_INTERVAL:20\nCOMMAND_BEGIN:\nlimit time 0 1\nCOMMAND_END:\n",
                                 "mode=play\nthink_ms=30\nskill=" + std::to_string(game.engineSkill) + "\n");
        PlayedGame played = playGame(game, "Stand-in Bonanza 1.0");
        if (HasFailure()) return;
        const Record& record = played.record;
        const std::vector<std::string>& guiSide = played.guiSide;
        const std::vector<std::string>& engineSide = played.engineSide;
        const std::string& output = played.output;
        std::vector<std::string> printed = transcriptMoves(transcript());
        ASSERT_EQ(printed.size(), engineSide.size());
        for (std::size_t i = 0; i < printed.size(); ++i) EXPECT_EQ("-" + printed[i], engineSide[i]);

        // The engine received "new", the settings, and exactly the GUI's
        // moves without their sign (plus "%TORYO" if the GUI resigned).
        std::string sent = "new\nlimit time 0 1\n";
        for (const std::string& move : guiSide) sent += move.substr(1) + "\n";

        // One end, told once by whoever saw it.
        const std::size_t bonanzaResigned = countOf(err(), "BONANZA RESIGNED.");
        const std::size_t playerResigned = countOf(err(), "PLAYER RESIGNED.");
        if (!record.end.empty()) {
            // The engine lost: the GUI's last move mated it, which only the
            // record tells (fairy-stockfish would resign only when mated, and
            // the engine never gets to think in a mated position).
            EXPECT_TRUE(played.replayed.sideToMoveMated);
            EXPECT_EQ(played.replayed.sideToMove, shogi::Side::White);
            EXPECT_EQ(record.end, "%TSUMI");
            EXPECT_EQ(bonanzaResigned, 1u) << err();
            EXPECT_EQ(playerResigned, 0u);
            EXPECT_NE(output.find("Result: Black (+) wins by checkmate"), std::string::npos) << output;
        } else if (played.replayed.sideToMoveMated) {
            // The engine mated the GUI, which resigned.
            EXPECT_EQ(played.replayed.sideToMove, shogi::Side::Black);
            EXPECT_EQ(playerResigned, 1u) << err();
            EXPECT_EQ(bonanzaResigned, 0u);
            EXPECT_NE(output.find("Result: White (-) wins by checkmate"), std::string::npos) << output;
            sent += "%TORYO\n";
        } else {
            EXPECT_EQ(bonanzaResigned + playerResigned, 0u) << err();
            const bool limit = static_cast<int>(record.moves.size()) == game.maxPlies &&
                               output.find("Result: no result: stopped at the move limit") != std::string::npos;
            const bool repetition = output.find("Result: draw by repetition") != std::string::npos;
            EXPECT_TRUE(limit || repetition) << output.substr(output.rfind("Moves ("));
        }
        EXPECT_EQ(withoutPings(received()), sent);
        if (!HasFailure()) removeStartDir(dir);
    }
}

// The same games with the bridge speaking USI to a real engine itself: no
// stand-in on the engine's side. A small script in front of the engine keeps
// a copy of everything the bridge sent it. fairy-stockfish at three
// strengths, and GPS Shogi's gpsusi (Debian's gpsshogi), which declares
// other options and takes a second to load.
struct UsiGameCase {
    GameCase game;
    const char* program;
    const char* engineName;  // the start of its "id name"
    std::string option;      // a USI_OPTION line's value, or empty
};

TEST_F(RealGame, InUsiModeEveryMoveCrossesTheBridgeAndTheEngineIsSentTheWholeGame) {
    const UsiGameCase cases[] = {
        {{"the GUI outplays the engine", 20, -20, 200}, shogi::FAIRY_STOCKFISH_PATH, "Fairy-Stockfish", "Skill Level=-20"},
        {{"the engine outplays the GUI", -20, 20, 200}, shogi::FAIRY_STOCKFISH_PATH, "Fairy-Stockfish", "Skill Level=20"},
        {{"even sides stopped by the move limit", 20, 20, 16}, shogi::FAIRY_STOCKFISH_PATH, "Fairy-Stockfish",
         "Skill Level=20"},
        {{"gpsusi against a weak GUI", -20, 0, 300}, "/usr/games/gpsusi", "gpsshogi", "Thread=1"},
    };
    for (const UsiGameCase& c : cases) {
        const GameCase& game = c.game;
        SCOPED_TRACE(game.name);
        if (access(c.program, X_OK) != 0) {
            ADD_FAILURE() << c.program << " is not installed (the test command installs it)";
            continue;
        }
        // At normal priority: an idle-priority engine that loads tables (gpsusi)
        // may not answer "usi" in time on a machine busy with other tests.
        dir = makeStartDir("MONITOR_INTERVAL:20\nPRIORITY:0\nUSI_ENGINE:./tap.sh\nUSI_OPTION:" + c.option +
                               "\nCOMMAND_BEGIN:\nlimit time 0 0\nCOMMAND_END:\n",
                           "", false);
        writeFile(dir.engineDir / "tap.sh", std::string("#!/bin/sh\ntee -a sent.usi | exec ") + c.program + "\n");
        std::filesystem::permissions(dir.engineDir / "tap.sh", std::filesystem::perms::owner_all);
        run = startBridge(dir);
        PlayedGame played = playGame(game, c.engineName);
        if (HasFailure()) return;
        const Record& record = played.record;
        EXPECT_EQ(err().find("WARNING"), std::string::npos) << err();

        // What the engine was sent: the handshake and its options, "isready"
        // once before the game, then after each GUI move the whole game so
        // far and a "go"; "quit" at the end.
        std::vector<std::string> sent = linesOf(readFile(dir.engineDir / "sent.usi"));
        const std::string option = c.option.substr(0, c.option.find('='));
        const std::string value = c.option.substr(c.option.find('=') + 1);
        std::vector<std::string> expected = {"usi", "setoption name USI_Ponder value false",
                                             "setoption name " + option + " value " + value, "isready",
                                             "usinewgame"};
        shogi::Board board = shogi::startPosition();
        std::string history = "position startpos moves";
        for (std::size_t ply = 0; ply < record.moves.size(); ++ply) {
            shogi::MoveParse parsed = shogi::parseCsaMove(board, record.moves[ply]);
            ASSERT_TRUE(parsed.ok()) << record.moves[ply];
            history += std::string(" ") + shogi::usiMove(parsed.move).text;
            shogi::applyMove(board, parsed.move);
            if (ply % 2 == 0) {
                expected.push_back(history);
                expected.push_back("go btime 0 wtime 0 byoyomi 0");
            }
        }
        // A mated engine resigned and is told it lost; an engine that mated
        // the GUI is told it won at once (%TSUMI), and the GUI's resignation
        // that follows tells it nothing more. Otherwise the GUI stopped at
        // the move limit or a repetition, and the game left at /EXIT ends
        // undecided.
        if (record.end == "%TORYO") expected.push_back("gameover lose");
        if (record.end == "%TSUMI") expected.push_back("gameover win");
        if (record.end.empty()) expected.push_back("gameover draw");
        expected.push_back("quit");
        EXPECT_EQ(sent, expected);

        // The engine's resignation notice names it by its "id name".
        std::size_t engineResigned = 0;
        for (const std::string& line : linesOf(err())) {
            if (line.starts_with(c.engineName) && line.ends_with(" RESIGNED.")) ++engineResigned;
        }
        const std::size_t playerResigned = countOf(err(), "PLAYER RESIGNED.");
        EXPECT_EQ(countOf(err(), " RESIGNED."), engineResigned + playerResigned) << err();
        if (record.end == "%TORYO") {
            // Mated by the GUI's last move, fairy-stockfish resigned.
            EXPECT_TRUE(played.replayed.sideToMoveMated);
            EXPECT_EQ(record.end, "%TORYO");
            EXPECT_EQ(engineResigned, 1u) << err();
            EXPECT_EQ(playerResigned, 0u);
        } else if (played.replayed.sideToMoveMated) {
            EXPECT_EQ(record.end, "%TSUMI");
            EXPECT_EQ(played.replayed.sideToMove, shogi::Side::Black);
            EXPECT_EQ(playerResigned, 1u) << err();
            EXPECT_EQ(engineResigned, 0u);
        } else {
            EXPECT_EQ(engineResigned + playerResigned, 0u) << err();
        }
        // The transcript holds the engine's own words, less the heartbeat's.
        EXPECT_NE(transcript().find("bestmove "), std::string::npos);
        EXPECT_EQ(transcript().find("readyok"), std::string::npos);
        if (!HasFailure()) removeStartDir(dir);
    }
}

}  // namespace
}  // namespace marvek::e2e
