/*
 * Plays whole games against the engine behind the bridge, with a local USI engine as referee and,
 * in selfplay, also as the GUI's player. Game holds the board, the moves in USI and in signed CSA,
 * and a count per position; playMove advances them all together. Each turn gameOver checks
 * repetition and mate, the GUI's move is chosen (by bestMove or typed by a person and checked
 * against legalMoves), sent with exchange, and the bridge's reply goes through takeReply, which
 * checks its form, sign, parse and legality before playing it. openGame starts each game with
 * "/NEW"; both runners end by sending "/EXIT" and quitting the local engine.
 */
#include "gui/match.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "common/text.h"
#include "gui/link.h"
#include "gui/mailbox.h"
#include "gui/typed_move.h"
#include "shogi/board.h"
#include "shogi/notation.h"
#include "shogi/render.h"
#include "shogi/usi.h"

namespace gui {

namespace fs = std::filesystem;
namespace shogi = marvek::shogi;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int QUICK_MS = 10000;  // perft and isready: answered at once
constexpr int SLACK_MS = 2000;   // overrun allowed to the GUI side's search
constexpr int REPETITIONS = 4;   // sennichite: the same position four times

// Any sign other than '-' means Black.
shogi::Side sideOf(char sign) { return sign == '-' ? shogi::Side::White : shogi::Side::Black; }
const char* sideName(shogi::Side side) { return side == shogi::Side::Black ? "Black (+)" : "White (-)"; }

// ---- the game ---------------------------------------------------------------

struct Game {
    shogi::Board board = shogi::startPosition();
    // The local engine is given the position as this list of moves from the start, not as the
    // board.
    std::vector<std::string> usi;  // moves from the start, for fairy-stockfish
    std::vector<std::string> csa;  // the same, signed CSA
    shogi::Move last;
    bool hasLast = false;
    shogi::Side view = shogi::Side::Black;  // the side at the bottom of the board shown
    // Filled only by playMove, so the start position itself is never entered.
    std::map<std::string, int> seen;  // positions (SFEN less the move number)
};

std::string positionKey(const shogi::Board& board) {
    char sfen[shogi::SFEN_SIZE];
    shogi::toSfen(board, sfen, sizeof sfen);
    std::string key = sfen;
    // The SFEN ends with the move number after its last space; cutting it lets the same position
    // at different plies share a key.
    return key.substr(0, key.rfind(' '));
}

void playMove(Game& g, const shogi::Move& move) {
    shogi::applyMove(g.board, move);
    g.usi.push_back(shogi::usiMove(move).text);
    g.csa.push_back(shogi::csaMove(move, true).text);
    g.last = move;
    g.hasLast = true;
    // positionKey runs after applyMove, so the count is for the position just reached.
    ++g.seen[positionKey(g.board)];
}

void showBoard(std::FILE* out, const Game& g) {
    std::fputs(shogi::renderBoard(g.board, g.hasLast ? &g.last : nullptr, g.view).c_str(), out);
    std::fflush(out);
}

void showMove(std::FILE* out, const Game& g, const char* who) {
    // The ply number is the count of moves so far, this one included.
    std::fprintf(out, "\nply %zu: %s %s (%s)\n", g.csa.size(), who, g.csa.back().c_str(), g.usi.back().c_str());
    showBoard(out, g);
}

void showMoves(std::FILE* out, const Game& g) {
    std::fprintf(out, "Moves (%zu plies):", g.csa.size());
    for (std::size_t i = 0; i < g.csa.size(); ++i) {
        // Ten moves per row, each row numbered by its first ply: 1, 11, 21.
        if (i % 10 == 0) std::fprintf(out, "\n  %3zu.", i + 1);
        std::fprintf(out, " %s", g.csa[i].c_str());
    }
    std::fputs("\n", out);
}

// Why fairy-stockfish refuses a move that the board accepted, as far as the
// board can tell.
std::string illegalReason(const Game& g, const shogi::Move& move, const std::vector<std::string>& legal,
                          bool usiTyped) {
    // A from-square with file 0 is a drop; for a pawn drop, an own unpromoted FU already on the
    // target file is reported as nifu.
    if (move.from.file == 0) {
        if (move.piece == shogi::Kind::FU) {
            for (int rank = 1; rank <= shogi::BOARD_SIZE; ++rank) {
                shogi::Piece p = shogi::pieceAt(g.board, {move.to.file, rank});
                if (p.kind == shogi::Kind::FU && p.owner == move.side)
                    return "illegal move: two FU on file " + std::to_string(move.to.file) + " (nifu)";
            }
        }
        return "illegal move: a drop of " + std::string(shogi::kindName(move.piece)) +
               " there (it could never move, mates with a pawn, or leaves your king in check)";
    }
    const std::string from = shogi::usiSquare(move.from).text;
    const std::string to = shogi::usiSquare(move.to).text;
    // A legal move with the same first four characters, from and to squares, differs only in
    // promotion: e.g. "7g7f" against "7g7f+".
    for (const std::string& m : legal) {
        if (m.substr(0, 4) == from + to)
            return move.promote ? "illegal move: this piece cannot promote here"
                                : "illegal move: this piece must promote there (CSA: name the promoted piece; "
                                  "USI: add +)";
    }
    // Squares are named in the notation the person typed, USI or CSA.
    auto square = [&](shogi::Square sq) {
        return std::string((usiTyped ? shogi::usiSquare(sq) : shogi::csaSquare(sq)).text);
    };
    return "illegal move: the " + std::string(shogi::kindName(shogi::pieceAt(g.board, move.from).kind)) + " on " +
           square(move.from) + " cannot go to " + square(move.to) + " (out of reach, blocked, or check)";
}

bool isLegal(const std::vector<std::string>& legal, const std::string& usi) {
    return std::find(legal.begin(), legal.end(), usi) != legal.end();
}

// The engine's reply to a move: its signed move, or "%TORYO" at the end.
enum class Reply { Move, End, Bad };

Reply takeReply(shogi::Engine& usi, Game& g, const std::string& reply, char engineSign, std::FILE* out,
                std::FILE* err) {
    if (reply == "%TORYO") return Reply::End;
    // A signed CSA move is seven characters: sign, from square, to square and piece, e.g.
    // "+7776FU".
    if (reply.size() != 7 || (reply[0] != '+' && reply[0] != '-')) {
        std::fprintf(err, "standin_gui: the bridge replied \"%s\", which is no signed move\n",
                     text::show(reply).c_str());
        return Reply::Bad;
    }
    // A wrong sign is only warned about; the move is still parsed and checked.
    if (reply[0] != engineSign) {
        std::fprintf(err, "standin_gui: warning: the engine's move came signed %c, expected %c\n", reply[0],
                     engineSign);
    }
    shogi::MoveParse parsed = shogi::parseCsaMove(g.board, std::string_view(reply).substr(1));
    if (!parsed.ok()) {
        std::fprintf(err, "standin_gui: the engine's move %s is refused: %s\n", reply.c_str(), parsed.reason);
        return Reply::Bad;
    }
    // Parsing against the board is not enough: the referee's legal list from the whole move
    // history decides.
    shogi::LegalMoves legal = shogi::legalMoves(usi, g.usi, QUICK_MS);
    if (!legal.status.ok()) {
        std::fprintf(err, "standin_gui: fairy-stockfish: %s\n", legal.status.detail.c_str());
        return Reply::Bad;
    }
    if (!isLegal(legal.moves, shogi::usiMove(parsed.move).text)) {
        std::fprintf(err, "standin_gui: the engine's move %s is illegal here\n", reply.c_str());
        return Reply::Bad;
    }
    playMove(g, parsed.move);
    std::fprintf(out, "\nply %zu: engine %s (%s)\n", g.csa.size(), reply.c_str(), g.usi.back().c_str());
    showBoard(out, g);
    return Reply::Move;
}

// How the game stands when `mover` is to move: true with the result set when
// it is over (no legal move, or the same position a fourth time).
bool gameOver(shogi::Engine& usi, const Game& g, std::string& result, bool& failed) {
    failed = false;
    // Repetition is checked first; the empty-game guard matters, as the start position has no
    // entry and at() would throw.
    if (!g.csa.empty() && g.seen.at(positionKey(g.board)) >= REPETITIONS) {
        result = "draw by repetition (sennichite)";
        return true;
    }
    bool none = false;
    // `none` tells that the side to move has no legal move, reported as a win for the other side.
    shogi::UsiStatus status = shogi::noLegalMoves(usi, g.usi, QUICK_MS, none);
    if (!status.ok()) {
        failed = true;
        result = "fairy-stockfish failed: " + status.detail;
        return true;
    }
    if (none) result = std::string(sideName(shogi::opponent(g.board.toMove))) + " wins by checkmate";
    return none;
}

// After "%TORYO" from the bridge: the engine resigned, or had been mated.
std::string engineLost(shogi::Engine& usi, const Game& g) {
    bool none = false;
    // The query's status is not checked: when it fails `none` stays false and the result reads as
    // resignation.
    shogi::noLegalMoves(usi, g.usi, QUICK_MS, none);
    return std::string(sideName(shogi::opponent(g.board.toMove))) +
           (none ? " wins by checkmate" : " wins by resignation");
}

bool startFairy(shogi::Engine& usi, std::FILE* err) {
    shogi::UsiStatus status = shogi::startEngine(usi, shogi::FAIRY_STOCKFISH_PATH, QUICK_MS);
    if (status.ok()) return true;
    std::fprintf(err,
                 "standin_gui: cannot start fairy-stockfish: %s\n"
                 "standin_gui: install it with: apt-get install fairy-stockfish\n",
                 status.detail.c_str());
    return false;
}

// "/NEW" and "/READY"; for the GUI as White, the engine is asked to move
// first. The board is shown with `view` at the bottom. Returns false when
// the bridge did not answer.
bool openGame(Link& link, shogi::Engine& usi, Game& g, char guiSign, const char* guiName, shogi::Side view,
              std::FILE* out, std::FILE* err, bool& over) {
    over = false;
    // The whole Game is reset, repetition counts included, so they never carry over from an
    // earlier game.
    g = Game{};
    g.view = view;
    std::string reply;
    if (!exchange(link, "/NEW", reply)) return false;
    if (reply != "/READY") {
        std::fprintf(err, "standin_gui: \"/NEW\" was answered \"%s\", not /READY\n", text::show(reply).c_str());
        return false;
    }
    std::fprintf(out, "New game: %s %s, the engine %s.\n", guiName, sideName(sideOf(guiSign)),
                 sideName(shogi::opponent(sideOf(guiSign))));
    // The referee's newGame status is not checked.
    shogi::newGame(usi, QUICK_MS);
    if (guiSign == '+') {
        showBoard(out, g);
        return true;
    }
    // The bridge signs the engine's moves opposite to the GUI's last sign; a
    // sign alone tells it the GUI is White before the engine's first move.
    if (!sendUnanswered(link, "-") || !exchange(link, "/MOVE", reply)) return false;
    // The engine then plays Black, so its first move must come signed '+'.
    Reply r = takeReply(usi, g, reply, '+', out, err);
    if (r == Reply::Bad) return false;
    // The engine may resign at once; the caller then reports the result without a move played.
    over = r == Reply::End;
    return true;
}

void finish(std::FILE* out, const Game& g, const std::string& result) {
    std::fputs("\n", out);
    if (!g.csa.empty()) showMoves(out, g);
    std::fprintf(out, "Result: %s\n", result.c_str());
    std::fflush(out);
}

}  // namespace

