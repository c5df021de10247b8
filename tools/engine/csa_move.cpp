#include "engine/csa_move.h"

namespace engine {

namespace {

bool is_square_digit(char c) { return c >= '1' && c <= '9'; }

bool is_piece(std::string_view p) {
    static constexpr std::string_view kPieces[] = {"FU", "KY", "KE", "GI", "KI", "KA", "HI",
                                                   "OU", "TO", "NY", "NK", "NG", "UM", "RY"};
    for (std::string_view k : kPieces)
        if (p == k) return true;
    return false;
}

}  // namespace

bool is_csa_move(std::string_view s) {
    if (s.size() != 6) return false;
    bool drop = s[0] == '0' && s[1] == '0';
    if (!drop && !(is_square_digit(s[0]) && is_square_digit(s[1]))) return false;
    if (!is_square_digit(s[2]) || !is_square_digit(s[3])) return false;
    return is_piece(s.substr(4));
}

}  // namespace engine
