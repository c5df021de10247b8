#include "usi/session.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/notice.h"
#include "platform/process.h"
#include "shogi/declaration.h"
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

void startClock(UsiSession& session) {
    session.searchStartMs = now();
    session.searchDeadlineMs = session.searchStartMs + timeForMove(session.game) + USI_SEARCH_GRACE_MS;
    session.stopSent = false;
}

// Sends the whole game and a "go" for the side to move.
void startSearch(UsiSession& session, EngineLink link) {
    formatPosition(session.game, session.command, sizeof session.command);
    send(link, session.command);
    formatGo(session.game, session.command, sizeof session.command);
    send(link, session.command);
    session.search = UsiSearch::Thinking;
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
    session.search = UsiSearch::Pondering;
    beginThinking(session.thinking, session.game, &parsed.move, now());
}

// A search whose answer the game no longer wants is stopped, and its
// "bestmove" will be dropped.
void abandonSearch(UsiSession& session, EngineLink link) {
    if (session.search == UsiSearch::None) return;
    if (!session.stopSent) send(link, "stop\n");
    session.search = UsiSearch::None;
    ++session.bestmovesToDiscard;
}

// The engine is asked "isready" before it first plays, and waited for.
void askReady(UsiSession& session, EngineLink link) {
    if (session.readyAwaited) return;
    send(link, "isready\n");
    session.readyAwaited = true;
    session.lastOutputMs = now();
}

void announceGame(UsiSession& session, EngineLink link) {
    send(link, "usinewgame\n");
    session.gameAnnounced = true;
    session.guiClockStartMs = now();
}

// A search asked for before the engine was ever ready waits for its readyok.
void searchWhenReady(UsiSession& session, EngineLink link) {
    if (session.everReady) {
        startSearch(session, link);
        return;
    }
    askReady(session, link);
    session.searchOnReady = true;
}

void takeReadyok(UsiSession& session, EngineLink link) {
    if (!session.readyAwaited) return;
    session.readyAwaited = false;
    session.everReady = true;
    if (session.newGameOnReady || (session.searchOnReady && !session.gameAnnounced)) {
        session.newGameOnReady = false;
        announceGame(session, link);
    }
    if (session.searchOnReady) {
        session.searchOnReady = false;
        startSearch(session, link);
    }
}

void endGame(UsiSession& session, EngineLink link, const char* recordText, const char* gameover, std::int64_t seconds,
             shogi::Side mover) {
    recordLine(session.record, recordText, sideIndex(mover), seconds);
    session.game.over = true;
    send(link, gameover);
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
        endGame(session, link, "%KACHI", "gameover win\n", elapsedMs / 1000, mover);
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
    endGame(session, link, "%TORYO", "gameover lose\n", elapsedMs / 1000, mover);
    tellUser(link.transcript,
             "WARNING: %s declared a win it does not have (%s: %d points, %d pieces in the enemy camp); it loses "
             "as if it had resigned\n",
             engine, declaration.missing, declaration.points, declaration.piecesInCamp);
}

