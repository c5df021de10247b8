/*
 * Drives a USI engine for the bridge. startUsiEngine runs the usi/usiok handshake, sends the
 * options and takes the time control from the old command block. GUI moves in CSA are checked
 * against the kept game, recorded and answered with position plus go. takeUsiOutput splits each
 * output chunk into lines, hides readyok, logs the rest and turns a bestmove into a CSA reply.
 * UsiSession carries the shared state: the game and record, the searching flag, the counts of
 * readyoks awaited and bestmoves to drop, and the clock starts that time both sides.
 * startUsiEngine comes first and quitUsiEngine last.
 */
#include "engine/usi_session.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/file.h"
#include "platform/process.h"
#include "text/text_file.h"

namespace marvek {
namespace {

const char* sideName(shogi::Side side) { return side == shogi::Side::Black ? "Black (+)" : "White (-)"; }

void send(EngineChannel& engine, const char* text) { sendToEngine(engine, text); }

// The transcript is written through once per chunk of engine output (and
// per notice), not per line: an engine's search prints many lines at once.
void appendTranscript(std::FILE* transcript, std::string_view text) {
    // A null transcript means no log is kept; empty text is skipped so no zero-length write is
    // made.
    if (transcript != nullptr && !text.empty()) writeText(transcript, text);
}

void flushTranscript(std::FILE* transcript) {
    if (transcript != nullptr) std::fflush(transcript);
}

// A line for the person at the console, kept in the transcript as well so
// that it stands next to the engine output it is about.
template <typename... Args>
void tellUser(std::FILE* transcript, const char* format, Args... args) {
    // Messages longer than LINE_BUFFER_SIZE - 1 characters are cut by snprintf, and the same cut
    // text goes to both stderr and the transcript.
    char line[LINE_BUFFER_SIZE];
    std::snprintf(line, sizeof line, format, args...);
    // Flushed: on Windows the C runtime may keep a redirected stderr's
    // fputs in its buffer until the bridge ends.
    std::fputs(line, stderr);
    std::fflush(stderr);
    appendTranscript(transcript, line);
    flushTranscript(transcript);
}

// Bounds the length given to %.*s so a runaway engine or GUI word cannot fill a message; a
// 100-character move is shown by its first 64.
std::string_view upTo(std::string_view text, std::size_t limit) { return text.substr(0, std::min(text.size(), limit)); }

// Sends the whole game and a "go" for the side to move.
void startSearch(UsiSession& session, EngineChannel& engine) {
    // session.command serves both commands, so the position must be sent before formatGo
    // overwrites the buffer.
    formatPosition(session.game, session.command, sizeof session.command);
    send(engine, session.command);
    formatGo(session.game, session.command, sizeof session.command);
    send(engine, session.command);
    session.searching = true;
    // The time charged to the engine for its move runs from here to its bestmove.
    session.searchStartMs = platform::monotonicMilliseconds();
}

// A search whose answer the game no longer wants is stopped, and its
// "bestmove" will be dropped.
void abandonSearch(UsiSession& session, EngineChannel& engine) {
    // Without a running search no stop is sent and no bestmove is counted for dropping, so the
    // discard count matches the stops sent.
    if (!session.searching) return;
    send(engine, "stop\n");
    session.searching = false;
    // The engine answers a stop with one bestmove, and takeBestMove drops as many as were counted
    // here.
    ++session.bestmovesToDiscard;
}

void takeReadyok(UsiSession& session, EngineChannel& engine) {
    if (session.readyoksAwaited > 0) --session.readyoksAwaited;
    // readyoksBeforeNewGame counts every isready still unanswered when the game was reset.
    // Example: with one heartbeat outstanding, a new game makes both counts 2; the first readyok
    // brings it to 1, the second to 0 and sends usinewgame.
    if (session.readyoksBeforeNewGame > 0 && --session.readyoksBeforeNewGame == 0) {
        send(engine, "usinewgame\n");
        // The GUI's clock for its first move starts once the engine has been told of the new game.
        session.guiClockStartMs = platform::monotonicMilliseconds();
    }
}

void takeBestMove(UsiSession& session, EngineChannel& engine, std::string_view rest, std::FILE* transcript,
                  UsiOutput& output) {
    std::string_view after;
    std::string_view move = usiWord(rest, after);
    // Answers to stopped searches are dropped silently, before the check for a running search, so
    // they raise no warning.
    if (session.bestmovesToDiscard > 0) {
        --session.bestmovesToDiscard;
        return;
    }
    if (!session.searching) {
        tellUser(transcript, "WARNING: the engine's \"bestmove %.*s\" answers no \"go\"; it is not relayed to the GUI\n",
                 static_cast<int>(upTo(move, 64).size()), move.data());
        return;
    }
    session.searching = false;
    std::int64_t now = platform::monotonicMilliseconds();
    std::int64_t elapsedMs = now - session.searchStartMs;
    // Taken before playMove, which passes the turn to the other side.
    shogi::Side mover = session.game.board.toMove;
    if (move == "resign" || move == "win") {
        // The record watch tells the GUI of a resignation as it does for the
        // old engine; a declared win shows in the record and on the console.
        recordLine(session.record, move == "resign" ? "%TORYO" : "%KACHI", sideIndex(mover), elapsedMs / 1000);
        // A finished game makes later GUI moves and /MOVE requests be refused with a warning.
        session.game.over = true;
        // A USI engine is told how the game it ended came out.
        send(engine, move == "resign" ? "gameover lose\n" : "gameover win\n");
        if (move == "win") {
            tellUser(transcript, "%s",
                     "ENGINE DECLARED A WIN (entering king): %KACHI in game.csa. Start a new game with /NEW.\n");
        }
        return;
    }
    shogi::MoveParse parsed = shogi::parseUsiMove(session.game.board, move);
    // playMove fails when the game can hold no more moves; in either failure case the search is
    // already marked over and nothing is replied.
    if (!parsed.ok() || !playMove(session.game, parsed.move, elapsedMs)) {
        tellUser(transcript, "WARNING: the engine's \"bestmove %.*s\" cannot be played here (%s); it is not relayed to the GUI\n",
                 static_cast<int>(upTo(move, 64).size()), move.data(),
                 parsed.ok() ? "the game is too long" : parsed.reason);
        return;
    }
    shogi::MoveText csa = shogi::csaMove(parsed.move, true);
    recordLine(session.record, csa.text, sideIndex(mover), elapsedMs / 1000);
    // The reply is the CSA move followed by a CR, cut to the size of output.reply.
    std::snprintf(output.reply, sizeof output.reply, "%s\r", csa.text);
    output.hasReply = true;
    // The GUI's thinking time for its answer starts when the engine's move is handed over.
    session.guiClockStartMs = now;
}

void sendOptions(EngineChannel& engine, const char* options) {
    char line[LINE_BUFFER_SIZE];
    for (std::string_view rest = options; !rest.empty();) {
        std::string_view option = nextTextLine(rest);
        std::size_t equals = option.find('=');
        // Lines without '=' are skipped without a word; name and value are sent exactly as
        // written, so "USI_Hash=256" becomes "setoption name USI_Hash value 256".
        if (equals == std::string_view::npos) continue;
        std::string_view name = option.substr(0, equals);
        std::string_view value = option.substr(equals + 1);
        std::snprintf(line, sizeof line, "setoption name %.*s value %.*s\n", static_cast<int>(name.size()), name.data(),
                      static_cast<int>(value.size()), value.data());
        send(engine, line);
    }
}

// The command block is the old engine's: of it only "limit time A B" has a
// meaning here, and each other line is named once, so that nothing a user
// configured is dropped without a word.
TimeControl readCommandBlock(const char* initCommand) {
    TimeControl timeControl;
    for (std::string_view rest = initCommand; !rest.empty();) {
        std::string_view line = nextTextLine(rest);
        // Empty lines, "new" and any line parseLimitTime accepts pass quietly; every other line is
        // warned about, its quote cut to 200 characters.
        if (line.empty() || line == "new" || parseLimitTime(line, timeControl)) continue;
        std::fprintf(stderr,
                     "WARNING: marvek.cfg: \"%.*s\" in the command block is for bonanza.exe and is not sent to the "
                     "USI engine (only \"limit time A B\" is used there)\n",
                     static_cast<int>(upTo(line, 200).size()), line.data());
    }
    return timeControl;
}

// Reads until "usiok", the end of the engine's output or the deadline.
bool awaitUsiok(UsiSession& session, EngineChannel& engine, std::FILE* transcript, const char*& failure) {
    char chunk[LINE_BUFFER_SIZE + 1];
    // The deadline is fixed once and each read waits only the time left, so the whole handshake is
    // bounded, however many chunks arrive.
    std::int64_t deadline = platform::monotonicMilliseconds() + USI_HANDSHAKE_MS;
    bool usiok = false;
    for (;;) {
        std::int64_t left = deadline - platform::monotonicMilliseconds();
        if (left <= 0) {
            failure = "did not answer \"usi\" with \"usiok\" within 10 s";
            return false;
        }
        bool ended = false;
        std::size_t count = readFromEngineWithin(engine, chunk, static_cast<int>(left), ended);
        forEachUsiLine(session.lines, std::string_view(chunk, count), [&](const UsiLine& piece) {
            appendTranscript(transcript, piece.raw);
            // Every piece still goes to the transcript, but lines after usiok and the pieces of
            // overlong lines are not parsed.
            if (!piece.whole || usiok) return;
            std::string_view rest;
            std::string_view word = usiWord(piece.line, rest);
            std::string_view after;
            if (word == "id" && usiWord(rest, after) == "name") {
                char* name = session.record.engineName;
                // The text after "name" becomes the record's engine name, cut to fit the field.
                std::snprintf(name, sizeof session.record.engineName, "%.*s",
                              static_cast<int>(upTo(after, sizeof session.record.engineName - 1).size()), after.data());
            } else if (word == "usiok") {
                usiok = true;
            }
        });
        flushTranscript(transcript);
        // Checked before `ended`, so an engine that writes usiok and then exits in the same chunk
        // still passes.
        if (usiok) return true;
        if (ended) {
            failure = "ended without answering \"usi\" with \"usiok\"";
            return false;
        }
    }
}

}  // namespace

bool startUsiEngine(UsiSession& session, EngineChannel& engine, const UsiStartup& startup, std::FILE* transcript) {
    char path[LINE_BUFFER_SIZE];
    bool bare = true;
    // A program name is bare when none of its characters is a path separator.
    for (const char* c = startup.program; *c != '\0'; ++c) bare = bare && !platform::isPathSeparator(*c);
    // A bare name is looked up on PATH; any other path is taken from the
    // current directory, the engine directory.
    if (bare ? !platform::findOnPath(startup.program, path, sizeof path)
             : !platform::fullPath(startup.program, path, sizeof path)) {
        std::fprintf(stderr,
                     bare ? "ERROR: can't start the USI engine \"%s\" (USI_ENGINE in marvek.cfg): there is no program "
                            "of that name on PATH; give its full path\n"
                          : "ERROR: can't start the USI engine \"%s\" (USI_ENGINE in marvek.cfg): its directory does "
                            "not exist; give the full path of the program file\n",
                     startup.program);
        return false;
    }
    char directory[LINE_BUFFER_SIZE];
    std::snprintf(directory, sizeof directory, "%s", path);
    char* separator = nullptr;
    for (char* c = directory; *c != '\0'; ++c) {
        if (platform::isPathSeparator(*c)) separator = c;
    }
    // The directory is the path up to its last separator; a separator in first place is kept, so
    // "/engine" gives "/" rather than an empty string.
    if (separator != nullptr) separator[separator == directory ? 1 : 0] = '\0';
    if (!startEngineProgram(engine, path, directory)) return false;
    std::printf("start: %s\n", startup.program);
    // The priority is applied only once the child has started.
    platform::setChildPriority(engine.process, priorityLevelOf(startup.priority));

    send(engine, "usi\n");
    const char* failure = "";
    if (!awaitUsiok(session, engine, transcript, failure)) {
        std::fprintf(stderr, "ERROR: \"%s\" (USI_ENGINE in marvek.cfg) %s: is it a USI engine?\n", path, failure);
        // The engine is closed on a failed handshake, so nothing is left running when false is
        // returned.
        closeEngine(engine);
        return false;
    }
    sendOptions(engine, startup.options);
    // The time control must be known before resetGame, which starts the game's clocks from it.
    session.timeControl = readCommandBlock(startup.initCommand);
    resetGame(session.game, session.timeControl);
    // An engine that sent no "id name" is recorded under the configured program name.
    if (session.record.engineName[0] == '\0') {
        std::snprintf(session.record.engineName, sizeof session.record.engineName, "%s", startup.program);
    }
    startRecord(session.record);
    session.guiClockStartMs = platform::monotonicMilliseconds();
    return true;
}

void sendUsiHeartbeat(UsiSession& session, EngineChannel& engine) {
    // At most one heartbeat is outstanding: while any readyok is awaited, none is sent.
    if (session.readyoksAwaited > 0) return;
    send(engine, "isready\n");
    ++session.readyoksAwaited;
}

void sendUsiGuiMove(UsiSession& session, EngineChannel& engine, std::string_view line, std::FILE* transcript) {
    // A lone sign is how the GUI says which side it plays; the old engine
    // gets a bare line feed, a USI engine nothing, as its side follows from
    // the position.
    if (line.size() == 1) return;
    const char* reason = nullptr;
    shogi::MoveParse parsed;
    // The order of the checks decides which reason is shown: a finished game first, then a running
    // search, then the parse of the move itself.
    if (session.game.over) {
        reason = "the game is over; start a new one with /NEW";
    } else if (session.searching) {
        reason = "the engine is still thinking about its move";
    } else {
        parsed = shogi::parseCsaMove(session.game.board, line);
        if (parsed.error == shogi::MoveError::WrongSide) {
            // The parser's wrong-side message is replaced by one that names the side to move, such
            // as "Black (+) is to move".
            std::snprintf(parsed.reason, sizeof parsed.reason, "%s is to move", sideName(session.game.board.toMove));
        }
        if (!parsed.ok()) reason = parsed.reason;
    }
    std::int64_t now = platform::monotonicMilliseconds();
    // The GUI is charged the time since its clock started, at the engine's bestmove or at the new
    // game.
    if (reason == nullptr && !playMove(session.game, parsed.move, now - session.guiClockStartMs)) {
        reason = "the game is too long to go on";
    }
    if (reason != nullptr) {
        tellUser(transcript, "WARNING: the GUI's move \"%.*s\" is not sent to the engine: %s\n",
                 static_cast<int>(upTo(line, 64).size()), line.data(), reason);
        return;
    }
    shogi::MoveText csa = shogi::csaMove(parsed.move, true);
    recordLine(session.record, csa.text, sideIndex(parsed.move.side), (now - session.guiClockStartMs) / 1000);
    // A move the GUI played always starts the engine's search at once, from the whole game.
    startSearch(session, engine);
}

void sendUsiMoveRequest(UsiSession& session, EngineChannel& engine, std::FILE* transcript) {
    if (session.searching || session.game.over) {
        tellUser(transcript, "WARNING: /MOVE is not sent to the engine: %s\n",
                 session.searching ? "it is thinking already" : "the game is over; start a new one with /NEW");
        return;
    }
    startSearch(session, engine);
}

void sendUsiResignation(UsiSession& session, EngineChannel& engine) {
    // The running search is stopped first, so its bestmove is dropped rather than played into a
    // finished game.
    abandonSearch(session, engine);
    // The GUI's player resigned, so the engine is told it won.
    send(engine, "gameover win\n");
    session.game.over = true;
}

void sendUsiNewGame(UsiSession& session, EngineChannel& engine) {
    abandonSearch(session, engine);
    resetGame(session.game, session.timeControl);
    startRecord(session.record);
    send(engine, "isready\n");
    ++session.readyoksAwaited;
    // usinewgame is held back until the engine has answered this isready and every one sent before
    // it; see takeReadyok.
    session.readyoksBeforeNewGame = session.readyoksAwaited;
}

// Stays false from a new game until usinewgame has been sent.
bool usiReadyForGame(const UsiSession& session) { return session.readyoksBeforeNewGame == 0; }

void takeUsiOutput(UsiSession& session, EngineChannel& engine, std::string_view chunk, std::FILE* transcript,
                   UsiOutput& output) {
    forEachUsiLine(session.lines, chunk, [&](const UsiLine& piece) {
        std::string_view rest;
        std::string_view word = piece.whole ? usiWord(piece.line, rest) : std::string_view{};
        // A bare readyok is consumed here and never reaches the transcript, so heartbeat answers
        // do not fill the log; a readyok followed by more words is handled as an ordinary line.
        if (word == "readyok" && rest.empty()) {
            output.answered = true;
            takeReadyok(session, engine);
            return;
        }
        appendTranscript(transcript, piece.raw);
        // Pieces of overlong lines leave `word` empty, so they are only logged and never taken as
        // a bestmove.
        if (word == "bestmove") takeBestMove(session, engine, rest, transcript, output);
    });
    // Flushed once for the whole chunk, not once per line.
    flushTranscript(transcript);
}

void quitUsiEngine(UsiSession& session, EngineChannel& engine, std::FILE* transcript) {
    send(engine, "quit\n");
    // A last line the engine left without a line end is written into the transcript before the
    // record is closed; closing the pipes is left to closeEngine.
    flushUsiLines(session.lines, [&](const UsiLine& piece) { appendTranscript(transcript, piece.raw); });
    flushTranscript(transcript);
    closeRecord(session.record);
}

}  // namespace marvek
