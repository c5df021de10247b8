// Runs the real standin_engine binary with its stdin from a file and its
// stdout on a pipe, as the bridge would see it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "common/portable.h"
#include "common/text.h"
#include "support/temp_dir.h"
#include "support/whole_file.h"

namespace {

using marvek::test::readFile;
using marvek::test::TempDir;
using marvek::test::writeFile;
using Clock = std::chrono::steady_clock;

// One chunk as a single read() returned it, stamped with when it came in milliseconds after the
// pipe was opened, so tests can check both how the output was split and when each part arrived.
struct Read {
    std::string bytes;
    long long atMs;
};

// Result of one engine run: `out` is the concatenation of all `reads`, `err` is whatever the
// engine wrote to err.txt, and `status` stays -1 when the pipe could not be opened.
struct EngineRun {
    std::vector<Read> reads;  // one entry per read() on the pipe
    std::string out;
    std::string err;
    int status = -1;  // as pclose gives it: 0 for a normal exit
};

// How the engine is started, beyond the defaults (input from a file, no
// limit). Both need a POSIX shell.
struct Launch {
    int killAfterS = 0;  // > 0: SIGKILL after that long (timeout(1)), for an engine that hangs
    std::string feeder;  // not empty: the input is this shell command's output instead
};

// Writes the config and input into the test's directory and starts the engine through the shell
// from there, so standin.cfg, err.txt, game.csa and the engine's logs all live in that directory.
// It then reads stdout until end of file and closes the pipe, which gives the exit status. Stderr
// goes to a file, not the pipe, so `out` holds stdout only.
EngineRun runEngine(const TempDir& dir, const std::string& cfg, const std::string& input,
                    const Launch& how = {}) {
    writeFile(dir.path / "standin.cfg", cfg);
    writeFile(dir.path / "in.txt", input);
    // STANDIN_ENGINE_EXE is a string literal joined to the adjacent literals and quoted for paths
    // with spaces. The csa_shogi argument reaches the engine's argv, as
    // RecordsArgumentsAndEveryReceivedByte checks in standin.args.
    std::string engine = "\"" STANDIN_ENGINE_EXE "\" csa_shogi 2>err.txt";
    // Only the engine is wrapped, so with a feeder the kill ends the engine and not the command
    // that feeds it.
    if (how.killAfterS > 0) engine = "timeout -s KILL " + std::to_string(how.killAfterS) + " " + engine;
    // Example: feeder "printf x" gives `(printf x) | "exe" csa_shogi 2>err.txt`. Without a feeder
    // the engine reads in.txt, which is written either way.
    engine = how.feeder.empty() ? engine + " <in.txt" : "(" + how.feeder + ") | " + engine;
    std::string cmd = "cd \"" + dir.path.string() + "\" && " + engine;
    EngineRun run;
    std::FILE* pipe = portable::openReadPipe(cmd.c_str());
    // A failed start returns an empty run with status -1, so the expectations fail instead of the
    // test crashing.
    if (pipe == nullptr) return run;
    Clock::time_point t0 = Clock::now();
    char buf[65536];
    long n;
    // Reads the descriptor directly rather than through stdio, so each entry matches one read() on
    // the pipe and an engine's split writes stay visible. The loop ends at end of file (0) or on
    // an error (negative).
    while ((n = portable::readFd(portable::fileFd(pipe), buf, sizeof buf)) > 0) {
        long long at = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
        run.reads.push_back({std::string(buf, static_cast<std::size_t>(n)), at});
        run.out.append(buf, static_cast<std::size_t>(n));
    }
    // Closing waits for the shell to end, so err.txt is complete when it is read next.
    run.status = portable::closePipe(pipe);
    run.err = readFile(dir.path / "err.txt");
    return run;
}

// The line the engine writes first in CSA mode unless banner=0, ended by CR LF like its other CSA
// output.
const std::string BANNER = "Stand-in Bonanza 1.0\r\n";
// The time line that follows every move and end marker in game.csa.
const std::string TIME = "T1      ,'000:01 \n";
// The start of game.csa: the engine's name as a comment line, the start_time value from the
// config, the PI line and '+' to move.
const std::string HEADER = "'Stand-in Bonanza 1.0\n$START_TIME:2026/01/02 03:04:05\nPI\n+\n";

// One CSA-mode scenario: an empty `record` means game.csa must read back empty, so a run in which
// `new` follows the moves shows the record was truncated.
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
        // A new directory per case, so no case sees another's game.csa or logs.
        TempDir dir;
        EngineRun run = runEngine(dir, c.cfg, c.input);
        EXPECT_EQ(run.out, c.out);
        if (c.errContains.empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            // Only a substring is required, since the warning may come with other text around it.
            EXPECT_NE(run.err.find(c.errContains), std::string::npos) << run.err;
        }
        if (c.record != "-") {
            EXPECT_EQ(readFile(dir.path / "game.csa"), c.record);
        }
    }
}

