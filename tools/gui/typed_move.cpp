/*
 * Turns a move typed in play into a move checked against the board, and builds the play help.
 * parseTypedMove treats the input as CSA when two digits follow an optional sign. It normalises
 * case, refuses a CSA sign that names the other side, and otherwise leaves the checking to the
 * shogi library's CSA or USI parser. playHelp lays MOVE_EXAMPLES out in padded columns ahead of
 * the command list.
 */
#include "gui/typed_move.h"

#include <cctype>
#include <cstdio>

#include "shogi/notation.h"

namespace gui {

namespace shogi = marvek::shogi;

namespace {

const char* sideName(shogi::Side side) { return side == shogi::Side::Black ? "Black (+)" : "White (-)"; }

void upperCase(char& c) { c = static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

std::string playHelp() {
    std::string out = "Moves in CSA or USI notation (with or without the sign, any case):\n";
    for (const MoveExample& e : MOVE_EXAMPLES) {
        char line[128];
        // The padding lines the columns up. For example, "7776FU" is padded to 7 characters and
        // "7g7f" to 6.
        std::snprintf(line, sizeof line, "  %-7s or %-6s %s\n", e.csa, e.usi, e.what);
        out += line;
    }
    out +=
        "  Files 1-9 and ranks 1-9 (a-i) are labelled around the board.\n"
        "Commands: board (show the board), moves (the move list), resign,\n"
        "          new (a new game once this one is over), quit (ends the bridge too), help.\n";
    return out;
}

bool parseTypedMove(const shogi::Board& board, shogi::Side you, std::string typed, shogi::Move& move,
                    std::string& reason, bool& csa) {
    std::string_view body = typed;
    const bool signedMove = !body.empty() && (body[0] == '+' || body[0] == '-');
    if (signedMove) body.remove_prefix(1);
    // For example, "+7776fu" leaves body "7776fu", so csa is true. "7g7f" is USI because 'g' is
    // not a digit.
    csa = body.size() >= 2 && std::isdigit(static_cast<unsigned char>(body[0])) &&
          std::isdigit(static_cast<unsigned char>(body[1]));
    if (csa) {
        // The sign is upper-cased along with the rest, so "+7776fu" becomes "+7776FU".
        for (char& c : typed) upperCase(c);
    } else if (typed.size() > 1 && typed[1] == '*') {
        // Only the piece letter of a USI drop is upper-cased, so "b*5e" becomes "B*5e". Other USI
        // input is passed on as typed.
        upperCase(typed[0]);
    }
    // A sign names the side that moves: the board alone would call the wrong
    // one "not your turn", though it is the person's turn.
    const shogi::Side signedSide = signedMove && typed[0] == '-' ? shogi::Side::White : shogi::Side::Black;
    if (csa && signedMove && signedSide != you) {
        const char yourSign = you == shogi::Side::Black ? '+' : '-';
        // For example, a person playing White who types "+7776FU" is told to type -7776FU or
        // 7776FU.
        reason = std::string("the sign ") + typed[0] + " is " + (signedSide == shogi::Side::Black ? "Black's" : "White's") +
                 "; you play " + sideName(you) + ": type " + yourSign + std::string(body) + " or " + std::string(body);
        return false;
    }
    shogi::MoveParse parsed = csa ? shogi::parseCsaMove(board, typed) : shogi::parseUsiMove(board, typed);
    if (!parsed.ok()) {
        reason = parsed.reason;
        // The notation hint is added only for BadNotation; other refusals keep the library's
        // reason as it is.
        if (parsed.error == shogi::MoveError::BadNotation) reason += " (try 7776FU or 7g7f; \"help\" shows more)";
        return false;
    }
    move = parsed.move;
    return true;
}

}  // namespace gui
