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
    const std::string lost = "+7776FU\n%TORYO\n";
    // An engine line that cannot be played ends the game as the engine's loss.
    auto cannotPlay = [](const std::string& move, const std::string& reason) {
        return "bestmove " + move + "\r\nWARNING: the engine's \"bestmove " + move + "\" cannot be played here (" +
               reason + "); Test Engine loses as if it had resigned\r\n";
    };
    const std::vector<Case> cases = {
        {"a bestmove", {"bestmove 3c3d\n"}, {"reply -3334FU\r"}, "", "bestmove 3c3d\r\n", moved},
        // The engine's CR LF stays one CR LF in the transcript.
        {"with a ponder move and CR LF",
         {"bestmove 3c3d ponder 2g2f\r\n"},
         {"reply -3334FU\r"},
         "",
         "bestmove 3c3d ponder 2g2f\r\n",
         moved},
        {"cut inside its word", {"best", "move 3c3d\n"}, {"", "reply -3334FU\r"}, "", "bestmove 3c3d\r\n", moved},
        {"cut between CR and LF", {"bestmove 3c3d\r", "\n"}, {"", "reply -3334FU\r"}, "", "bestmove 3c3d\r\n", moved},
        // A readyok that answers nothing is kept out of the transcript all the same.
        {"readyok", {"readyok\n"}, {""}, "", "", "+7776FU\n"},
        {"readyok cut, with CR LF", {"read", "yok\r", "\n"}, {"", "", ""}, "", "", "+7776FU\n"},
        {"readyok and more on its line", {"readyok 1\n"}, {""}, "", "readyok 1\r\n", "+7776FU\n"},
        {"info, readyok and bestmove in one chunk",
         {"info depth 3 pv 3c3d\r\nreadyok\r\nbestmove 3c3d\r\n"},
         {"reply -3334FU\r"},
         "",
         "info depth 3 pv 3c3d\r\nbestmove 3c3d\r\n",
         moved},
        {"the engine resigns", {"bestmove resign\n"}, {""}, "gameover lose\n", "bestmove resign\r\n", lost},
        // Its king at home: no right to declare, so it loses.
        {"the engine declares a win it does not have",
         {"bestmove win\n"},
         {""},
         "gameover lose\n",
         "bestmove win\r\nWARNING: Test Engine declared a win it does not have (its king is not in the enemy camp: 0 "
         "points, 0 pieces in the enemy camp); it loses as if it had resigned\r\n",
         lost},
        {"a second bestmove, which answers no go",
         {"bestmove 3c3d\n", "bestmove 8c8d\n"},
         {"reply -3334FU\r", ""},
         "",
         "bestmove 3c3d\r\nbestmove 8c8d\r\n"
         "WARNING: the engine's \"bestmove 8c8d\" answers no \"go\"; it is not relayed to the GUI\r\n",
         moved},
        {"no piece to move", {"bestmove 7g7f\n"}, {""}, "gameover lose\n", cannotPlay("7g7f", "no piece on 7g"), lost},
        {"a pawn two squares ahead",
         {"bestmove 3c3e\n"},
         {""},
         "gameover lose\n",
         cannotPlay("3c3e", "the piece cannot move there"),
         lost},
        {"a null move", {"bestmove 0000\n"}, {""}, "gameover lose\n",
         cannotPlay("0000", "no move at all: the engine has none to give"), lost},
        {"no move found", {"bestmove (none)\n"}, {""}, "gameover lose\n",
         cannotPlay("(none)", "no move at all: the engine has none to give"), lost},
        {"a bestmove without its move",
         {"bestmove\n"},
         {""},
         "gameover lose\n",
         "bestmove\r\nWARNING: the engine's \"bestmove \" cannot be played here (no move given); Test Engine loses as "
         "if it had resigned\r\n",
         lost},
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

// --- the transitions: every event in every state ---------------------------------

// The steps of a run in words: "<move +7776FU>" the GUI's move, "<movereq>"
// /MOVE, "<resign>" %TORYO, "<new>" /NEW, "<handed>" the reply or /READY
// written, "<check>" the cycle's look at the engine, "<deadline>" that look
// once the engine's time is up; anything else is a chunk of its output.
struct StepResult {
    std::string sent;  // what the engine was told
    std::string reply;
    bool answering = true;  // what the look at the engine gave
};

const char* taskName(UsiTask task) {
    static const char* const NAMES[] = {"Unready",   "Loading",   "Readying", "Idle", "Searching",
                                        "Hurried", "Pondering", "Stopping", "Gone"};
    return NAMES[static_cast<int>(task)];
}

class UsiTransitionTest : public UsiSessionTest {
protected:
    StepResult step(const std::string& what) {
        StepResult result;
        CaptureStderr();
        if (what == "<check>" || what == "<deadline>") {
            if (what == "<deadline>") session->deadlineMs = 0;
            result.answering = checkUsiEngine(*session, link(), false);
        } else if (what == "<new>") {
            sendUsiNewGame(*session, link());
        } else if (what == "<resign>") {
            sendUsiResignation(*session, link());
        } else if (what == "<movereq>") {
            sendUsiMoveRequest(*session, link());
        } else if (what == "<handed>") {
            usiTurnHandedToGui(*session, link());
        } else if (what.starts_with("<move ")) {
            sendUsiGuiMove(*session, link(), what.substr(6, what.size() - 7));
        } else {
            result.reply = feed(what);
        }
        GetCapturedStderr();
        result.sent = input.take();
        return result;
    }

    // Brings a fresh session into `task` by the events of a run; what the
    // steps sent is checked on the way.
    void reach(UsiTask task) {
        struct Prep {
            std::string step;
            std::string sent;
        };
        std::vector<Prep> steps;
        switch (task) {
            case UsiTask::Unready:
            case UsiTask::Loading:
                session->task = UsiTask::Unready;
                session->stage = UsiGameStage::Set;
                if (task == UsiTask::Loading) steps = {{"<move +7776FU>", "isready\n"}};
                break;
            case UsiTask::Readying: steps = {{"<new>", "gameover draw\nisready\n"}}; break;
            case UsiTask::Idle: break;
            case UsiTask::Searching: steps = {{"<move +7776FU>", AFTER_7G7F}}; break;
            case UsiTask::Hurried: steps = {{"<move +7776FU>", AFTER_7G7F}, {"<deadline>", "stop\n"}}; break;
            case UsiTask::Pondering:
            case UsiTask::Stopping:
                session->ponder = true;
                steps = {{"<move +7776FU>", AFTER_7G7F},
                         {"bestmove 3c3d ponder 2g2f\n",
                          std::string("position startpos moves 7g7f 3c3d 2g2f\ngo ponder btime 0 wtime 0 byoyomi 1000\n")}};
                if (task == UsiTask::Stopping) steps.push_back({"<move +8877KA>", "stop\n"});
                break;
            case UsiTask::Gone: break;
        }
        for (const Prep& prep : steps) ASSERT_EQ(step(prep.step).sent, prep.sent) << prep.step;
        ASSERT_EQ(taskName(session->task), std::string(taskName(task)));
    }
};

TEST_F(UsiTransitionTest, EveryEventInEveryState) {
    struct Case {
        UsiTask from;
        const char* event;
        std::string sent;
        UsiTask to;
        std::string reply = "";
    };
    using T = UsiTask;
    const std::string GO_AFTER_8H7G = std::string("position startpos moves 7g7f 3c3d 8h7g\n") + GO;
    const std::vector<Case> cases = {
        // Never asked "isready": a game is announced before its first search.
        {T::Unready, "<move +2726FU>", "isready\n", T::Loading},
        {T::Unready, "<movereq>", "isready\n", T::Loading},
        {T::Unready, "<resign>", "", T::Unready},  // no game the engine was told of
        {T::Unready, "<new>", "isready\n", T::Loading},
        {T::Unready, "readyok\n", "", T::Unready},
        {T::Unready, "bestmove 8c8d\n", "", T::Unready},
        {T::Unready, "<deadline>", "", T::Unready},
        {T::Unready, "<handed>", "", T::Unready},
        // Its first readyok owed, a search waiting for it.
        {T::Loading, "<move +2726FU>", "", T::Loading},  // refused: a search is owed already
        {T::Loading, "<movereq>", "", T::Loading},
        {T::Loading, "<resign>", "", T::Loading},
        {T::Loading, "<new>", "", T::Loading},
        {T::Loading, "readyok\n", "usinewgame\n" + AFTER_7G7F, T::Searching},
        {T::Loading, "bestmove 8c8d\n", "", T::Loading},
        {T::Loading, "<deadline>", "", T::Loading},
        {T::Loading, "<handed>", "", T::Loading},
        // "/NEW"'s readyok owed: a move waits for it, and then for "/READY".
        {T::Readying, "<move +2726FU>", "", T::Readying},
        {T::Readying, "<movereq>", "", T::Readying},
        {T::Readying, "<resign>", "", T::Readying},
        {T::Readying, "<new>", "", T::Readying},
        {T::Readying, "readyok\n", "usinewgame\n", T::Idle},
        {T::Readying, "bestmove 8c8d\n", "", T::Readying},
        {T::Readying, "<deadline>", "", T::Readying},
        {T::Readying, "<handed>", "", T::Readying},
        // Ready, and told of the game.
        {T::Idle, "<move +2726FU>", std::string("position startpos moves 2g2f\n") + GO, T::Searching},
        {T::Idle, "<movereq>", std::string("position startpos\n") + GO, T::Searching},
        {T::Idle, "<resign>", "gameover win\n", T::Idle},
        {T::Idle, "<new>", "gameover draw\nisready\n", T::Readying},
        {T::Idle, "readyok\n", "", T::Idle},
        {T::Idle, "bestmove 8c8d\n", "", T::Idle},
        {T::Idle, "<deadline>", "", T::Idle},
        {T::Idle, "<handed>", "", T::Idle},
        // Thinking about its move: the rest waits for the stopped search's answer.
        {T::Searching, "<move +2726FU>", "", T::Searching},
        {T::Searching, "<movereq>", "", T::Searching},
        {T::Searching, "<resign>", "stop\n", T::Stopping},
        {T::Searching, "<new>", "stop\n", T::Stopping},
        {T::Searching, "readyok\n", "", T::Searching},
        {T::Searching, "bestmove 8c8d\n", "", T::Idle, "reply -8384FU\r"},
        {T::Searching, "<deadline>", "stop\n", T::Hurried},
        {T::Searching, "<handed>", "", T::Searching},
        // Told to stop at its deadline: its answer is still the game's move.
        {T::Hurried, "<move +2726FU>", "", T::Hurried},
        {T::Hurried, "<movereq>", "", T::Hurried},
        {T::Hurried, "<resign>", "", T::Stopping},
        {T::Hurried, "<new>", "", T::Stopping},
        {T::Hurried, "readyok\n", "", T::Hurried},
        {T::Hurried, "bestmove 8c8d\n", "", T::Idle, "reply -8384FU\r"},
        {T::Hurried, "<deadline>", "", T::Gone},
        {T::Hurried, "<handed>", "", T::Hurried},
        // Pondering on 2g2f.
        {T::Pondering, "<move +2726FU>", "ponderhit\n", T::Searching},
        {T::Pondering, "<movereq>", "stop\n", T::Stopping},
        {T::Pondering, "<resign>", "stop\n", T::Stopping},
        {T::Pondering, "<new>", "stop\n", T::Stopping},
        {T::Pondering, "readyok\n", "", T::Pondering},
        {T::Pondering, "bestmove 8c8d\n", "", T::Pondering},  // no ponder search answers unasked
        {T::Pondering, "<deadline>", "", T::Pondering},
        {T::Pondering, "<handed>", "", T::Pondering},
        // The ponder search stopped for the GUI's other move, whose search waits.
        {T::Stopping, "<move +2726FU>", "", T::Stopping},
        {T::Stopping, "<movereq>", "", T::Stopping},
        {T::Stopping, "<resign>", "", T::Stopping},
        {T::Stopping, "<new>", "", T::Stopping},
        {T::Stopping, "readyok\n", "", T::Stopping},
        {T::Stopping, "bestmove 8c8d\n", GO_AFTER_8H7G, T::Searching},
        {T::Stopping, "<deadline>", GO_AFTER_8H7G, T::Searching},  // no answer: taken as none
        {T::Stopping, "<handed>", "", T::Stopping},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(taskName(c.from)) + ", " + c.event);
        startAfresh();
        reach(c.from);
        StepResult result = step(c.event);
        EXPECT_EQ(result.sent, c.sent);
        EXPECT_EQ(result.reply, c.reply);
        EXPECT_EQ(taskName(session->task), std::string(taskName(c.to)));
        EXPECT_EQ(result.answering, c.to != T::Gone);
    }
}

