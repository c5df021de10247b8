// What the USI session makes of the engine's lines, whole, cut anywhere or
// ended by CR LF: the heartbeat's answer and the GUI's reply it hands the
// bridge, what it tells the engine in turn, the transcript and the record.
#include <memory>
#include <string>
#include <vector>

#include "engine_input.h"
#include "support/temp_dir_fixture.h"
#include "support/whole_file.h"
#include "usi/dialect.h"
#include "usi/session.h"

namespace marvek::test {
namespace {

constexpr const char* GO = "go btime 0 wtime 0 byoyomi 1000\n";
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

const std::string AFTER_7G7F = std::string("position startpos moves 7g7f\n") + GO;

class UsiSessionTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        channel.process.inputWriter = input.writer();
        startAfresh();
    }

    void TearDown() override {
        closeTranscript(transcript);
        if (session) closeRecord(session->record);
        TempDirTest::TearDown();
    }

    // A new session just started, and an empty transcript.
    void startAfresh() {
        if (session) closeRecord(session->record);
        session = std::make_unique<UsiSession>();
        startUsiSessionWithoutEngine(*session);
        closeTranscript(transcript);
        transcript.file = std::fopen("marvek.log", "wb");
        ASSERT_NE(transcript.file, nullptr);
    }

    EngineLink link() { return {channel, transcript}; }

    // One chunk of output; what it gave the bridge, in words.
    std::string feed(std::string_view chunk) {
        EngineEvents events;
        takeUsiOutput(*session, link(), chunk, events);
        return events.hasReply ? "reply " + std::string(events.reply) : "";
    }

    // The GUI's move, and the search it starts.
    void guiMove(std::string_view line, const std::string& search) {
        sendUsiGuiMove(*session, link(), line);
        ASSERT_EQ(input.take(), search);
    }

    std::string logged() const { return readFile(dir / "marvek.log"); }
    // game.csa's moves and ends: what follows its header ("PI", "+"), less
    // the time lines.
    std::string recorded() const {
        const std::string text = readFile(dir / GAME_RECORD_FILE);
        const std::string header = "\nPI\n+\n";
        std::size_t at = text.find(header);
        if (at == std::string::npos) return "no header: " + text;
        std::string moves;
        for (at += header.size(); at < text.size();) {
            std::size_t end = text.find('\n', at);
            end = end == std::string::npos ? text.size() : end + 1;
            if (text[at] != 'T') moves += text.substr(at, end - at);
            at = end;
        }
        return moves;
    }

    std::unique_ptr<UsiSession> session;
    EngineInput input;
    EngineChannel channel;
    Transcript transcript;
};

