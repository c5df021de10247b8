// Runs the real standin_engine binary with its stdin from a file and its
// stdout on a pipe, as the bridge would see it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "common/portable.h"
#include "support/temp_dir.h"
#include "support/whole_file.h"

namespace {

using marvek::test::readFile;
using marvek::test::TempDir;
using marvek::test::writeFile;
using Clock = std::chrono::steady_clock;

struct Read {
    std::string bytes;
    long long atMs;
};

struct EngineRun {
    std::vector<Read> reads;  // one entry per read() on the pipe
    std::string out;
    std::string err;
};

EngineRun runEngine(const TempDir& dir, const std::string& cfg, const std::string& input) {
    writeFile(dir.path / "standin.cfg", cfg);
    writeFile(dir.path / "in.txt", input);
    std::string cmd = "cd \"" + dir.path.string() + "\" && \"" STANDIN_ENGINE_EXE "\" csa_shogi <in.txt 2>err.txt";
    EngineRun run;
    std::FILE* pipe = portable::openReadPipe(cmd.c_str());
    if (pipe == nullptr) return run;
    Clock::time_point t0 = Clock::now();
    char buf[65536];
    long n;
    while ((n = portable::readFd(portable::fileFd(pipe), buf, sizeof buf)) > 0) {
        long long at = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
        run.reads.push_back({std::string(buf, static_cast<std::size_t>(n)), at});
        run.out.append(buf, static_cast<std::size_t>(n));
    }
    portable::closePipe(pipe);
    run.err = readFile(dir.path / "err.txt");
    return run;
}

const std::string BANNER = "Stand-in Bonanza 1.0\r\n";
const std::string TIME = "T1      ,'000:01 \n";
const std::string HEADER = "'Stand-in Bonanza 1.0\n$START_TIME:2026/01/02 03:04:05\nPI\n+\n";

struct Case {
    const char* name;
    std::string cfg;
    std::string input;
    std::string out;
    std::string errContains;  // "" : stderr must be empty
    std::string record;       // "-" : not checked
};

TEST(EngineProcess, DialectAndMisbehaviours) {
    const std::string t = "start_time=2026/01/02 03:04:05\n";
    const Case cases[] = {
        {"ping answered with CR LF", t, "ping\n", BANNER + "pong\r\n", "", ""},
        {"eol=lf, CR before LF stripped", t + "eol=lf\n", "ping\r\n", "Stand-in Bonanza 1.0\npong\n", "", ""},
        {"unterminated last line is no command", t, "ping\nping", BANNER + "pong\r\n", "", ""},
        {"pong_text with escape, no banner", t + "banner=0\npong_text=p\\song\n", "ping\n", "p ong\r\n", "", ""},
        {"stderr_text stays off stdout", t + "stderr_text=noise\\r\n", "ping\nping\n", BANNER + "pong\r\npong\r\n",
         "noise\r\nnoise\r\n", ""},
        {"silent keeps playing into the record", t + "silent=1\nmoves=3334FU\n", "ping\n7776FU\n", "", "",
         HEADER + "+7776FU\n" + TIME + "-3334FU\n" + TIME},
        {"exit after the first pong", t + "exit_after_pings=1\n", "ping\nping\nping\n", BANNER + "pong\r\n", "", ""},
        {"exit before any pong", t + "exit_after_pings=0\n", "ping\n", BANNER, "", ""},
        {"new game, GUI move, engine answers, then resigns when out of moves", t + "moves=3334FU\n",
         "new\nbook on\nponder off\nlimit time 0 1\nresign 1500\n7776FU\n2627FU\n",
         BANNER + "move3334FU\r\ninfo tt 000:01\r\nresign\r\n", "",
         HEADER + "+7776FU\n" + TIME + "-3334FU\n" + TIME + "+2627FU\n" + TIME + "%TORYO\n" + TIME},
        {"%TORYO is not a command", t, "%TORYO\nping\n", BANNER + "pong\r\n", "\nWARNING: invalid command line\n\n",
         ""},
        {"move command plays for the side to move", t + "moves=7776FU,3334FU\n", "move\n8384FU\n",
         BANNER + "move7776FU\r\ninfo tt 000:01\r\nmove3334FU\r\ninfo tt 000:01\r\n", "",
         HEADER + "+7776FU\n" + TIME + "-8384FU\n" + TIME + "+3334FU\n" + TIME},
        {"with_pong holds the move until the next ping", t + "moves=3334FU\nmove_delivery=with_pong\n",
         "7776FU\nping\n", BANNER + "move3334FU\r\ninfo tt 000:01\r\npong\r\n", "", "-"},
        {"resign_after", t + "moves=3334FU,8384FU\nresign_after=2\n", "7776FU\n2627FU\n",
         BANNER + "move3334FU\r\ninfo tt 000:01\r\nresign\r\n", "",
         HEADER + "+7776FU\n" + TIME + "-3334FU\n" + TIME + "+2627FU\n" + TIME + "%TORYO\n" + TIME},
        {"record_end_after: GUI mates, stdout quiet, later moves refused",
         t + "moves=3334FU\nrecord_end_after=1\nmarker=TSUMI\n", "7776FU\n2627FU\nping\n", BANNER + "pong\r\n",
         "\nWARNING: illegal move\n\n", HEADER + "+7776FU\n" + TIME + "%TSUMI\n" + TIME},
        {"new truncates the record", t + "moves=3334FU\n", "7776FU\nnew\n", BANNER + "move3334FU\r\ninfo tt 000:01\r\n",
         "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        EngineRun run = runEngine(dir, c.cfg, c.input);
        EXPECT_EQ(run.out, c.out);
        if (c.errContains.empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_NE(run.err.find(c.errContains), std::string::npos) << run.err;
        }
        if (c.record != "-") {
            EXPECT_EQ(readFile(dir.path / "game.csa"), c.record);
        }
    }
}

TEST(EngineProcess, UsiMode) {
    const std::string usi = "mode=usi\neol=lf\n";
    const std::string hello =
        "id name Stand-in USI 1.0\nid author marvek tests\n"
        "option name Skill Level type spin default 20 min -20 max 20\nusiok\n";
    const std::string go = "go btime 0 wtime 0 byoyomi 1000\n";
    const std::string afterGui = "position startpos moves 7g7f\n" + go;
    const std::string secondGui = "position startpos moves 7g7f 3c3d 2g2f\n" + go;
    const Case cases[] = {
        {"handshake, options and readiness, no banner", usi,
         "usi\nsetoption name Skill Level value 3\nisready\nusinewgame\n", hello + "readyok\n", "", ""},
        {"CR LF by default, CR before LF stripped", "mode=usi\n", "isready\r\n", "readyok\r\n", "", ""},
        {"usiok=0: usi gets no answer", usi + "usiok=0\n", "usi\nisready\n", "readyok\n", "", ""},
        {"moves in order, then resign", usi + "moves=3c3d\n", afterGui + secondGui,
         "bestmove 3c3d\nbestmove resign\n", "", ""},
        {"usinewgame starts the list again", usi + "moves=3c3d\n", afterGui + "usinewgame\n" + afterGui,
         "bestmove 3c3d\nbestmove 3c3d\n", "", ""},
        {"the engine's move first", usi + "moves=7g7f,8c8d\n",
         "position startpos\n" + go + "position startpos moves 7g7f 3c3d\n" + go,
         "bestmove 7g7f\nbestmove 8c8d\n", "", ""},
        {"resign_after counts the GUI's moves", usi + "moves=3c3d,8c8d\nresign_after=2\n", afterGui + secondGui,
         "bestmove 3c3d\nbestmove resign\n", "", ""},
        {"win_after", usi + "moves=3c3d,8c8d\nwin_after=2\n", afterGui + secondGui,
         "bestmove 3c3d\nbestmove win\n", "", ""},
        {"an answer given verbatim", usi + "moves==bestmove 8c8d ponder 2f2e\\n,=bestm\n", afterGui + secondGui,
         "bestmove 8c8d ponder 2f2e\nbestm", "", ""},
        {"exit on the go after the 2nd GUI move, with last words", usi + "moves=3c3d\nexit_after_gui_moves=2\nexit_text=info\n",
         afterGui + secondGui + "isready\n", "bestmove 3c3d\ninfo", "", ""},
        {"think_ms: the time told every 50 ms, isready answered meanwhile", usi + "moves=3c3d\nthink_ms=120\n",
         afterGui + "isready\nusinewgame\n", "readyok\ninfo time 50\ninfo time 100\ninfo time 120\nbestmove 3c3d\n",
         "", ""},
        {"stop ends the search at once", usi + "moves=3c3d\nthink_ms=5000\n", afterGui + "stop\n",
         "bestmove 3c3d\n", "", ""},
        {"so does the end of input", usi + "moves=3c3d\nthink_ms=5000\n", afterGui, "bestmove 3c3d\n", "", ""},
        {"silent from the go after the 2nd GUI move", usi + "moves=3c3d\nhang_after_gui_moves=2\n",
         "isready\n" + afterGui + secondGui + "isready\nusinewgame\nisready\nquit\nisready\n",
         "readyok\nbestmove 3c3d\n", "", ""},
        {"ready_ms with keepalive_ms: empty lines while loading, then only the first isready waits", usi +
         "ready_ms=250\nkeepalive_ms=100\n", "isready\nisready\n", "\n\nreadyok\nreadyok\n", "", ""},
        {"other engine's commands are named on stdout", usi, "ping\nstop\ngameover win\nnew\n",
         "info string unknown command: ping\ninfo string unknown command: new\n", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile(dir.path / "game.csa", "the bridge's record\n");
        EngineRun run = runEngine(dir, c.cfg, c.input);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
        // The bridge keeps the record of a USI game: the engine leaves it be.
        EXPECT_EQ(readFile(dir.path / "game.csa"), "the bridge's record\n");
    }
}

TEST(EngineProcess, RecordsArgumentsAndEveryReceivedByte) {
    TempDir dir;
    const std::string input = "ping\r\n\r\nnew\n%TORYO\n7776FU\nhalf a li";
    writeFile(dir.path / "standin.received", "earlier run\n");
    runEngine(dir, "", input);
    EXPECT_EQ(readFile(dir.path / "standin.received"), "earlier run\n" + input);
    EXPECT_EQ(readFile(dir.path / "standin.args"), std::string(STANDIN_ENGINE_EXE) + "\ncsa_shogi\n");
}

TEST(EngineProcess, SplitPongArrivesInTwoReads) {
    TempDir dir;
    EngineRun run = runEngine(dir, "banner=0\nsplit_pong_at=2\nsplit_pause_ms=400\n", "ping\n");
    ASSERT_EQ(run.reads.size(), 2u) << run.out;
    EXPECT_EQ(run.reads[0].bytes, "po");
    EXPECT_EQ(run.reads[1].bytes, "ng\r\n");
    EXPECT_GE(run.reads[1].atMs - run.reads[0].atMs, 300);
}

TEST(EngineProcess, LatePongsComeAfterTheirDelay) {
    TempDir dir;
    EngineRun run = runEngine(dir, "pong_delay_ms=400\n", "ping\nping\n");
    ASSERT_EQ(run.reads.size(), 3u) << run.out;
    EXPECT_EQ(run.reads[1].bytes, "pong\r\n");
    EXPECT_EQ(run.reads[2].bytes, "pong\r\n");
    EXPECT_GE(run.reads[1].atMs - run.reads[0].atMs, 300);
    EXPECT_GE(run.reads[2].atMs - run.reads[1].atMs, 300);
}

TEST(EngineProcess, SplitMoveAndFloodSizes) {
    TempDir dir;
    EngineRun run = runEngine(dir, "banner=0\nmoves=3334FU\nmove_delivery=split:5\nsplit_pause_ms=400\n", "7776FU\n");
    ASSERT_EQ(run.reads.size(), 2u) << run.out;
    EXPECT_EQ(run.reads[0].bytes, "move3");
    EXPECT_EQ(run.reads[1].bytes, "334FU\r\ninfo tt 000:01\r\n");

    // Filler is exactly flood_bytes of whole lines, only before the first
    // pong, and never looks like an answer.
    for (int flood : {3, 100, 70000}) {
        SCOPED_TRACE(flood);
        TempDir d;
        EngineRun r = runEngine(d, "banner=0\nflood_bytes=" + std::to_string(flood) + "\n", "ping\nping\n");
        ASSERT_EQ(r.out.size(), static_cast<std::size_t>(flood) + 12);
        std::string filler = r.out.substr(0, static_cast<std::size_t>(flood));
        EXPECT_EQ(r.out.substr(static_cast<std::size_t>(flood)), "pong\r\npong\r\n");
        EXPECT_EQ(filler.substr(filler.size() - 2), "\r\n");
        EXPECT_EQ(filler.find("pong"), std::string::npos);
        EXPECT_EQ(filler.find("move"), std::string::npos);
    }
}

TEST(EngineProcess, StderrFloodOnFirstPingOnly) {
    TempDir dir;
    EngineRun run = runEngine(dir, "banner=0\nstderr_flood_bytes=5000\n", "ping\nping\n");
    EXPECT_EQ(run.out, "pong\r\npong\r\n");
    EXPECT_EQ(run.err.size(), 5000u);
}

}  // namespace