// Runs of events that once hung a game or shifted its moves, as they meet in
// a run.
TEST_F(UsiTransitionTest, RunsOfEvents) {
    struct Step {
        std::string step;
        std::string sent;
        std::string reply = "";
        bool ready = true;  // "/READY" may go to the GUI
    };
    struct Case {
        const char* name;
        bool ponder;
        bool neverReady;  // the engine has not yet answered any "isready"
        std::vector<Step> steps;
        std::string record;  // game.csa's moves and ends
    };
    const std::string PONDER_2G2F = "position startpos moves 7g7f 3c3d 2g2f\ngo ponder btime 0 wtime 0 byoyomi 1000\n";
    const std::vector<Case> cases = {
        {"the isready of /NEW answered, and nothing asked after it",
         false,
         false,
         {{"<new>", "gameover draw\nisready\n", "", false}, {"readyok\n", "usinewgame\n"}, {"<check>", ""}},
         ""},
        {"a second /NEW before the readyok",
         false,
         false,
         {{"<new>", "gameover draw\nisready\n", "", false},
          {"<new>", "", "", false},  // one isready at a time
          {"readyok\r\n", "usinewgame\n"}},
         ""},
        {"a /NEW while the engine searches waits for the stopped search's answer",
         false,
         false,
         {{"<move +7776FU>", AFTER_7G7F},
          {"<new>", "stop\n", "", false},
          {"bestmove 3c3d\n", "gameover draw\nisready\n", "", false},
          {"readyok\n", "usinewgame\n"},
          {"<handed>", ""},
          {"<move +7776FU>", AFTER_7G7F},
          {"bestmove 3c3d\n", "", "reply -3334FU\r"}},
         "+7776FU\n-3334FU\n"},
        {"a move written while /NEW waits for readyok goes after usinewgame and /READY",
         false,
         false,
         {{"<new>", "gameover draw\nisready\n", "", false},
          {"<move +7776FU>", "", "", false},
          {"readyok\n", "usinewgame\n"},
          {"<handed>", AFTER_7G7F},
          {"bestmove 3c3d\n", "", "reply -3334FU\r"}},
         "+7776FU\n-3334FU\n"},
        {"a move before the engine was ever ready",
         false,
         true,
         {{"<move +7776FU>", "isready\n"},
          {"<move +2726FU>", ""},  // refused: the engine is about to think
          {"readyok\n", "usinewgame\n" + AFTER_7G7F},
          {"bestmove 3c3d\n", "", "reply -3334FU\r"}},
         "+7776FU\n-3334FU\n"},
        {"the GUI's resignation while the engine searches",
         false,
         false,
         {{"<move +7776FU>", AFTER_7G7F}, {"<resign>", "stop\n"}, {"bestmove 3c3d\n", "gameover win\n"}},
         "+7776FU\n%TORYO\n"},
        {"a resignation before any game: nothing to tell, nothing to record",
         false,
         true,
         {{"<resign>", ""}, {"<move +7776FU>", ""}},  // the move refused: start a new game
         ""},
        {"the engine resigns, then the GUI: one gameover",
         false,
         false,
         {{"<move +7776FU>", AFTER_7G7F}, {"bestmove resign\n", "gameover lose\n"}, {"<resign>", ""}},
         "+7776FU\n%TORYO\n"},
        {"a searching engine is asked nothing",
         false,
         false,
         {{"<move +7776FU>", AFTER_7G7F},
          {"<check>", ""},
          {"info depth 1\n", ""},
          {"<check>", ""},
          {"bestmove 3c3d\n", "", "reply -3334FU\r"}},
         "+7776FU\n-3334FU\n"},
        {"a ponder search after a late stop is stopped for another move",
         true,
         false,
         {{"<move +7776FU>", AFTER_7G7F},
          {"<deadline>", "stop\n"},
          {"bestmove 3c3d ponder 2g2f\n", PONDER_2G2F, "reply -3334FU\r"},
          {"<move +8877KA>", "stop\n"},
          {"bestmove 2b7g+\n", std::string("position startpos moves 7g7f 3c3d 8h7g\n") + GO},
          {"bestmove 8c8d\n", "", "reply -8384FU\r"}},
         "+7776FU\n-3334FU\n+8877KA\n-8384FU\n"},
        {"a stopped ponder search without an answer shifts no move",
         true,
         false,
         {{"<move +7776FU>", AFTER_7G7F},
          {"bestmove 3c3d ponder 2g2f\n", PONDER_2G2F, "reply -3334FU\r"},
          {"<move +8877KA>", "stop\n"},
          {"<check>", ""},
          {"<deadline>", std::string("position startpos moves 7g7f 3c3d 8h7g\n") + GO},
          {"bestmove 8c8d\n", "", "reply -8384FU\r"}},
         "+7776FU\n-3334FU\n+8877KA\n-8384FU\n"},
        {"the ponder move played",
         true,
         false,
         {{"<move +7776FU>", AFTER_7G7F},
          {"bestmove 3c3d ponder 2g2f\n", PONDER_2G2F, "reply -3334FU\r"},
          {"<move +2726FU>", "ponderhit\n"},
          {"bestmove 8c8d\n", "", "reply -8384FU\r"}},
         "+7776FU\n-3334FU\n+2726FU\n-8384FU\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        session->ponder = c.ponder;
        if (c.neverReady) {
            session->task = UsiTask::Unready;
            session->stage = UsiGameStage::Set;
        }
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.step);
            StepResult result = step(s.step);
            EXPECT_EQ(result.sent, s.sent);
            EXPECT_EQ(result.reply, s.reply);
            EXPECT_EQ(usiReadyForGame(*session), s.ready);
        }
        EXPECT_EQ(c.record.empty() ? readFile(dir / GAME_RECORD_FILE) : recorded(), c.record);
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
    EXPECT_EQ(input.take(), "gameover draw\nquit\n");  // the game left unfinished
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
    guiMove("+5756FU", "stop\n");
    // The new search goes out once the stopped one has answered.
    takeUsiOutput(*session, link(), "info depth 10 score cp -25 pv 8c8d\nbestmove 8c8d\n", events);
    EXPECT_EQ(input.take(), "position startpos moves 7g7f 3c3d 5g5f\n" + std::string(GO));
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