TEST_F(UsiSessionTest, WhatTheEnginesLinesGiveWhileItSearches) {
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<std::string> events;  // for each chunk
        std::string sent;                 // told to the engine in turn
        std::string transcript;
        std::string record;
    };
    const std::string moved = "+7776FU\n-3334FU\n";
    const std::vector<Case> cases = {
        {"a bestmove", {"bestmove 3c3d\n"}, {"reply -3334FU\r"}, "", "bestmove 3c3d\r\n", moved},
        {"with a ponder move and CR LF",
         {"bestmove 3c3d ponder 2g2f\r\n"},
         {"reply -3334FU\r"},
         "",
         "bestmove 3c3d ponder 2g2f\r\r\n",
         moved},
        {"cut inside its word", {"best", "move 3c3d\n"}, {"", "reply -3334FU\r"}, "", "bestmove 3c3d\r\n", moved},
        {"cut between CR and LF", {"bestmove 3c3d\r", "\n"}, {"", "reply -3334FU\r"}, "", "bestmove 3c3d\r\r\n", moved},
        // A readyok that answers nothing is kept out of the transcript all the same.
        {"readyok", {"readyok\n"}, {""}, "", "", "+7776FU\n"},
        {"readyok cut, with CR LF", {"read", "yok\r", "\n"}, {"", "", ""}, "", "", "+7776FU\n"},
        {"readyok and more on its line", {"readyok 1\n"}, {""}, "", "readyok 1\r\n", "+7776FU\n"},
        {"info, readyok and bestmove in one chunk",
         {"info depth 3 pv 3c3d\nreadyok\nbestmove 3c3d\n"},
         {"reply -3334FU\r"},
         "",
         "info depth 3 pv 3c3d\r\nbestmove 3c3d\r\n",
         moved},
        {"the engine resigns", {"bestmove resign\n"}, {""}, "gameover lose\n", "bestmove resign\r\n",
         "+7776FU\n%TORYO\n"},
        // Its king at home: no right to declare, so it loses.
        {"the engine declares a win it does not have",
         {"bestmove win\n"},
         {""},
         "gameover lose\n",
         "bestmove win\r\nWARNING: Test Engine declared a win it does not have (its king is not in the enemy camp: 0 "
         "points, 0 pieces in the enemy camp); it loses as if it had resigned\r\n",
         "+7776FU\n%TORYO\n"},
        {"a second bestmove, which answers no go",
         {"bestmove 3c3d\n", "bestmove 8c8d\n"},
         {"reply -3334FU\r", ""},
         "",
         "bestmove 3c3d\r\nbestmove 8c8d\r\n"
         "WARNING: the engine's \"bestmove 8c8d\" answers no \"go\"; it is not relayed to the GUI\r\n",
         moved},
        {"a bestmove that cannot be played",
         {"bestmove 7g7f\n"},
         {""},
         "",
         "bestmove 7g7f\r\n"
         "WARNING: the engine's \"bestmove 7g7f\" cannot be played here (no piece on 7g); it is not relayed to the "
         "GUI\r\n",
         "+7776FU\n"},
        {"a bestmove without its move",
         {"bestmove\n"},
         {""},
         "",
         "bestmove\r\nWARNING: the engine's \"bestmove \" cannot be played here (bad notation); it is not relayed to "
         "the GUI\r\n",
         "+7776FU\n"},
        // Too long to hold: passed on as it came, never read as a command.
        {"a bestmove line too long to hold",
         {"bestmove 3c3d " + std::string(3000, 'x'), std::string(3000, 'x') + "\n"},
         {"", ""},
         "",
         "bestmove 3c3d " + std::string(6000, 'x') + "\r\n",
         "+7776FU\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        guiMove("+7776FU", AFTER_7G7F);
        std::vector<std::string> events;
        for (const std::string& chunk : c.chunks) events.push_back(feed(chunk));
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(input.take(), c.sent);
        EXPECT_EQ(logged(), c.transcript);
        EXPECT_EQ(recorded(), c.record);
    }
}

// The bridge's calls and the engine's output in turn, as they meet in a run.
TEST_F(UsiSessionTest, ANewGameWaitsForTheAnswerToItsIsreadyAndDropsAStoppedSearchsMove) {
    // "<check>", "<new>", "<resign>" and "<move ...>" are the bridge's calls
    // (<check>: the cycle's look at the engine's liveness); any other step is
    // a chunk of the engine's output.
    struct Step {
        std::string step;
        std::string sent;  // what the engine is told on it
        bool ready;        // "/READY" may go to the GUI
        std::string events;
    };
    struct Case {
        const char* name;
        bool neverReady;  // the engine has not yet answered any "isready"
        std::vector<Step> steps;
        std::string transcript;
    };
    const std::vector<Case> cases = {
        {"the isready of /NEW answered, and nothing asked after it",
         false,
         {{"<new>", "isready\n", false, ""}, {"readyok\n", "usinewgame\n", true, ""}, {"<check>", "", true, ""}},
         ""},
        {"a second /NEW before the readyok",
         false,
         {{"<new>", "isready\n", false, ""},
          {"<new>", "", false, ""},  // one isready at a time
          {"readyok\r\n", "usinewgame\n", true, ""}},
         ""},
        {"a /NEW while the engine searches",
         false,
         {{"<new>", "isready\n", false, ""},
          {"readyok\n", "usinewgame\n", true, ""},
          {"<move +7776FU>", AFTER_7G7F, true, ""},
          {"<new>", "stop\ngameover draw\nisready\n", false, ""},
          {"bestmove 3c3d\n", "", false, ""},
          {"readyok\n", "usinewgame\n", true, ""},
          {"<move +7776FU>", AFTER_7G7F, true, ""},
          {"bestmove 3c3d\n", "", true, "reply -3334FU\r"}},
         "bestmove 3c3d\r\nbestmove 3c3d\r\n"},
        {"the GUI's resignation while the engine searches",
         false,
         {{"<move +7776FU>", AFTER_7G7F, true, ""},
          {"<resign>", "stop\ngameover win\n", true, ""},
          {"bestmove 3c3d\n", "", true, ""}},
         "bestmove 3c3d\r\n"},
        {"a searching engine is asked nothing",
         false,
         {{"<move +7776FU>", AFTER_7G7F, true, ""},
          {"<check>", "", true, ""},
          {"info depth 1\n", "", true, ""},
          {"<check>", "", true, ""},
          {"bestmove 3c3d\n", "", true, "reply -3334FU\r"}},
         "info depth 1\r\nbestmove 3c3d\r\n"},
        {"a move before the engine was ever ready",
         true,
         {{"<move +7776FU>", "isready\n", true, ""},
          {"<move +2726FU>", "", true, ""},  // refused: the engine is about to think
          {"readyok\n", "usinewgame\n" + AFTER_7G7F, true, ""},
          {"bestmove 3c3d\n", "", true, "reply -3334FU\r"}},
         "WARNING: the GUI's move \"+2726FU\" is not sent to the engine: the engine is still thinking about its "
         "move\r\nbestmove 3c3d\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        if (c.neverReady) session->everReady = false;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.step);
            std::string events;
            if (step.step == "<check>") {
                EXPECT_TRUE(checkUsiEngine(*session, link(), false));
            } else if (step.step == "<new>") {
                sendUsiNewGame(*session, link());
            } else if (step.step == "<resign>") {
                sendUsiResignation(*session, link());
            } else if (step.step.starts_with("<move ")) {
                CaptureStderr();
                sendUsiGuiMove(*session, link(), step.step.substr(6, step.step.size() - 7));
                GetCapturedStderr();
            } else {
                events = feed(step.step);
            }
            EXPECT_EQ(input.take(), step.sent);
            EXPECT_EQ(usiReadyForGame(*session), step.ready);
            EXPECT_EQ(events, step.events);
        }
        // The stopped search's move is dropped without a word.
        EXPECT_EQ(logged(), c.transcript);
    }
}

