// The bridge's dispatch in-process, through either dialect's table: what
// each GUI line tells the engine (its input a pipe read back), the state
// and the old engine's side mark it leaves; the record watch's replies; and
// the engine's move in the GUI's reply.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "engine_input.h"
#include "exchange/command_file.h"
#include "exchange/game_record.h"
#include "exchange/reply_file.h"
#include "support/temp_dir_fixture.h"
#include "support/whole_file.h"

namespace marvek::test {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

enum class Speaks { Bonanza, Usi };

const char* nameOf(Speaks dialect) { return dialect == Speaks::Bonanza ? "the old engine" : "USI"; }

const std::string GO = "go btime 0 wtime 0 byoyomi 1000\n";

class DispatchTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // The bridge works in the engine directory; the transcript is one
        // level up.
        std::filesystem::create_directory(dir / "bonanza");
        std::filesystem::current_path(dir / "bonanza");
    }

    void TearDown() override {
        closeBridge();
        TempDirTest::TearDown();
    }

    // A bridge just started, in state Idle, speaking `dialect` to an engine
    // whose input is `engine`.
    BridgeContext& startBridge(Speaks dialect) {
        closeBridge();
        context = std::make_unique<BridgeContext>();
        setDefaultSettings(context->settings);
        if (dialect == Speaks::Usi) std::snprintf(context->settings.usiEngine, LINE_BUFFER_SIZE, "usi-engine");
        chooseEngineDialect(*context);
        context->engine.process.inputWriter = engine.writer();
        if (dialect == Speaks::Usi) startUsiSessionWithoutEngine(context->sessions.usi);
        EXPECT_TRUE(openTranscript(context->transcript));
        return *context;
    }

    void closeBridge() {
        if (!context) return;
        closeTranscript(context->transcript);
        closeRecord(context->sessions.usi.record);
        context.reset();
    }

    // A new line of command.g2b, as the cycle hands it on; what it put on
    // the console.
    std::string take(const char* line) {
        std::snprintf(context->work, sizeof context->work, "%s", line);
        CaptureStderr();
        dispatchCommand(*context);
        return GetCapturedStderr();
    }

    // One chunk of the engine's output, as the cycle hands it on.
    void engineSays(std::string_view chunk) {
        chunk.copy(context->work, chunk.size());
        context->work[chunk.size()] = '\0';
        handleEngineOutput(*context, chunk.size());
    }

    std::string watch() {
        CaptureStderr();
        watchGameRecord(*context);
        return GetCapturedStderr();
    }

    std::string replyFile() const { return readFile(REPLY_FILE); }
    bool hasReply() const { return std::filesystem::exists(REPLY_FILE); }

    std::unique_ptr<BridgeContext> context;
    EngineInput engine;
};

TEST_F(DispatchTest, EachKindOfGuiLineInEitherDialect) {
    struct Outcome {
        std::string sent;     // to the engine
        std::string console;  // on stderr
    };
    struct Case {
        const char* line;
        BridgeState state;     // after it, from Idle
        const char* sideMark;  // the old engine's, after it, from "+"
        Outcome bonanza;
        Outcome usi;  // from the start position, Black to move
    };
    const std::string newGame = DEFAULT_INIT_COMMAND;
    const std::string moved = "position startpos moves 7g7f\n" + GO;
    const Outcome refused = {"", "WARNING: the GUI's move \"-3334FU\" is not sent to the engine: Black (+) is to move\n"};
    const Outcome resigned = {"", "PLAYER RESIGNED.\n"};
    const Case cases[] = {
        {"+7776FU", BridgeState::Idle, "+", {"7776FU\n", ""}, {moved, ""}},
        {"+7776fu", BridgeState::Idle, "+", {"7776FU\n", ""}, {moved, ""}},
        {"-3334FU", BridgeState::Idle, "-", {"3334FU\n", ""}, refused},
        {"-3334fu", BridgeState::Idle, "-", {"3334FU\n", ""}, refused},
        // A lone sign says which side the GUI plays: a bare line feed to the
        // old engine, nothing to a USI engine (its side follows from the
        // position).
        {"+", BridgeState::Idle, "+", {"\n", ""}, {"", ""}},
        {"-", BridgeState::Idle, "-", {"\n", ""}, {"", ""}},
        {"%TORYO", BridgeState::Idle, "+", {"%TORYO\n", resigned.console}, {"gameover win\n", resigned.console}},
        {"%toryo", BridgeState::Idle, "+", {"%TORYO\n", resigned.console}, {"gameover win\n", resigned.console}},
        {"%KACHI", BridgeState::Idle, "+", {"", ""}, {"", ""}},
        {"/NEW", BridgeState::Initializing, "+", {newGame, "Initialize... "}, {"gameover draw\nisready\n", "Initialize... "}},
        {"/new", BridgeState::Initializing, "+", {newGame, "Initialize... "}, {"gameover draw\nisready\n", "Initialize... "}},
        {"/NEWGAME", BridgeState::Initializing, "+", {newGame, "Initialize... "}, {"gameover draw\nisready\n", "Initialize... "}},
        {"/MOVE", BridgeState::Idle, "+", {"move\n", ""}, {"position startpos\n" + GO, ""}},
        {"/move", BridgeState::Idle, "+", {"move\n", ""}, {"position startpos\n" + GO, ""}},
        {"/EXIT", BridgeState::Exiting, "+", {"", ""}, {"", ""}},
        {"/exit now", BridgeState::Exiting, "+", {"", ""}, {"", ""}},
        {"/QUIT", BridgeState::Idle, "+", {"", ""}, {"", ""}},
        {"7776FU", BridgeState::Idle, "+", {"", ""}, {"", ""}},  // a move needs its sign
        {"hello", BridgeState::Idle, "+", {"", ""}, {"", ""}},
    };
    for (const Case& c : cases) {
        for (Speaks dialect : {Speaks::Bonanza, Speaks::Usi}) {
            SCOPED_TRACE(std::string(c.line) + ", " + nameOf(dialect));
            const Outcome& expected = dialect == Speaks::Bonanza ? c.bonanza : c.usi;
            BridgeContext& bridge = startBridge(dialect);
            EXPECT_EQ(take(c.line), expected.console);
            EXPECT_EQ(engine.take(), expected.sent);
            EXPECT_EQ(bridge.state, c.state);
            if (dialect == Speaks::Bonanza) {
                EXPECT_STREQ(bridge.sessions.bonanza.sideMark, c.sideMark);
            }
        }
    }
}