// USI mode. Each case writes a game.csa first and checks afterwards that it is unchanged.
TEST(EngineProcess, UsiMode) {
    // Cases that leave out eol=lf expect CR LF line ends.
    const std::string usi = "mode=usi\neol=lf\n";
    const std::string hello =
        "id name Stand-in USI 1.0\nid author marvek tests\n"
        "option name Skill Level type spin default 20 min -20 max 20\nusiok\n";
    const std::string go = "go btime 0 wtime 0 byoyomi 1000\n";
    // The GUI has played 7g7f, so the engine's first answer comes from the head of its moves list.
    const std::string afterGui = "position startpos moves 7g7f\n" + go;
    // Two GUI moves with the engine's 3c3d between them. With moves=3c3d the list is used up here,
    // hence "bestmove resign". resign_after=2 and win_after=2 also take effect here because they
    // count the GUI's moves.
    const std::string secondGui = "position startpos moves 7g7f 3c3d 2g2f\n" + go;
    // In "an answer given verbatim", an entry starting with '=' is written as it stands with its
    // escapes decoded. The second entry, "bestm", has no line end, so the output ends in mid-line.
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

// --- USI mode's behaviours for the bridge's tests ----------------------------

const std::string GO = "go btime 0 wtime 0 byoyomi 1000\n";
const std::string GO_PONDER = "go ponder btime 0 wtime 0 byoyomi 1000\n";

// Builds a USI position command from the start position. `moves` holds the space-separated moves.
std::string position(const std::string& moves) { return "position startpos moves " + moves + "\n"; }

// The output less its "info time MS" lines, which tell the search's clock.
std::string withoutInfoTime(const std::string& out) {
    std::string kept;
    for (std::size_t start = 0; start < out.size();) {
        std::size_t end = out.find('\n', start);
        // `end` points past the newline, so every kept line keeps its own terminator.
        end = end == std::string::npos ? out.size() : end + 1;
        if (out.compare(start, 10, "info time ") != 0) kept.append(out, start, end - start);
        start = end;
    }
    return kept;
}

// When the read that brought the output's byte at `at` came, in ms since
// the engine was launched; -1 when there is no such byte.
long long arrivalMs(const EngineRun& run, std::size_t at) {
    for (const Read& r : run.reads) {
        if (at < r.bytes.size()) return r.atMs;
        at -= r.bytes.size();
    }
    return -1;
}

// Runs of an engine that may hang for good are ended by timeout(1): a
// second for those that are meant to, a guard far above any answer's time
// for the others.
Launch guarded(bool hangs) {
    Launch how;
    // A killed engine ends with a non-zero status; UsiIsreadyDuringASearch checks this against
    // `hangs`.
    how.killAfterS = hangs ? 1 : 30;
    return how;
}

// Covers isready arriving while a search runs. Hanging cases expect no output at all and a
// non-zero status from the kill.
TEST(EngineProcess, UsiIsreadyDuringASearch) {
    struct IsreadyCase {
        const char* name;
        std::string cfg;
        std::string input;
        std::string out;       // less the "info time" lines
        std::string contains;  // a line the whole output must hold, or ""
        bool hangs;            // alive and silent until killed
    };
    const std::string usi = "mode=usi\neol=lf\nmoves=3c3d\n";
    // In the second case, readyok comes only after bestmove, and "info time 300" in the raw output
    // shows the 300 ms search ran to its end even though a stop was queued behind the isready.
    const IsreadyCase cases[] = {
        {"answered at once by default", usi + "think_ms=5000\n", GO + "isready\nstop\n", "readyok\nbestmove 3c3d\n",
         "", false},
        {"isready_after_search: after the answer, the search not cut by the stop behind it",
         usi + "think_ms=300\nisready_after_search=1\n", GO + "isready\nstop\n", "bestmove 3c3d\nreadyok\n",
         "info time 300\n", false},
        {"isready_after_search: at once outside a search", usi + "isready_after_search=1\n",
         "isready\n" + GO + "isready\n", "readyok\nbestmove 3c3d\nreadyok\n", "", false},
        {"isready_after_search in a ponder search: waits for good", usi + "isready_after_search=1\n",
         GO_PONDER + "isready\nstop\n", "", "", true},
        {"hang_on_isready_in_search: stop, quit and the end of input unheard",
         usi + "think_ms=300\nhang_on_isready_in_search=1\n", GO + "isready\nstop\nquit\n", "", "", true},
        {"hang_on_isready_in_search in a ponder search", usi + "hang_on_isready_in_search=1\n",
         GO_PONDER + "isready\nponderhit\nstop\n", "", "", true},
        {"hang_on_isready_in_search: isready outside a search answered",
         usi + "think_ms=100\nhang_on_isready_in_search=1\n", "isready\n" + GO + "stop\nisready\nquit\n",
         "readyok\nbestmove 3c3d\nreadyok\n", "", false},
    };
    for (const IsreadyCase& c : cases) {
        SCOPED_TRACE(c.name);
#ifdef _WIN32
        // Without timeout(1) nothing would end a hanging engine, so those cases are skipped. The
        // others run with no kill limit.
        if (c.hangs) continue;  // no timeout(1) to end it
        Launch how;
#else
        Launch how = guarded(c.hangs);
#endif
        TempDir dir;
        EngineRun run = runEngine(dir, c.cfg, c.input, how);
        EXPECT_EQ(withoutInfoTime(run.out), c.out);
        // find("") returns 0, so an empty `contains` always passes.
        EXPECT_NE(run.out.find(c.contains), std::string::npos) << run.out;
        // A run that was killed must give a non-zero status, and every other run must give 0.
        EXPECT_EQ(run.status != 0, c.hangs) << run.status;
        if (!c.hangs) {
            EXPECT_EQ(run.err, "");  // a hung one's has the shell's word on its end
        }
    }
}

// The first isready is answered only after ready_load_ms, with an empty line every keepalive_ms
// while it waits. The second isready is answered at once.
TEST(EngineProcess, UsiFirstIsreadyTakesItsLoadingTime) {
    struct LoadCase {
        const char* name;
        std::string cfg;
        std::string out;
        int loadMs;
        int keepaliveMs;
    };
    // With load 350 and keepalive 100, empty lines come at ≥100, 200 and 300 ms and readyok at
    // ≥350. With load 300, the keep-alive due at 300 ms is not sent, so only two come.
    const LoadCase cases[] = {
        {"an empty line every keepalive_ms while loading, the second isready at once",
         "eol=lf\nready_load_ms=350\nkeepalive_ms=100\n", "\n\n\nreadyok\nreadyok\n", 350, 100},
        {"none when the load ends", "ready_load_ms=300\nkeepalive_ms=100\n", "\r\n\r\nreadyok\r\nreadyok\r\n", 300,
         100},
        {"keepalive_ms=0: silent while loading", "eol=lf\nready_load_ms=300\nkeepalive_ms=0\n", "readyok\nreadyok\n",
         300, 0},
        {"no load by default", "eol=lf\n", "readyok\nreadyok\n", 0, 0},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        EngineRun run = runEngine(dir, "mode=usi\n" + c.cfg, "isready\nisready\n");
        // An assertion, because the byte positions used below are only meaningful when the output
        // is exactly as expected.
        ASSERT_EQ(run.out, c.out);
        // The line-end length: 2 for the default CR LF, 1 for LF.
        std::size_t eol = c.cfg.find("eol=lf") == std::string::npos ? 2 : 1;
        std::size_t ready = run.out.find("readyok");
        EXPECT_GE(arrivalMs(run, ready), c.loadMs);
        // The k-th keep-alive's last byte is at k*eol-1 and must arrive no sooner than
        // k*keepaliveMs. For example, with LF and readyok at byte 3, bytes 0, 1 and 2 must arrive
        // at ≥100, 200 and 300 ms. With no keep-alives, readyok is at 0 and the loop does not run.
        for (std::size_t k = 1; k * eol <= ready; ++k) {
            EXPECT_GE(arrivalMs(run, k * eol - 1), static_cast<long long>(k) * c.keepaliveMs) << "keep-alive " << k;
        }
    }
}

// Each extra kind of output configured must come out before the answer it belongs to, once per
// search.
TEST(EngineProcess, UsiOutputBeforeEachAnswer) {
    struct ExtraCase {
        const char* name;
        std::string cfg;
        std::string input;
        std::string out;  // less the "info time" lines
    };
    const std::string usi = "mode=usi\neol=lf\nmoves=3c3d,8c8d\n";
    const std::string twoGos = position("7g7f") + GO + position("7g7f 3c3d 2g2f") + GO;
    // With a one-digit k this line is 80 bytes, the length multipv_line_bytes=80 asks for. A
    // one-byte limit still keeps one pv move, with nodes 1 and score cp 49 for k=1.
    auto pvLine = [](int k) {
        return "info depth 20 seldepth 24 multipv " + std::to_string(k) + " score cp " + std::to_string(50 - k) +
               " nodes 10 pv 7g7f 3c3d 2g2f 8c8d\n";  // 80 bytes
    };
    // "info string " is 12 bytes, so this line is exactly 1048576 bytes before its newline.
    const std::string megabyteLine = "info string " + std::string(1048576 - 12, 'x');
    std::string noise;
    // 600 bytes cycling through the values 0 to 255. That case has no eol=lf, so the line end
    // after them is CR LF.
    for (int i = 0; i < 600; ++i) noise += static_cast<char>(i % 256);
    const ExtraCase cases[] = {
        {"multipv_lines: each answer after its lines", usi + "multipv_lines=2\nmultipv_line_bytes=80\n", twoGos,
         pvLine(1) + pvLine(2) + "bestmove 3c3d\n" + pvLine(1) + pvLine(2) + "bestmove 8c8d\n"},
        {"a line too short for one pv move keeps one", usi + "multipv_lines=1\nmultipv_line_bytes=1\n", GO,
         "info depth 20 seldepth 24 multipv 1 score cp 49 nodes 1 pv 7g7f\nbestmove 3c3d\n"},
        {"long_line_bytes: ended only by the line end written with the answer", usi + "long_line_bytes=1048576\n",
         twoGos, megabyteLine + "\nbestmove 3c3d\n" + megabyteLine + "\nbestmove 8c8d\n"},
        {"a long line shorter than its words", usi + "long_line_bytes=6\n", GO, "info s\nbestmove 3c3d\n"},
        {"binary_bytes: every byte value in turn, then the answer's line", "mode=usi\nmoves=3c3d\nbinary_bytes=600\n",
         GO, noise + "\r\nbestmove 3c3d\r\n"},
        {"all of them, before bestmove win, from a search of think_ms",
         usi + "think_ms=60\nwin_after=1\nmultipv_lines=1\nmultipv_line_bytes=80\nlong_line_bytes=20\nbinary_bytes=3\n",
         position("7g7f") + GO, pvLine(1) + "info string xxxxxxxx" + std::string("\0\1\2", 3) + "\nbestmove win\n"},
    };
    for (const ExtraCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        EngineRun run = runEngine(dir, c.cfg, c.input, guarded(false));
        // EXPECT_TRUE on == rather than EXPECT_EQ keeps a failure from printing megabytes. Only
        // the sizes and a shown 300-byte prefix are printed.
        EXPECT_TRUE(withoutInfoTime(run.out) == c.out) << "got " << run.out.size() << " bytes, expected "
                                                        << c.out.size() << ": " << text::show(run.out.substr(0, 300));
        EXPECT_EQ(run.status, 0);
    }
}

// Covers ponder searches and how each way of ending one shapes the answers.
TEST(EngineProcess, UsiPonder) {
    struct PonderCase {
        const char* name;
        std::string cfg;
        std::string input;
        std::string out;       // less the "info time" lines
        std::string contains;  // a line the whole output must hold, or ""
        std::string timed;     // text of the output that comes no sooner than minMs, or ""
        int minMs;
    };
    // ponder_moves pairs with the answers in order. Its empty second entry gives the second answer
    // no ponder part, hence "bestmove 8c8d" alone.
    const std::string usi = "mode=usi\neol=lf\nmoves=3c3d,8c8d,1c1d\nponder_moves=2g2f,,7g7f,1g1f\n";
    const std::string first = position("7g7f") + GO;
    // In the first case the stopped ponder search answers 8c8d, which uses up that list entry, so
    // the next go answers 1c1d. win_after=3 is reached on the last go, where the position holds
    // three GUI moves. In the ponderhit case, the 200 ms floor is the first search's 100 ms plus
    // the 100 ms counted from ponderhit.
    const PonderCase cases[] = {
        {"stop: the ponder answer at once, its move used up, no move of the game", usi + "win_after=3\n",
         first + position("7g7f 3c3d 2g2f") + GO_PONDER + "stop\n" + position("7g7f 3c3d 1g1f") + GO +
             position("7g7f 3c3d 1g1f 1c1d 2g2f") + GO,
         "bestmove 3c3d ponder 2g2f\nbestmove 8c8d\nbestmove 1c1d ponder 7g7f\nbestmove win\n", "", "", 0},
        {"ponderhit: a search of think_ms from then on, its answer a move of the game",
         usi + "think_ms=100\nwin_after=4\n",
         first + position("7g7f 3c3d 2g2f") + GO_PONDER + "ponderhit\n" + position("7g7f 3c3d 2g2f 8c8d 1g1f") +
             GO + position("7g7f 3c3d 2g2f 8c8d 1g1f 1c1d 2f2e") + GO,
         "bestmove 3c3d ponder 2g2f\nbestmove 8c8d\nbestmove 1c1d ponder 7g7f\nbestmove win\n", "",
         "bestmove 8c8d", 200},
        {"no end of its own: it ponders through a load, its answer at the end of input",
         usi + "ready_load_ms=300\nkeepalive_ms=0\n", position("7g7f 3c3d 2g2f") + GO_PONDER + "isready\n",
         "readyok\nbestmove 3c3d ponder 2g2f\n", "info time 50\n", "", 0},
        {"gameover ends a ponder search", usi,
         position("7g7f 3c3d 2g2f") + GO_PONDER + "gameover lose\nusinewgame\n" + first,
         "bestmove 3c3d ponder 2g2f\nbestmove 3c3d ponder 2g2f\n", "", "", 0},
        {"and a search of think_ms", usi + "think_ms=60000\n", first + "gameover win\nusinewgame\n",
         "bestmove 3c3d ponder 2g2f\n", "", "", 0},
        {"no ponder part on a verbatim answer or a resignation",
         "mode=usi\neol=lf\nmoves==bestmove 7a6b\\n,3c3d\nponder_moves=2g2f,2g2f,2g2f\n",
         first + position("7g7f 7a6b 2g2f") + GO + position("7g7f 7a6b 2g2f 3c3d 2f2e") + GO,
         "bestmove 7a6b\nbestmove 3c3d ponder 2g2f\nbestmove resign\n", "", "", 0},
        // How searches end, for the bridge's stops.
        {"silent_ponder_stop: no answer to the stop, the next search answered", usi + "silent_ponder_stop=1\n",
         first + position("7g7f 3c3d 2g2f") + GO_PONDER + "stop\n" + position("7g7f 3c3d 1g1f") + GO,
         "bestmove 3c3d ponder 2g2f\nbestmove 1c1d ponder 7g7f\n", "", "", 0},
        {"slow_searches=1: the first search takes think_ms, the next none", usi + "think_ms=400\nslow_searches=1\n",
         first + position("7g7f 3c3d 2g2f") + GO, "bestmove 3c3d ponder 2g2f\nbestmove 8c8d\n", "info time 400\n",
         "bestmove 3c3d", 400},
    };
    for (const PonderCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        EngineRun run = runEngine(dir, c.cfg, c.input, guarded(false));
        EXPECT_EQ(withoutInfoTime(run.out), c.out);
        EXPECT_NE(run.out.find(c.contains), std::string::npos) << run.out;
        if (!c.timed.empty()) {
            std::size_t at = run.out.find(c.timed);
            ASSERT_NE(at, std::string::npos) << run.out;
            EXPECT_GE(arrivalMs(run, at), c.minMs);
        }
        EXPECT_EQ(run.status, 0);
        // Every command reaches the log the bridge's tests read, ponder's too.
        EXPECT_EQ(readFile(dir.path / "standin.received"), c.input);
    }
}

// Each line in standin.timed is "MS TEXT". Lines keep their arrival order, a CR before LF is left
// out, and an unterminated tail gets no line.
TEST(EngineProcess, LogTimesStampsEachLineWithTheTimeOfItsRead) {
#ifdef _WIN32
    GTEST_SKIP() << "the input is fed by a POSIX shell";
#endif
    TempDir dir;
    // The second part comes 400 ms after the engine has started (it writes
    // standin.args first thing), so its lines are stamped no sooner.
    Launch how = guarded(false);
    // Sends the first part, waits until the engine has created standin.args, sleeps 0.4 s, then
    // sends the rest, ending in an unterminated "half a li".
    how.feeder =
        "printf 'usi\\r\\nsetoption name Skill Level value 3\\n'; "
        "while [ ! -f standin.args ]; do sleep 0.01; done; sleep 0.4; "
        "printf 'isready\\n\\ngo ponder\\nponderhit\\ngameover lose\\nhalf a li'";
    runEngine(dir, "mode=usi\nlog_times=1\n", "", how);
    // The received log keeps the raw bytes, CR and unterminated tail included. The timed log is
    // compared separately below.
    EXPECT_EQ(readFile(dir.path / "standin.received"),
              "usi\r\nsetoption name Skill Level value 3\nisready\n\ngo ponder\nponderhit\ngameover lose\nhalf a li");

    const std::vector<std::string> lines = {"usi", "setoption name Skill Level value 3", "isready", "", "go ponder",
                                            "ponderhit", "gameover lose"};
    std::string timed = readFile(dir.path / "standin.timed");
    long long last = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        // Parses the next line as stamp, space, text. The ASSERT stops the loop before substr uses
        // positions that were not found.
        std::size_t space = timed.find(' ');
        std::size_t end = timed.find('\n');
        ASSERT_TRUE(space < end && end != std::string::npos) << text::show(timed);
        long long ms = std::stoll(timed.substr(0, space));
        EXPECT_EQ(timed.substr(space + 1, end - space - 1), lines[i]);
        // Stamps never go backwards.
        EXPECT_GE(ms, last);
        // Lines from index 2 on came in the second part, sent at least 400 ms after the engine
        // wrote standin.args.
        if (i >= 2) {
            EXPECT_GE(ms, 400);
        }
        last = ms;
        // Removes the parsed line, so each pass reads the next one from the front.
        timed.erase(0, end + 1);
    }
    EXPECT_EQ(timed, "");  // the unterminated last line is no line
}