TEST_F(UsiSessionTest, AnEngineThatHasEndedIsGivenUp) {
    CaptureStderr();
    EXPECT_FALSE(checkUsiEngine(*session, link(), true));
    EXPECT_EQ(GetCapturedStderr(), "ERROR: Test Engine has ended (its output is closed)\n");
    EXPECT_EQ(input.take(), "");
}

TEST_F(UsiSessionTest, TheLastLineWithoutItsLineFeedGoesIntoTheTranscriptAtQuit) {
    EXPECT_EQ(feed("info string b"), "");
    EXPECT_EQ(feed("ye"), "");
    EXPECT_EQ(logged(), "");
    quitUsiEngine(*session, link());
    EXPECT_EQ(input.take(), "quit\n");
    EXPECT_EQ(logged(), "info string bye");
}

// --- what the engine thinks: the search's view and the report of its move --

// The report the bridge gets with the engine's move, in words.
std::string reportOf(const EngineEvents& events) {
    if (!events.hasMoveReport) return "no report";
    const MoveReport& r = events.moveReport;
    char sfen[shogi::SFEN_SIZE];
    shogi::toSfen(r.before, sfen, sizeof sfen);
    std::string text = "ply " + std::to_string(r.ply) + " " + shogi::usiMove(r.move).text + " on " + sfen +
                       " after " + shogi::csaSquare(r.previousTo).text;
    if (!r.hasInfo) return text + ", no info";
    return text + ", d" + std::to_string(r.info.depth) + " cp" + std::to_string(r.info.score.value) + " n" +
           std::to_string(r.info.nodes) + " pv[" + r.info.pv + "]";
}

