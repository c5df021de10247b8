/*
 * Checks only the textual shape of CSA and USI shogi moves given in move lists. Files are digits 1
 * to 9, USI ranks are letters a to i, and CSA pieces come from a fixed list of fourteen codes.
 */
#include "engine/csa_move.h"

namespace engine {

namespace {

bool isSquareDigit(char c) { return c >= '1' && c <= '9'; }

bool isPiece(std::string_view p) {
    static constexpr std::string_view PIECES[] = {"FU", "KY", "KE", "GI", "KI", "KA", "HI",
                                                  "OU", "TO", "NY", "NK", "NG", "UM", "RY"};
    for (std::string_view k : PIECES)
        if (p == k) return true;
    return false;
}

// Reads s[0] and s[1] without checking, so callers pass at least two characters; both callers here
// check the length first.
bool isUsiSquare(std::string_view s) { return isSquareDigit(s[0]) && s[1] >= 'a' && s[1] <= 'i'; }

}  // namespace

bool isUsiMove(std::string_view s) {
    if (s.size() == 4 && s[1] == '*') {
        // A drop like "B*5e" needs one of the seven droppable piece letters and then a square.
        return std::string_view("PLNSGBR").find(s[0]) != std::string_view::npos && isUsiSquare(s.substr(2));
    }
    // A five-character move has to end in '+': "8h2b+" passes and "7g7fx" fails.
    if (s.size() == 5 && s[4] != '+') return false;
    return (s.size() == 4 || s.size() == 5) && isUsiSquare(s.substr(0, 2)) && isUsiSquare(s.substr(2, 2));
}

bool isCsaMove(std::string_view s) {
    if (s.size() != 6) return false;
    // "00" as the from-square marks a drop, as in "0055KA"; the other checks are the same either
    // way.
    bool drop = s[0] == '0' && s[1] == '0';
    if (!drop && !(isSquareDigit(s[0]) && isSquareDigit(s[1]))) return false;
    if (!isSquareDigit(s[2]) || !isSquareDigit(s[3])) return false;
    return isPiece(s.substr(4));
}

}  // namespace engine