TEST_F(DispatchTest, ANewGameStartsTheTranscriptTheMailboxAndTheRecordWatchAfresh) {
    for (Speaks dialect : {Speaks::Bonanza, Speaks::Usi}) {
        SCOPED_TRACE(nameOf(dialect));
        BridgeContext& bridge = startBridge(dialect);
        appendTranscript(bridge.transcript, "the last game\n");
        flushTranscript(bridge.transcript);
        ASSERT_EQ(readFile(dir / "marvek.log"), "the last game\r\n");
        writeFile(COMMAND_FILE, "/NEW\r\n");
        writeFile(REPLY_FILE, "%TORYO\r\n");
        std::snprintf(bridge.lastCommand, sizeof bridge.lastCommand, "/NEW");
        bridge.watermark = 120;
        take("/NEW");
        EXPECT_EQ(readFile(dir / "marvek.log"), "");
        EXPECT_FALSE(std::filesystem::exists(COMMAND_FILE));
        EXPECT_FALSE(hasReply());
        EXPECT_STREQ(bridge.lastCommand, "");  // the same line counts again
        EXPECT_EQ(bridge.watermark, 0);
        engine.take();
    }
}

TEST_F(DispatchTest, ReadyGoesToTheGuiOnlyOnceTheDialectSaysSo) {
    struct Case {
        Speaks dialect;
        std::string answer;     // what the engine must say before it, if anything
        std::string sentAfter;  // what the bridge tells the engine on that answer
    };
    const Case cases[] = {
        {Speaks::Bonanza, "", ""},
        // "usinewgame" on the answer to the /NEW's "isready", and nothing
        // more: "isready" is no heartbeat.
        {Speaks::Usi, "readyok\n", "usinewgame\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(nameOf(c.dialect));
        BridgeContext& bridge = startBridge(c.dialect);
        take("/NEW");
        engine.take();
        if (!c.answer.empty()) {
            for (int cycle = 0; cycle < 3; ++cycle) EXPECT_EQ(watch(), "");
            EXPECT_FALSE(hasReply());
            EXPECT_EQ(bridge.state, BridgeState::Initializing);
            engineSays(c.answer);
            EXPECT_EQ(engine.take(), c.sentAfter);
        }
        EXPECT_EQ(watch(), "READY.\n");
        EXPECT_EQ(replyFile(), "/READY\r\n");
        EXPECT_EQ(bridge.state, BridgeState::Playing);
        // Written once.
        std::filesystem::remove(REPLY_FILE);
        EXPECT_EQ(watch(), "");
        EXPECT_FALSE(hasReply());
    }
}

TEST_F(DispatchTest, AnEndOfTheGameInTheRecordIsTheEnginesResignationOnlyWhilePlaying) {
    struct Case {
        BridgeState state;
        const char* record;
        bool resigned;
    };
    const Case cases[] = {
        {BridgeState::Playing, "+7776FU\nT1\n-3334FU\nT1\n%TORYO\nT1\n", true},
        {BridgeState::Playing, "+7776FU\nT1\n%TSUMI\n", true},
        {BridgeState::Playing, "+7776FU\nT1\n-3334FU\nT1\n", false},
        {BridgeState::Idle, "%TORYO\n", false},
        {BridgeState::Exiting, "%TORYO\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        BridgeContext& bridge = startBridge(Speaks::Bonanza);
        bridge.state = c.state;
        writeFile(GAME_RECORD_FILE, c.record);
        EXPECT_EQ(watch(), c.resigned ? "BONANZA RESIGNED.\n" : "");
        EXPECT_EQ(hasReply() ? replyFile() : "none", c.resigned ? "%TORYO\r\n" : "none");
        EXPECT_EQ(bridge.state, c.state);
        // Reported once: the record has not grown since.
        std::filesystem::remove(REPLY_FILE);
        EXPECT_EQ(watch(), "");
        EXPECT_FALSE(hasReply());
    }
}

// A USI engine's game.csa is the bridge's own: the watch tells the GUI of
// the engine's loss however the game began, and never of the GUI's own
// resignation.
TEST_F(DispatchTest, TheEnginesLossInAUsiRecordReachesTheGuiHoweverTheGameBegan) {
    struct Case {
        const char* name;
        BridgeState state;  // Idle: a game begun by a GUI move, without /NEW
        std::vector<std::string> steps;  // GUI lines, or the engine's output after "engine:"
        std::string console;  // what the watch puts on stderr
    };
    const std::string lossByMove =
        "Test Engine LOSES: its \"bestmove 5e5d\" cannot be played (no piece on 5e).\n";
    const std::vector<Case> cases = {
        {"resigns, without /NEW", BridgeState::Idle, {"+7776FU", "engine:bestmove resign\n"}, "Test Engine RESIGNED.\n"},
        {"resigns, after /NEW", BridgeState::Playing, {"+7776FU", "engine:bestmove resign\n"}, "Test Engine RESIGNED.\n"},
        {"an unplayable move, without /NEW", BridgeState::Idle, {"+7776FU", "engine:bestmove 5e5d\n"}, lossByMove},
        {"an unplayable move, after /NEW", BridgeState::Playing, {"+7776FU", "engine:bestmove 5e5d\n"}, lossByMove},
        {"the GUI resigns", BridgeState::Playing, {"+7776FU", "engine:bestmove 3c3d\n", "%TORYO"}, ""},
        {"the GUI resigns, without /NEW", BridgeState::Idle, {"+7776FU", "engine:bestmove 3c3d\n", "%TORYO"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BridgeContext& bridge = startBridge(Speaks::Usi);
        bridge.state = c.state;
        std::string lastReply = "none";
        for (const std::string& step : c.steps) {
            if (step.starts_with("engine:")) {
                CaptureStderr();
                engineSays(step.substr(7));
                GetCapturedStderr();
                if (hasReply()) lastReply = replyFile();
            } else {
                take(step.c_str());
            }
        }
        EXPECT_EQ(watch(), c.console);
        EXPECT_EQ(hasReply() ? replyFile() : "none", c.console.empty() ? lastReply : "%TORYO\r\n");
        // Told once.
        std::filesystem::remove(REPLY_FILE);
        EXPECT_EQ(watch(), "");
        EXPECT_FALSE(hasReply());
        engine.take();
    }
}

TEST_F(DispatchTest, TheEnginesMoveGoesToTheGuiWithTheOtherSide) {
    struct Case {
        Speaks dialect;
        const char* guiLine;
        std::string output;  // the engine's, in one chunk
        const char* reply;
        std::string sent;              // at the cycle's end: the old engine's next ping when the chunk held its pong
        int cyclesWithoutAnswer;       // the old engine's count after it
    };
    const Case cases[] = {
        {Speaks::Bonanza, "+7776FU", "move3334FU\r\ninfo tt 000:01\r\npong\r\n", "-3334FU\r", "ping\n", 0},
        {Speaks::Bonanza, "-9394FU", "move3334FU\r\n", "+3334FU\r", "", 1},
        // A USI engine is asked nothing between moves; a stray readyok is
        // kept out of the transcript and changes nothing.
        {Speaks::Usi, "+7776FU", "bestmove 3c3d\r\nreadyok\r\n", "-3334FU\r", "", 0},
        {Speaks::Usi, "+7776FU", "bestmove 3c3d\n", "-3334FU\r", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.dialect)) + ": " + c.output);
        BridgeContext& bridge = startBridge(c.dialect);
        take(c.guiLine);
        engine.take();
        engineSays(c.output);
        EXPECT_EQ(replyFile(), c.reply);
        EXPECT_TRUE(bridge.dialect->stillAnswering(bridge.session, engineLink(bridge), false));
        EXPECT_EQ(engine.take(), c.sent);
        if (c.dialect == Speaks::Bonanza) {
            EXPECT_EQ(bridge.sessions.bonanza.cyclesWithoutAnswer, c.cyclesWithoutAnswer);
        }
    }
}

}  // namespace
}  // namespace marvek::test