TEST(EngineProcess, RecordsArgumentsAndEveryReceivedByte) {
    TempDir dir;
    const std::string input = "ping\r\n\r\nnew\n%TORYO\n7776FU\nhalf a li";
    writeFile(dir.path / "standin.received", "earlier run\n");
    runEngine(dir, "", input);
    EXPECT_EQ(readFile(dir.path / "standin.received"), "earlier run\n" + input);
    EXPECT_EQ(readFile(dir.path / "standin.args"), std::string(STANDIN_ENGINE_EXE) + "\ncsa_shogi\n");
}

// split_pong_at=2 breaks "pong\r\n" after two bytes and pauses split_pause_ms before the rest. The
// check asks only 300 of the 400 ms between the two reads.
TEST(EngineProcess, SplitPongArrivesInTwoReads) {
    TempDir dir;
    EngineRun run = runEngine(dir, "banner=0\nsplit_pong_at=2\nsplit_pause_ms=400\n", "ping\n");
    ASSERT_EQ(run.reads.size(), 2u) << run.out;
    EXPECT_EQ(run.reads[0].bytes, "po");
    EXPECT_EQ(run.reads[1].bytes, "ng\r\n");
    EXPECT_GE(run.reads[1].atMs - run.reads[0].atMs, 300);
}