int runSelfplay(const MatchOptions& o) {
    // The Link keeps its default quietMs.
    Link link{o.dir, o.timeoutMs, false, o.err};
    shogi::Engine usi;
    if (!startFairy(usi, o.err)) return 1;
    // The skill option is sent only when it differs from 20, the top of the range, and its status
    // is not checked.
    if (o.skill != 20) shogi::setOption(usi, "Skill Level", std::to_string(o.skill), QUICK_MS);
    const shogi::Side guiSide = sideOf(o.side);
    const char engineSign = o.side == '+' ? '-' : '+';
    Clock::time_point t0 = Clock::now();

    Game g;
    bool over = false;
    // 1 unless the game opens; every failure below sets it back to 1.
    int status = 1;
    std::string result;
    if (openGame(link, usi, g, o.side, "the GUI plays", shogi::Side::Black, o.out, o.err, over)) {
        status = 0;
        if (over) result = engineLost(usi, g);
        while (!over) {
            bool failed = false;
            if (gameOver(usi, g, result, failed)) {
                if (failed) status = 1;
                // Mated: the GUI's player resigns, as a GUI would.
                if (!failed && g.board.toMove == guiSide) sendUnanswered(link, "%TORYO");
                break;
            }
            // With --max-moves 10 and the GUI as White, the GUI moves at odd ply counts, so the
            // game stops at 11 plies.
            if (static_cast<int>(g.csa.size()) >= o.maxPlies) {
                // Checked at the GUI's turn: the engine's reply may take the
                // game one ply past the limit.
                result = "no result: stopped at the move limit after " + std::to_string(g.csa.size()) + " plies";
                break;
            }
            shogi::BestMove best = shogi::bestMove(usi, g.usi, o.thinkMs, SLACK_MS);
            // "resign" and "win" are USI bestmove words, not moves, and end the game here.
            if (!best.status.ok() || best.move == "resign" || best.move == "win") {
                if (!best.status.ok()) {
                    status = 1;
                    result = "fairy-stockfish failed: " + best.status.detail;
                } else if (best.move == "win") {
                    // A declared win is only reported: nothing is sent to the bridge.
                    result = std::string(sideName(guiSide)) + " declares a win (entering king)";
                } else {
                    sendUnanswered(link, "%TORYO");
                    result = std::string(sideName(shogi::opponent(guiSide))) + " wins by resignation";
                }
                break;
            }
            shogi::MoveParse parsed = shogi::parseUsiMove(g.board, best.move);
            if (!parsed.ok()) {
                status = 1;
                result = "fairy-stockfish played " + best.move + ": " + parsed.reason;
                break;
            }
            // The GUI's move is played locally before it is sent, so g.csa.back() is its signed
            // CSA text.
            playMove(g, parsed.move);
            showMove(o.out, g, "gui");
            std::string reply;
            if (!exchange(link, g.csa.back(), reply)) {
                status = 1;
                result = "no reply from the bridge";
                break;
            }
            Reply r = takeReply(usi, g, reply, engineSign, o.out, o.err);
            if (r == Reply::Bad) {
                status = 1;
                result = "the bridge's reply was refused";
                break;
            }
            if (r == Reply::End) {
                result = engineLost(usi, g);
                break;
            }
        }
    } else {
        result = "no game: the bridge did not start one";
    }
    finish(o.out, g, result);
    // Elapsed time from before "/NEW", so the bridge's start-up is included.
    std::fprintf(o.out, "Time: %.1f s\n", static_cast<double>(msSince(t0)) / 1000.0);
    // Sent even when no game opened.
    sendUnanswered(link, "/EXIT");
    shogi::quitEngine(usi, 1000);
    return status;
}

