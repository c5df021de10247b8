// Short real games that end in checkmate, played by fairy-stockfish (Black)
// against random legal moves (White), with the final position as the engine
// printed it (hands rewritten in the customary R B G S N L P order).
// Together they cover plain moves, captures of promoted pieces, promotions,
// declined promotions in the zone, promoted pieces moving, and drops by both
// sides.
#pragma once

#include <string>
#include <vector>

#include "shogi/board.h"

namespace marvek::shogi::fixtures {

struct Game {
    const char* name;
    const char* moves;  // USI, space separated, from the start position
    const char* finalSfen;
};

inline const Game GAMES[] = {
    {"bishop_mate",
     "7g7f 7a6b 2g2f 6a7a 2f2e 4a5b 2e2d 9c9d 2d2c 9d9e 2c2b+ 7a6a 2b3a 8a9c "
     "3a4a 5a4a 2h2a+ 4a4b B*3a 4b5a 3a5c",
     "l2gk2+Rl/1r1sg4/npppBpp1p/9/p8/2P6/PP1PPPP1P/1B7/LNSGKGSNL w SN2Pp 22"},
    {"gold_drop_mate",
     "7g7f 5a6b 4i5h 8b7b 5i4i 7a8b 7i6h 3a3b 2g2f 1c1d 2f2e 6b5a 2e2d 7b7a "
     "2d2c+ 5a5b 2c2b 5b4b 2b3b 4b5a 3b4a 5a5b 2h2b 5b4a G*4b",
     "lnrg1k1nl/1s3G1R1/ppppppp2/8p/9/2P6/PP1PPPP1P/1B1SG4/LN1G1KSNL w BSPp 26"},
    {"long_mate",
     "7g7f 8b4b 4i5h 1c1d 7i6h 4a5b 5i4i 5a4a 2g2f 7a8b 4g4f 5c5d 9g9f 8b7a "
     "8i7g 9a9b 2f2e 4a3b 8h9g 1a1c 9g4b+ 3a4b R*9a B*1e 9a8a+ 5b5a 8a9b 7a8b "
     "9b8b 1e2f 2h2f 6a5b 2e2d 2b3a 2d2c+ 3b4a B*3b",
     "4gkbn1/1+R2gsB2/pppp1pp+Pl/4p3p/9/P1P2P1R1/1PNPP1P1P/3SG4/L2G1KSNL w SNLP 38"},
};

inline std::vector<std::string> splitMoves(const std::string& text) {
    std::vector<std::string> out;
    std::string current;
    for (char c : text) {
        if (c == ' ') {
            if (!current.empty()) out.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) out.push_back(current);
    return out;
}

// A piece put on a square of a position built square by square.
struct Placed {
    int file;
    int rank;
    Kind kind;
    Side owner;
};

}  // namespace marvek::shogi::fixtures