// reads[0] is the banner, and each pong arrives at least 300 ms after the read before it.
TEST(EngineProcess, LatePongsComeAfterTheirDelay) {
    TempDir dir;
    EngineRun run = runEngine(dir, "pong_delay_ms=400\n", "ping\nping\n");
    ASSERT_EQ(run.reads.size(), 3u) << run.out;
    EXPECT_EQ(run.reads[1].bytes, "pong\r\n");
    EXPECT_EQ(run.reads[2].bytes, "pong\r\n");
    EXPECT_GE(run.reads[1].atMs - run.reads[0].atMs, 300);
    EXPECT_GE(run.reads[2].atMs - run.reads[1].atMs, 300);
}

// split:5 sends the first five bytes of the move answer, then the rest after the pause.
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
        // The 12 bytes are the two "pong\r\n" answers after the filler. For example, flood 100
        // gives 112 bytes in all.
        ASSERT_EQ(r.out.size(), static_cast<std::size_t>(flood) + 12);
        std::string filler = r.out.substr(0, static_cast<std::size_t>(flood));
        EXPECT_EQ(r.out.substr(static_cast<std::size_t>(flood)), "pong\r\npong\r\n");
        EXPECT_EQ(filler.substr(filler.size() - 2), "\r\n");
        EXPECT_EQ(filler.find("pong"), std::string::npos);
        EXPECT_EQ(filler.find("move"), std::string::npos);
    }
}

// The total size of stderr is 5000, the flood_bytes value, although two pings were sent.
TEST(EngineProcess, StderrFloodOnFirstPingOnly) {
    TempDir dir;
    EngineRun run = runEngine(dir, "banner=0\nstderr_flood_bytes=5000\n", "ping\nping\n");
    EXPECT_EQ(run.out, "pong\r\npong\r\n");
    EXPECT_EQ(run.err.size(), 5000u);
}

}  // namespace