void takeBestMove(UsiSession& session, EngineLink link, std::string_view rest, EngineEvents& events) {
    std::string_view after;
    std::string_view move = firstWord(rest, after);
    if (session.bestmovesToDiscard > 0) {
        --session.bestmovesToDiscard;
        return;
    }
    if (session.search != UsiSearch::Thinking) {
        tellUser(link.transcript, "WARNING: the engine's \"bestmove %.*s\" answers no \"go\"; it is not relayed to the GUI\n",
                 static_cast<int>(upTo(move, 64).size()), move.data());
        session.search = UsiSearch::None;
        return;
    }
    session.search = UsiSearch::None;
    std::int64_t readMs = now();
    std::int64_t elapsedMs = readMs - session.searchStartMs;
    shogi::Side mover = session.game.board.toMove;
    if (move == "resign") {
        // The record watch tells the GUI of a resignation as it does for the
        // old engine.
        endGame(session, link, "%TORYO", "gameover lose\n", elapsedMs / 1000, mover);
        return;
    }
    if (move == "win") {
        takeDeclaration(session, link, elapsedMs);
        return;
    }
    shogi::MoveParse parsed = shogi::parseUsiMove(session.game.board, move);
    if (!parsed.ok() || !playMove(session.game, parsed.move, elapsedMs)) {
        tellUser(link.transcript, "WARNING: the engine's \"bestmove %.*s\" cannot be played here (%s); it is not relayed to the GUI\n",
                 static_cast<int>(upTo(move, 64).size()), move.data(),
                 parsed.ok() ? "the game is too long" : parsed.reason);
        return;
    }
    shogi::MoveText csa = shogi::csaMove(parsed.move, true);
    recordLine(session.record, csa.text, sideIndex(mover), elapsedMs / 1000);
    std::snprintf(events.reply, sizeof events.reply, "%s\r", csa.text);
    events.hasReply = true;
    reportPlayedMove(session.thinking, parsed.move, session.game.plyCount, elapsedMs, events);
    session.guiClockStartMs = readMs;
    std::string_view ponderRest;
    if (session.ponder && firstWord(after, ponderRest) == "ponder") startPonder(session, link, firstWord(ponderRest, ponderRest));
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
    session.guiClockStartMs = now();
    session.lastOutputMs = session.guiClockStartMs;
    return true;
}

bool checkUsiEngine(UsiSession& session, EngineLink link, bool ended) {
    const char* engine = session.record.engineName;
    std::int64_t at = now();
    bool loadFailed = ended || (session.readyAwaited && at - session.lastOutputMs > USI_READY_SILENCE_MS);
    if (loadFailed && !session.everReady) {
        failFirstLoad(link, ended ? UsiStartFailure::EndedBeforeReadyok : UsiStartFailure::NoReadyok, session.options,
                      session.startFailure, sizeof session.startFailure);
        return false;
    }
    if (ended) {
        // Not in the transcript: a last line the engine left unended goes
        // there first, at the shutdown.
        platform::tellConsole(stderr, "ERROR: %s has ended (its output is closed)\n", engine);
        return false;
    }
    if (session.readyAwaited && at - session.lastOutputMs > USI_READY_SILENCE_MS) {
        tellUser(link.transcript, "ERROR: %s has not answered \"isready\" with \"readyok\" and printed nothing for %lld s\n",
                 engine, static_cast<long long>(USI_READY_SILENCE_MS / 1000));
        return false;
    }
    if (session.search != UsiSearch::Thinking || at <= session.searchDeadlineMs) return true;
    if (!session.stopSent) {
        send(link, "stop\n");
        session.stopSent = true;
        session.searchDeadlineMs = at + USI_SEARCH_GRACE_MS;
        tellUser(link.transcript, "WARNING: %s is still thinking %lld s past the time its clock gave it; sent \"stop\"\n",
                 engine, static_cast<long long>(USI_SEARCH_GRACE_MS / 1000));
        return true;
    }
    tellUser(link.transcript, "ERROR: %s did not answer \"stop\" with a bestmove within %lld s\n", engine,
             static_cast<long long>(USI_SEARCH_GRACE_MS / 1000));
    return false;
}

bool usiAwaitsOutput(const UsiSession& session) {
    return session.search != UsiSearch::None || session.readyAwaited || session.bestmovesToDiscard > 0;
}