namespace {

// One line of input, without its line end; false at end of input. A line
// longer than the buffer is read to its end and returned cut.
bool readLine(std::FILE* in, std::string& line) {
    char buf[256];
    line.clear();
    if (std::fgets(buf, sizeof buf, in) == nullptr) return false;
    line = buf;
    // Reading goes on to the newline, but chunks are appended only while the line is under 1024
    // characters: with 255 per chunk at most 1275 are kept and the rest is read and dropped.
    while (!line.empty() && line.back() != '\n' && std::fgets(buf, sizeof buf, in) != nullptr) {
        if (line.size() < 1024) line += buf;
        if (std::string_view(buf).find('\n') != std::string_view::npos) break;
    }
    line = std::string(text::trim(line));
    return true;
}

}  // namespace

int runPlay(const MatchOptions& o) {
    Link link{o.dir, o.timeoutMs, false, o.err};
    shogi::Engine usi;
    if (!startFairy(usi, o.err)) return 1;
    const shogi::Side you = sideOf(o.side);
    const char engineSign = o.side == '+' ? '-' : '+';
    std::fprintf(o.out, "You play %s against the engine, through the bridge in %s.\n%s", sideName(you),
                 absoluteDir(o.dir).c_str(), playHelp().c_str());

    Game g;
    bool over = false;
    int status = 0;
    // When the first game cannot be opened, it returns 1 without entering the loop.
    if (!openGame(link, usi, g, o.side, "you play", you, o.out, o.err, over)) {
        shogi::quitEngine(usi, 1000);
        return 1;
    }
    if (over) finish(o.out, g, engineLost(usi, g));
    bool toldOver = false;
    std::string line;
    // Each round checks for a game end only while a game is on, then reads one command or move.
    for (;;) {
        if (!over) {
            std::string result;
            bool failed = false;
            if (gameOver(usi, g, result, failed)) {
                if (failed) {
                    status = 1;
                    std::fprintf(o.err, "standin_gui: %s\n", result.c_str());
                    break;
                }
                // Mated: resign for the person, as the GUI would.
                if (g.board.toMove == you) sendUnanswered(link, "%TORYO");
                finish(o.out, g, result);
                over = true;
            }
        }
        if (over && !toldOver) {
            std::fprintf(o.out, "Game over: \"new\" for another game, \"quit\" to end.\n");
            toldOver = true;
        }
        // Resets the hint so the next finished game prints it again.
        if (!over) toldOver = false;
        std::fprintf(o.out, over ? "> " : "%s, your move> ", sideName(you));
        std::fflush(o.out);
        if (!readLine(o.in, line)) {
            std::fputs("\n", o.out);
            break;  // end of input: as "quit"
        }
        if (line.empty()) continue;
        std::string word = line;
        // Commands are matched case-insensitively; a move is parsed from the line as typed.
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (word == "quit" || word == "exit") break;
        if (word == "help") {
            std::fputs(playHelp().c_str(), o.out);
            continue;
        }
        if (word == "board") {
            showBoard(o.out, g);
            continue;
        }
        if (word == "moves") {
            showMoves(o.out, g);
            continue;
        }
        if (word == "new") {
            // A new game needs the current one over first.
            if (!over) {
                std::fputs("The game is still on: \"resign\" first.\n", o.out);
                continue;
            }
            if (!openGame(link, usi, g, o.side, "you play", you, o.out, o.err, over)) {
                status = 1;
                break;
            }
            if (over) finish(o.out, g, engineLost(usi, g));
            continue;
        }
        // Once over, only the commands above are taken.
        if (over) {
            std::fputs("The game is over: \"new\" or \"quit\".\n", o.out);
            continue;
        }
        if (word == "resign") {
            sendUnanswered(link, "%TORYO");
            finish(o.out, g, std::string(sideName(shogi::opponent(you))) + " wins by resignation");
            over = true;
            continue;
        }
        shogi::Move move;
        std::string reason;
        bool csa = false;
        // `csa` tells which notation was typed, so illegalReason can name squares the same way.
        if (!parseTypedMove(g.board, you, line, move, reason, csa)) {
            std::fprintf(o.out, "Refused: %s\n", reason.c_str());
            continue;
        }
        // The typed move parsed on the board, yet only the referee's list makes it legal; a
        // refusal gets illegalReason's best guess why.
        shogi::LegalMoves legal = shogi::legalMoves(usi, g.usi, QUICK_MS);
        if (!legal.status.ok()) {
            std::fprintf(o.err, "standin_gui: fairy-stockfish: %s\n", legal.status.detail.c_str());
            status = 1;
            break;
        }
        if (!isLegal(legal.moves, shogi::usiMove(move).text)) {
            std::fprintf(o.out, "Refused: %s\n", illegalReason(g, move, legal.moves, !csa).c_str());
            continue;
        }
        playMove(g, move);
        showMove(o.out, g, "you");
        std::string reply;
        // A failed exchange ends the session with status 1; "/EXIT" is still sent after the loop.
        if (!exchange(link, g.csa.back(), reply)) {
            status = 1;
            break;
        }
        Reply r = takeReply(usi, g, reply, engineSign, o.out, o.err);
        if (r == Reply::Bad) {
            status = 1;
            break;
        }
        if (r == Reply::End) {
            finish(o.out, g, engineLost(usi, g));
            over = true;
        }
    }
    // Reached on quit, end of input and each failure that breaks the loop.
    sendUnanswered(link, "/EXIT");
    std::fputs("Sent /EXIT to the bridge.\n", o.out);
    shogi::quitEngine(usi, 1000);
    return status;
}

}  // namespace gui
