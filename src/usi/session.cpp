#include "usi/session.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/notice.h"
#include "platform/process.h"
#include "shogi/declaration.h"
#include "shogi/legal.h"
#include "text/text_file.h"
#include "text/words.h"
#include "usi/command_block.h"
#include "usi/start.h"

namespace marvek {
namespace {

const char* sideName(shogi::Side side) { return side == shogi::Side::Black ? "Black (+)" : "White (-)"; }

void send(EngineLink link, const char* text) { sendToEngine(link.channel, text); }

std::string_view upTo(std::string_view text, std::size_t limit) { return text.substr(0, std::min(text.size(), limit)); }

std::int64_t now() { return platform::monotonicMilliseconds(); }

// The time the side to move has for this move: its main time left and the
// byoyomi. A time control of no time at all asks for a move at once.
std::int64_t timeForMove(const UsiGame& game) {
    return game.remainingMs[sideIndex(game.board.toMove)] + game.timeControl.byoyomiMs;
}

bool thinking(UsiTask task) { return task == UsiTask::Searching || task == UsiTask::Hurried; }

// --- the engine's task --------------------------------------------------------

void startClock(UsiSession& session) {
    session.searchStartMs = now();
    session.deadlineMs = session.searchStartMs + timeForMove(session.game) + USI_SEARCH_GRACE_MS;
}

// Sends the whole game and a "go" for the side to move.
void startSearch(UsiSession& session, EngineLink link) {
    formatPosition(session.game, session.command, sizeof session.command);
    send(link, session.command);
    formatGo(session.game, session.command, sizeof session.command);
    send(link, session.command);
    session.task = UsiTask::Searching;
    session.owed.search = false;
    startClock(session);
    beginThinking(session.thinking, session.game, nullptr, session.searchStartMs);
}

// Ponders on the move the engine expects of the GUI, with the clocks as
// they stand: the engine's "bestmove" then answers only a "stop" or the
// "ponderhit" that follows when the GUI plays that move.
void startPonder(UsiSession& session, EngineLink link, std::string_view move) {
    shogi::MoveParse parsed = shogi::parseUsiMove(session.game.board, move);
    if (!parsed.ok() || session.game.plyCount >= MAX_PLIES) return;
    session.ponderMove = shogi::usiMove(parsed.move);
    formatPositionWith(session.game, session.ponderMove.text, session.command, sizeof session.command);
    send(link, session.command);
    formatGo(session.game, session.command, sizeof session.command, true);
    send(link, session.command);
    session.task = UsiTask::Pondering;
    beginThinking(session.thinking, session.game, &parsed.move, now());
}

// A search or ponder search the game no longer wants is stopped, whatever
// came before (a search stopped at its deadline was told already), and its
// bestmove will be dropped.
void abandonSearch(UsiSession& session, EngineLink link) {
    std::int64_t bound = now() + USI_STOPPED_ANSWER_MS;
    switch (session.task) {
        case UsiTask::Searching:
        case UsiTask::Pondering:
            send(link, "stop\n");
            session.deadlineMs = bound;
            break;
        case UsiTask::Hurried:
            session.deadlineMs = std::min(session.deadlineMs, bound);
            break;
        default:
            return;
    }
    session.task = UsiTask::Stopping;
}

// Whatever waited goes to the engine once it owes nothing: the end of the
// last game, then a new game announced ("isready" first, "usinewgame" on
// its answer), then the search, which after "/NEW" also waits for "/READY".
void advance(UsiSession& session, EngineLink link) {
    if (session.task != UsiTask::Unready && session.task != UsiTask::Idle) return;
    UsiOwed& owed = session.owed;
    if (owed.gameover != nullptr) {
        send(link, owed.gameover);
        owed.gameover = nullptr;
    }
    if (session.stage == UsiGameStage::Set && (owed.newGame || owed.search)) {
        if (!session.readied) {
            send(link, "isready\n");
            session.task = session.task == UsiTask::Unready ? UsiTask::Loading : UsiTask::Readying;
            session.lastOutputMs = now();
            return;
        }
        send(link, "usinewgame\n");
        session.stage = UsiGameStage::Announced;
        session.readyToGui = owed.newGame;
        owed.newGame = false;
    }
    if (owed.search && session.stage == UsiGameStage::Announced && !session.readyToGui) startSearch(session, link);
}

void takeReadyok(UsiSession& session, EngineLink link) {
    if (session.task != UsiTask::Loading && session.task != UsiTask::Readying) return;
    session.task = UsiTask::Idle;
    session.readied = true;
    advance(session, link);
}

// --- the game -----------------------------------------------------------------

// The game ends once: an engine told of it is told how, now or, while it
// answers a stop, after that answer.
void endGame(UsiSession& session, EngineLink link, UsiGameEnd end, const char* gameover) {
    bool announced = session.stage == UsiGameStage::Announced;
    session.stage = UsiGameStage::Ended;
    session.end = end;
    session.owed.search = false;
    session.owed.newGame = false;
    session.readyToGui = false;
    if (!announced) return;
    session.owed.gameover = gameover;
    advance(session, link);
}

// The engine's loss by its own move: "%TORYO" in game.csa, which the record
// watch shows the GUI as a resignation.
void engineLoses(UsiSession& session, EngineLink link, shogi::Side mover, std::int64_t elapsedMs) {
    recordLine(session.record, "%TORYO", sideIndex(mover), chargedSeconds(elapsedMs));
    endGame(session, link, UsiGameEnd::EngineLost, "gameover lose\n");
}

// The side whose turn the GUI plays: the engine's opponent while it is to
// move, else the side to move.
shogi::Side guiSide(const UsiSession& session) {
    bool engineToMove = thinking(session.task) || session.owed.search;
    shogi::Side toMove = session.game.board.toMove;
    return engineToMove ? shogi::opponent(toMove) : toMove;
}

// The GUI's time on this turn; nothing before its turn was handed to it.
std::int64_t guiElapsedMs(const UsiSession& session) {
    return session.guiClockStartMs < 0 ? 0 : now() - session.guiClockStartMs;
}

// "bestmove win": the bridge judges the declaration on its own position,
// since the GUI cannot. One that fails is the engine's loss.
void takeDeclaration(UsiSession& session, EngineLink link, std::int64_t elapsedMs) {
    shogi::Side mover = session.game.board.toMove;
    shogi::Declaration declaration = shogi::judgeDeclaration(session.game.board, mover);
    const TimeControl& clock = session.game.timeControl;
    bool timed = clock.mainMs > 0 || clock.byoyomiMs > 0;
    if (declaration.holds && timed && elapsedMs > timeForMove(session.game)) {
        declaration.holds = false;
        declaration.missing = "its time had run out";
    }
    const char* engine = session.record.engineName;
    if (declaration.holds) {
        recordLine(session.record, "%KACHI", sideIndex(mover), chargedSeconds(elapsedMs));
        endGame(session, link, UsiGameEnd::EngineWon, "gameover win\n");
        tellUser(link.transcript,
                 "ENGINE DECLARED A WIN (entering king): %s, %s, wins by the 27/28-point rule with %d points and %d "
                 "pieces in the enemy camp: %%KACHI in game.csa. Start a new game with /NEW.\n",
                 engine, sideName(mover), declaration.points, declaration.piecesInCamp);
        char notice[LINE_BUFFER_SIZE];
        std::snprintf(notice, sizeof notice,
                      "%.200s (%s) declared a win: its king has entered the enemy camp and it holds %d points "
                      "(27/28-point rule). The GUI does not show this; start a new game.",
                      engine, sideName(mover), declaration.points);
        platform::showNotice(notice, "ENGINE DECLARED A WIN");
        return;
    }
    std::snprintf(session.endReason, sizeof session.endReason, "it declared a win it does not have (%s)",
                  declaration.missing);
    engineLoses(session, link, mover, elapsedMs);
    tellUser(link.transcript,
             "WARNING: %s declared a win it does not have (%s: %d points, %d pieces in the enemy camp); it loses "
             "as if it had resigned\n",
             engine, declaration.missing, declaration.points, declaration.piecesInCamp);
}

// Why the engine's move cannot be played here; nullptr when it can.
const char* unplayable(const UsiSession& session, std::string_view move, shogi::MoveParse& parsed) {
    if (move.empty()) return "no move given";
    if (move == "0000" || move == "(none)") return "no move at all: the engine has none to give";
    parsed = shogi::parseUsiMove(session.game.board, move);
    if (!parsed.ok()) return parsed.reason;
    shogi::Illegal illegal = shogi::checkLegal(session.game.board, parsed.move);
    if (illegal != shogi::Illegal::None) return shogi::illegalReason(illegal);
    if (session.game.plyCount >= MAX_PLIES) return "the game has reached its last ply";
    return nullptr;
}

// A move of the game: played, recorded and handed to the GUI; one that
// cannot be played, or none, is the engine's loss.
void playEngineMove(UsiSession& session, EngineLink link, std::string_view rest, EngineEvents& events) {
    std::string_view after;
    std::string_view move = firstWord(rest, after);
    std::int64_t elapsedMs = now() - session.searchStartMs;
    shogi::Side mover = session.game.board.toMove;
    const char* engine = session.record.engineName;
    if (move == "resign") {
        engineLoses(session, link, mover, elapsedMs);
        return;
    }
    if (move == "win") {
        takeDeclaration(session, link, elapsedMs);
        events.endedGame = true;
        return;
    }
    shogi::MoveParse parsed;
    const char* reason = unplayable(session, move, parsed);
    if (reason != nullptr) {
        std::snprintf(session.endReason, sizeof session.endReason, "its \"bestmove %.*s\" cannot be played (%s)",
                      static_cast<int>(upTo(move, 64).size()), move.data(), reason);
        engineLoses(session, link, mover, elapsedMs);
        tellUser(link.transcript,
                 "WARNING: the engine's \"bestmove %.*s\" cannot be played here (%s); %s loses as if it had resigned\n",
                 static_cast<int>(upTo(move, 64).size()), move.data(), reason, engine);
        return;
    }
    // The engine's move is played: here, and nowhere else.
    playMove(session.game, parsed.move, elapsedMs);
    shogi::MoveText csa = shogi::csaMove(parsed.move, true);
    recordLine(session.record, csa.text, sideIndex(mover), chargedSeconds(elapsedMs));
    std::snprintf(events.reply, sizeof events.reply, "%s\r", csa.text);
    events.hasReply = true;
    reportPlayedMove(session.thinking, parsed.move, session.game.plyCount, elapsedMs, events);
    if (shogi::isMated(session.game.board)) {
        recordLine(session.record, "%TSUMI", sideIndex(session.game.board.toMove), 0);
        endGame(session, link, UsiGameEnd::EngineWon, "gameover win\n");
        tellUser(link.transcript, "%s (%s) has mated the GUI's side: %%TSUMI in game.csa. Start a new game with /NEW.\n",
                 engine, sideName(mover));
        return;
    }
    std::string_view ponderRest;
    if (session.ponder && firstWord(after, ponderRest) == "ponder") startPonder(session, link, firstWord(ponderRest, ponderRest));
}

void takeBestMove(UsiSession& session, EngineLink link, std::string_view rest, EngineEvents& events) {
    switch (session.task) {
        case UsiTask::Stopping:
            // The answer of a search the game no longer wanted.
            session.task = UsiTask::Idle;
            advance(session, link);
            return;
        case UsiTask::Searching:
        case UsiTask::Hurried:
            session.task = UsiTask::Idle;
            playEngineMove(session, link, rest, events);
            return;
        default: {
            std::string_view after;
            std::string_view move = firstWord(rest, after);
            tellUser(link.transcript,
                     "WARNING: the engine's \"bestmove %.*s\" answers no \"go\"; it is not relayed to the GUI\n",
                     static_cast<int>(upTo(move, 64).size()), move.data());
            return;
        }
    }
}

}  // namespace

bool startUsiEngine(UsiSession& session, EngineLink link, const BridgeSettings& settings) {
    if (!startUsiProgram(link, settings, session.lines, session.record.engineName, sizeof session.record.engineName,
                         session.options, sizeof session.options)) {
        return false;
    }
    session.timeControl = readCommandBlock(settings.initCommand, session.ponder);
    // Sent whether the engine declares it or not, as the field's GUIs do.
    send(link, session.ponder ? "setoption name USI_Ponder value true\n" : "setoption name USI_Ponder value false\n");
    sendUsiOptions(link, session.options);
    resetGame(session.game, session.timeControl);
    startRecord(session.record);
    session.lastOutputMs = now();
    return true;
}

bool checkUsiEngine(UsiSession& session, EngineLink link, bool ended) {
    const char* engine = session.record.engineName;
    std::int64_t at = now();
    bool owesReadyok = session.task == UsiTask::Loading || session.task == UsiTask::Readying;
    bool silent = owesReadyok && at - session.lastOutputMs > USI_READY_SILENCE_MS;
    bool neverReady = session.task == UsiTask::Unready || session.task == UsiTask::Loading;
    if ((ended || silent) && neverReady) {
        session.task = UsiTask::Gone;
        failFirstLoad(link, ended ? UsiStartFailure::EndedBeforeReadyok : UsiStartFailure::NoReadyok, session.options,
                      session.startFailure, sizeof session.startFailure);
        return false;
    }
    if (ended) {
        session.task = UsiTask::Gone;
        // Not in the transcript: a last line the engine left unended goes
        // there first, at the shutdown.
        platform::tellConsole(stderr, "ERROR: %s has ended (its output is closed)\n", engine);
        return false;
    }
    if (silent) {
        session.task = UsiTask::Gone;
        tellUser(link.transcript, "ERROR: %s has not answered \"isready\" with \"readyok\" and printed nothing for %lld s\n",
                 engine, static_cast<long long>(USI_READY_SILENCE_MS / 1000));
        return false;
    }
    if (at <= session.deadlineMs) return true;
    switch (session.task) {
        case UsiTask::Searching:
            send(link, "stop\n");
            session.task = UsiTask::Hurried;
            session.deadlineMs = at + USI_SEARCH_GRACE_MS;
            tellUser(link.transcript, "WARNING: %s is still thinking %lld s past the time its clock gave it; sent \"stop\"\n",
                     engine, static_cast<long long>(USI_SEARCH_GRACE_MS / 1000));
            return true;
        case UsiTask::Hurried:
            session.task = UsiTask::Gone;
            tellUser(link.transcript, "ERROR: %s did not answer \"stop\" with a bestmove within %lld s\n", engine,
                     static_cast<long long>(USI_SEARCH_GRACE_MS / 1000));
            return false;
        case UsiTask::Stopping:
            // Some engines give no bestmove for a stopped ponder search: the
            // game goes on, and no later move is taken for that answer.
            tellUser(link.transcript,
                     "WARNING: %s gave no bestmove for its stopped search within %lld s; the game goes on without it\n",
                     engine, static_cast<long long>(USI_STOPPED_ANSWER_MS / 1000));
            session.task = UsiTask::Idle;
            advance(session, link);
            return true;
        default:
            return true;
    }
}

bool usiAwaitsOutput(const UsiSession& session) {
    switch (session.task) {
        case UsiTask::Loading:
        case UsiTask::Readying:
        case UsiTask::Searching:
        case UsiTask::Hurried:
        case UsiTask::Pondering:
        case UsiTask::Stopping:
            return true;
        default:
            return false;
    }
}

void sendUsiGuiMove(UsiSession& session, EngineLink link, std::string_view line) {
    // A lone sign is how the GUI says which side it plays; the old engine
    // gets a bare line feed, a USI engine nothing, as its side follows from
    // the position.
    if (line.size() == 1) return;
    const char* reason = nullptr;
    shogi::MoveParse parsed;
    if (session.stage == UsiGameStage::Ended) {
        reason = "the game is over; start a new one with /NEW";
    } else if (thinking(session.task) || session.owed.search) {
        reason = "the engine is still thinking about its move";
    } else {
        parsed = shogi::parseCsaMove(session.game.board, line);
        if (parsed.error == shogi::MoveError::WrongSide) {
            std::snprintf(parsed.reason, sizeof parsed.reason, "%s is to move", sideName(session.game.board.toMove));
        }
        if (!parsed.ok()) reason = parsed.reason;
    }
    std::int64_t elapsedMs = guiElapsedMs(session);
    if (reason == nullptr && !playMove(session.game, parsed.move, elapsedMs)) {
        reason = "the game is too long to go on";
    }
    if (reason != nullptr) {
        tellUser(link.transcript, "WARNING: the GUI's move \"%.*s\" is not sent to the engine: %s\n",
                 static_cast<int>(upTo(line, 64).size()), line.data(), reason);
        return;
    }
    shogi::MoveText csa = shogi::csaMove(parsed.move, true);
    recordLine(session.record, csa.text, sideIndex(parsed.move.side), chargedSeconds(elapsedMs));
    if (session.task == UsiTask::Pondering) {
        if (std::strcmp(shogi::usiMove(parsed.move).text, session.ponderMove.text) == 0) {
            // The engine has been thinking on this very move: its time starts now.
            send(link, "ponderhit\n");
            session.task = UsiTask::Searching;
            startClock(session);
            return;
        }
        abandonSearch(session, link);
    }
    session.owed.search = true;
    advance(session, link);
}

void sendUsiMoveRequest(UsiSession& session, EngineLink link) {
    bool over = session.stage == UsiGameStage::Ended;
    if (over || thinking(session.task) || session.owed.search) {
        tellUser(link.transcript, "WARNING: /MOVE is not sent to the engine: %s\n",
                 over ? "the game is over; start a new one with /NEW" : "it is thinking already");
        return;
    }
    abandonSearch(session, link);
    session.owed.search = true;
    advance(session, link);
}

void sendUsiResignation(UsiSession& session, EngineLink link) {
    // A game that has ended (the engine resigned, or mated the GUI's side)
    // takes the GUI's resignation without a word: it was told its end once.
    if (session.stage == UsiGameStage::Ended) return;
    // Recorded once the game has begun (game.csa has no header before).
    if (session.stage == UsiGameStage::Announced || session.game.plyCount > 0) {
        shogi::Side side = guiSide(session);
        std::int64_t elapsedMs = side == session.game.board.toMove ? guiElapsedMs(session) : 0;
        recordLine(session.record, "%TORYO", sideIndex(side), chargedSeconds(elapsedMs));
    }
    abandonSearch(session, link);
    endGame(session, link, UsiGameEnd::EngineWon, "gameover win\n");
}

void sendUsiNewGame(UsiSession& session, EngineLink link) {
    abandonSearch(session, link);
    // A game the GUI left for a new one ends undecided.
    if (session.stage == UsiGameStage::Announced) session.owed.gameover = "gameover draw\n";
    session.stage = UsiGameStage::Set;
    session.end = UsiGameEnd::None;
    session.readied = false;
    session.readyToGui = false;
    session.owed.search = false;
    session.owed.newGame = true;
    session.guiClockStartMs = -1;
    session.endReason[0] = '\0';
    resetGame(session.game, session.timeControl);
    startRecord(session.record);
    advance(session, link);
}

bool usiReadyForGame(const UsiSession& session) { return !session.owed.newGame; }

void usiTurnHandedToGui(UsiSession& session, EngineLink link) {
    session.guiClockStartMs = now();
    if (!session.readyToGui) return;
    session.readyToGui = false;
    advance(session, link);
}

bool usiRecordShowsEnginesLoss(const UsiSession& session) { return session.end == UsiGameEnd::EngineLost; }

void takeUsiOutput(UsiSession& session, EngineLink link, std::string_view chunk, EngineEvents& events) {
    session.lastOutputMs = now();
    forEachLine(session.lines, chunk, [&](const EngineLine& piece) {
        std::string_view rest;
        std::string_view word = piece.whole ? firstWord(piece.line, rest) : std::string_view{};
        if (word == "readyok" && rest.empty()) {
            takeReadyok(session, link);
            return;
        }
        appendEngineLine(link.transcript, piece.raw);
        // A stopped search's lines, before the bestmove that is dropped, are not the running one's.
        if (word == "info" && (thinking(session.task) || session.task == UsiTask::Pondering)) {
            takeInfoLine(session.thinking.view, rest);
        }
        if (word == "bestmove") takeBestMove(session, link, rest, events);
    });
    flushTranscript(link.transcript);
}

void quitUsiEngine(UsiSession& session, EngineLink link) {
    if (session.task != UsiTask::Gone) {
        abandonSearch(session, link);
        if (session.owed.gameover != nullptr) send(link, session.owed.gameover);
        // A game left at the end of the run ends undecided.
        if (session.stage == UsiGameStage::Announced) send(link, "gameover draw\n");
    }
    send(link, "quit\n");
    flushLines(session.lines, [&](const EngineLine& piece) { appendEngineLine(link.transcript, piece.raw); });
    flushTranscript(link.transcript);
    closeRecord(session.record);
}

}  // namespace marvek
