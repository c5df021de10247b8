#include "page/play.h"

#include <chrono>
#include <ctime>
#include <vector>

#include "shogi/notation.h"
#include "shogi/usi.h"

namespace page {
namespace {

using marvek::shogi::Engine;
using Clock = std::chrono::steady_clock;

// START_MS bounds start-up, option, new-game and no-legal-moves requests. SLACK_MS is the extra
// allowance passed to bestMove along with each think time.
constexpr int START_MS = 10000;
constexpr int SLACK_MS = 3000;

// Local wall-clock time in the sheet's "YYYY/MM/DD HH:MM:SS" form; it stays empty if localtime
// fails.
std::string localTime() {
    const std::time_t now = std::time(nullptr);
    char text[32] = "";
    const std::tm* local = std::localtime(&now);
    if (local != nullptr) std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", local);
    return text;
}

bool fail(std::string& error, const char* who, const marvek::shogi::UsiStatus& status) {
    error = std::string(who) + ": " + status.detail;
    return false;
}

// Its destructor gives each process 1000 ms to quit, so every early `return fail(...)` still ends
// both.
struct Players {
    Engine engine;
    Engine player;
    ~Players() {
        marvek::shogi::quitEngine(engine, 1000);
        marvek::shogi::quitEngine(player, 1000);
    }
};

}  // namespace

bool playGame(const PlayOptions& o, std::string& sheet, std::string& error) {
    using namespace marvek::shogi;
    Players p;
    UsiStatus status = startEngine(p.engine, FAIRY_STOCKFISH_PATH, START_MS);
    if (!status.ok()) return fail(error, "engine", status);
    status = startEngine(p.player, FAIRY_STOCKFISH_PATH, START_MS);
    // Skill Level is set only if the player started, and either failure is reported as "player".
    if (status.ok()) status = setOption(p.player, "Skill Level", std::to_string(o.playerSkill), START_MS);
    if (!status.ok()) return fail(error, "player", status);
    if (!(status = newGame(p.engine, START_MS)).ok()) return fail(error, "engine", status);
    if (!(status = newGame(p.player, START_MS)).ok()) return fail(error, "player", status);

    const Side engineSide = o.engineSide == '+' ? Side::Black : Side::White;
    const std::string engineName = p.engine.name.empty() ? "Fairy-Stockfish" : p.engine.name;
    sheet = "black " + (engineSide == Side::Black ? engineName : o.playerName) + "\n";
    sheet += "white " + (engineSide == Side::White ? engineName : o.playerName) + "\n";
    sheet += "start " + localTime() + "\n";
    // Main time 0, with byoyomi being the engine's think time rounded up to whole seconds: thinkMs
    // 1000 gives "time 0 1", 1500 gives "time 0 2".
    sheet += "time 0 " + std::to_string((o.thinkMs + 999) / 1000) + "\n";

    Board board = startPosition();
    std::vector<std::string> usi;
    std::string ending;
    while (ending.empty()) {
        bool noMoves = false;
        // The check comes before the ply cap, so a position with no moves at the cap still ends as
        // mated. `mated` names the side to move, the loser.
        if (!(status = noLegalMoves(p.engine, usi, START_MS, noMoves)).ok()) return fail(error, "engine", status);
        if (noMoves) {
            ending = std::string("mated ") + (board.toMove == Side::Black ? "+" : "-");
            break;
        }
        if (static_cast<int>(usi.size()) >= o.maxPlies) {
            // The cap ends the game as "abandoned +", naming Black whichever side is to move.
            ending = "abandoned +";
            break;
        }
        const bool engineMoves = board.toMove == engineSide;
        const auto started = Clock::now();
        BestMove best = engineMoves ? bestMove(p.engine, usi, o.thinkMs, SLACK_MS)
                                    : bestMove(p.player, usi, o.playerThinkMs, SLACK_MS);
        if (!best.status.ok()) return fail(error, engineMoves ? "engine" : "player", best.status);
        const char* mover = board.toMove == Side::Black ? "+" : "-";
        if (best.move == "resign") {
            ending = std::string("resigned ") + mover;
            break;
        }
        if (best.move == "win") {
            // "win" is the mover's declaration, and the ending names the other side as the loser:
            // Black declaring gives "declared -".
            ending = std::string("declared ") + (board.toMove == Side::Black ? "-" : "+");
            break;
        }
        const MoveParse parsed = parseUsiMove(board, best.move);
        if (!parsed.ok()) {
            error = "bestmove " + best.move + ": " + parsed.reason;
            return false;
        }
        applyMove(board, parsed.move);
        usi.push_back(best.move);
        // Whole seconds, truncated and measured from before the request to after the move is
        // applied, so 1.9 s is recorded as 1.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count();
        sheet += "move " + best.move + " " + std::to_string(seconds) + (engineMoves ? " engine" : " player");
        if (engineMoves && !best.info.empty()) sheet += " " + best.info;
        sheet += "\n";
    }
    sheet += "end " + localTime() + "\n";
    sheet += "ending " + ending + "\n";
    return true;
}

}  // namespace page