TEST_F(UsiSessionTest, TheEnginesMoveComesWithWhatItsSearchSaidOfIt) {
    const ThinkingNow idle;
    ThinkingNow now;
    EXPECT_FALSE(USI_DIALECT.thinking(session.get(), now));
    guiMove("+7776FU", AFTER_7G7F);
    EngineEvents events;
    takeUsiOutput(*session, link(),
                  "info depth 5 score cp 40 nodes 1000 pv 3c3d 2g2f\n"
                  "info depth 6 multipv 2 score cp -90 pv 8c8d\n"
                  "info depth 6 currmove 8c8d\n",
                  events);
    EXPECT_FALSE(events.hasMoveReport);
    // While it thinks: the latest of what it said, on the position searched.
    ASSERT_TRUE(USI_DIALECT.thinking(session.get(), now));
    EXPECT_FALSE(now.pondering);
    EXPECT_EQ(now.info.depth, 6);
    EXPECT_EQ(now.info.score.value, 40);
    EXPECT_EQ(now.position.toMove, shogi::Side::White);
    EXPECT_EQ(now.previousTo.file * 10 + now.previousTo.rank, 76);
    takeUsiOutput(*session, link(), "info nodes 5000\nbestmove 3c3d\n", events);
    EXPECT_TRUE(events.hasReply);
    EXPECT_EQ(reportOf(events),
              "ply 2 3c3d on lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2 after 76, d5 cp40 n5000 "
              "pv[3c3d 2g2f]");
    EXPECT_FALSE(USI_DIALECT.thinking(session.get(), now));

    // The next search starts empty: a move it says nothing of has no view.
    guiMove("+2726FU", "position startpos moves 7g7f 3c3d 2g2f\n" + std::string(GO));
    ASSERT_TRUE(USI_DIALECT.thinking(session.get(), now));
    EXPECT_EQ(now.info.depth, idle.info.depth);
    events = EngineEvents{};
    takeUsiOutput(*session, link(), "bestmove 8c8d\n", events);
    EXPECT_EQ(reportOf(events).substr(0, 13), "ply 4 8c8d on");
    EXPECT_TRUE(reportOf(events).ends_with(", no info")) << reportOf(events);
}

TEST_F(UsiSessionTest, APonderSearchIsShownAsSuchAndAStoppedSearchsLinesAreDropped) {
    session->ponder = true;
    guiMove("+7776FU", AFTER_7G7F);
    EngineEvents events;
    takeUsiOutput(*session, link(), "info depth 3 score cp 10 pv 3c3d 2g2f\nbestmove 3c3d ponder 2g2f\n", events);
    ASSERT_TRUE(events.hasMoveReport);
    input.take();
    // Pondering on 2g2f: the position after it, White to move.
    ThinkingNow now;
    ASSERT_TRUE(USI_DIALECT.thinking(session.get(), now));
    EXPECT_TRUE(now.pondering);
    EXPECT_EQ(now.position.toMove, shogi::Side::White);
    EXPECT_EQ(now.previousTo.file * 10 + now.previousTo.rank, 26);
    events = EngineEvents{};
    takeUsiOutput(*session, link(), "info depth 9 score cp -20 pv 8c8d\n", events);
    // The GUI plays another move: the ponder search is stopped, and what it
    // says before its bestmove is not the new search's.
    guiMove("+5756FU", "stop\nposition startpos moves 7g7f 3c3d 5g5f\n" + std::string(GO));
    takeUsiOutput(*session, link(), "info depth 10 score cp -25 pv 8c8d\nbestmove 8c8d\n", events);
    ASSERT_TRUE(USI_DIALECT.thinking(session.get(), now));
    EXPECT_FALSE(now.pondering);
    EXPECT_EQ(now.info.depth, -1);
    EXPECT_FALSE(events.hasMoveReport);
    takeUsiOutput(*session, link(), "info depth 4 score cp 7 pv 8c8d\nbestmove 8c8d ponder 2g2f\n", events);
    EXPECT_EQ(reportOf(events).substr(0, 13), "ply 4 8c8d on");
    EXPECT_TRUE(reportOf(events).ends_with("after 56, d4 cp7 n-1 pv[8c8d]")) << reportOf(events);

    // Pondering on the move the GUI then plays: the search goes on, and its
    // view with it.
    input.take();
    events = EngineEvents{};
    takeUsiOutput(*session, link(), "info depth 8 score cp 3 pv 8d8e\n", events);
    guiMove("+2726FU", "ponderhit\n");
    ASSERT_TRUE(USI_DIALECT.thinking(session.get(), now));
    EXPECT_FALSE(now.pondering);
    takeUsiOutput(*session, link(), "bestmove 8d8e\n", events);
    EXPECT_EQ(reportOf(events),
              "ply 6 8d8e on lnsgkgsnl/1r5b1/p1pppp1pp/1p4p2/9/2P1P2P1/PP1P1PP1P/1B5R1/LNSGKGSNL w - 6 after 26, d8 cp3 "
              "n-1 pv[8d8e]");
}

}  // namespace
}  // namespace marvek::test