void sendUsiGuiMove(UsiSession& session, EngineLink link, std::string_view line) {
    // A lone sign is how the GUI says which side it plays; the old engine
    // gets a bare line feed, a USI engine nothing, as its side follows from
    // the position.
    if (line.size() == 1) return;
    const char* reason = nullptr;
    shogi::MoveParse parsed;
    if (session.game.over) {
        reason = "the game is over; start a new one with /NEW";
    } else if (session.search == UsiSearch::Thinking || session.searchOnReady) {
        reason = "the engine is still thinking about its move";
    } else {
        parsed = shogi::parseCsaMove(session.game.board, line);
        if (parsed.error == shogi::MoveError::WrongSide) {
            std::snprintf(parsed.reason, sizeof parsed.reason, "%s is to move", sideName(session.game.board.toMove));
        }
        if (!parsed.ok()) reason = parsed.reason;
    }
    std::int64_t at = now();
    if (reason == nullptr && !playMove(session.game, parsed.move, at - session.guiClockStartMs)) {
        reason = "the game is too long to go on";
    }
    if (reason != nullptr) {
        tellUser(link.transcript, "WARNING: the GUI's move \"%.*s\" is not sent to the engine: %s\n",
                 static_cast<int>(upTo(line, 64).size()), line.data(), reason);
        return;
    }
    shogi::MoveText csa = shogi::csaMove(parsed.move, true);
    recordLine(session.record, csa.text, sideIndex(parsed.move.side), (at - session.guiClockStartMs) / 1000);
    if (session.search == UsiSearch::Pondering) {
        if (std::strcmp(shogi::usiMove(parsed.move).text, session.ponderMove.text) == 0) {
            // The engine has been thinking on this very move: its time starts now.
            send(link, "ponderhit\n");
            session.search = UsiSearch::Thinking;
            startClock(session);
            return;
        }
        abandonSearch(session, link);
    }
    searchWhenReady(session, link);
}

void sendUsiMoveRequest(UsiSession& session, EngineLink link) {
    if (session.search == UsiSearch::Thinking || session.searchOnReady || session.game.over) {
        tellUser(link.transcript, "WARNING: /MOVE is not sent to the engine: %s\n",
                 session.game.over ? "the game is over; start a new one with /NEW" : "it is thinking already");
        return;
    }
    abandonSearch(session, link);
    searchWhenReady(session, link);
}

void sendUsiResignation(UsiSession& session, EngineLink link) {
    abandonSearch(session, link);
    session.searchOnReady = false;
    send(link, "gameover win\n");
    session.game.over = true;
}

void sendUsiNewGame(UsiSession& session, EngineLink link) {
    abandonSearch(session, link);
    session.searchOnReady = false;
    // A game the GUI left for a new one ends undecided.
    if (session.gameAnnounced && !session.game.over) send(link, "gameover draw\n");
    session.gameAnnounced = false;
    resetGame(session.game, session.timeControl);
    startRecord(session.record);
    askReady(session, link);
    session.newGameOnReady = true;
}

bool usiReadyForGame(const UsiSession& session) { return !session.newGameOnReady; }

void takeUsiOutput(UsiSession& session, EngineLink link, std::string_view chunk, EngineEvents& events) {
    session.lastOutputMs = now();
    forEachLine(session.lines, chunk, [&](const EngineLine& piece) {
        std::string_view rest;
        std::string_view word = piece.whole ? firstWord(piece.line, rest) : std::string_view{};
        if (word == "readyok" && rest.empty()) {
            takeReadyok(session, link);
            return;
        }
        appendTranscript(link.transcript, piece.raw);
        // A stopped search's lines, before the bestmove that is dropped, are not the running one's.
        if (word == "info" && session.search != UsiSearch::None && session.bestmovesToDiscard == 0) {
            takeInfoLine(session.thinking.view, rest);
        }
        if (word == "bestmove") takeBestMove(session, link, rest, events);
    });
    flushTranscript(link.transcript);
}

void quitUsiEngine(UsiSession& session, EngineLink link) {
    abandonSearch(session, link);
    send(link, "quit\n");
    flushLines(session.lines, [&](const EngineLine& piece) { appendTranscript(link.transcript, piece.raw); });
    flushTranscript(link.transcript);
    closeRecord(session.record);
}

}  // namespace marvek
