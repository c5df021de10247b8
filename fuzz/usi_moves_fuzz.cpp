// Moves between CSA and USI as the bridge converts them for a USI engine.
// A game goes on from the start by moves chosen by the fuzz bytes; in each
// position a chosen move, and any text at all read as a CSA and as a USI
// move, must either be refused with a reason or convert to the other
// notation and back to the same text, and the board must stay a set of
// shogi pieces whatever accepted move is made.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "shogi/notation.h"
#include "shogi_play.h"
#include "support.h"

using namespace marvek;
using marvek::fuzz::check;

namespace {

bool sameMove(const shogi::Move& a, const shogi::Move& b) {
    return a.side == b.side && a.from.file == b.from.file && a.from.rank == b.from.rank && a.to.file == b.to.file &&
           a.to.rank == b.to.rank && a.piece == b.piece && a.promote == b.promote;
}

// An accepted move: CSA -> USI -> CSA and USI -> CSA -> USI give back the
// same texts and the same move, and the one-step conversions agree.
void checkRoundTrips(const shogi::Board& board, const shogi::Move& move) {
    const std::string csa = shogi::csaMove(move, true).text;
    const std::string usi = shogi::usiMove(move).text;
    // The position and both texts, worked out only for a report.
    auto holds = [&](bool holds, const char* what) {
        if (!holds) fuzz::fail(what, fuzz::sfenOf(board) + " " + csa + " " + usi);
    };
    holds(csa.size() == 7 && csa[0] == (move.side == shogi::Side::Black ? '+' : '-'),
          "a CSA move is the mover's sign and six characters");
    const shogi::MoveParse fromCsa = shogi::parseCsaMove(board, csa);
    holds(fromCsa.ok() && sameMove(fromCsa.move, move), "the CSA text reads back as the move");
    const shogi::MoveParse unsigned_ = shogi::parseCsaMove(board, csa.substr(1));
    holds(unsigned_.ok() && sameMove(unsigned_.move, move), "the CSA text without its sign reads the same");

    const shogi::MoveParse fromUsi = shogi::parseUsiMove(board, usi);
    holds(fromUsi.ok() && sameMove(fromUsi.move, move), "the USI text reads back as the move");
    holds(shogi::csaMove(fromUsi.move, true).text == csa, "CSA -> USI -> CSA gives the same text");

    const shogi::Converted toUsi = shogi::csaToUsi(board, csa);
    holds(toUsi.ok() && toUsi.text == usi, "csaToUsi gives the USI text");
    const shogi::Converted toCsa = shogi::usiToCsa(board, usi, false);
    holds(toCsa.ok() && toCsa.text == csa.substr(1), "usiToCsa gives the CSA text");
}

// A refused text comes back with an error and a reason, and the one-step
// conversion refuses it the same way.
void checkRefusal(const shogi::MoveParse& parsed, const shogi::Converted& converted, std::string_view text) {
    check(parsed.reason[0] != '\0', "a refusal has a reason", text);
    check(converted.error == parsed.error && std::string_view(converted.text) == parsed.reason,
          "the conversion refuses as the parse does", text);
}

// Any text read as a CSA move: refused, or the move it names written back
// as the same text (with the sign the mover has).
bool tryCsa(const shogi::Board& board, std::string_view text, shogi::Move& move) {
    const shogi::MoveParse parsed = shogi::parseCsaMove(board, text);
    if (!parsed.ok()) {
        checkRefusal(parsed, shogi::csaToUsi(board, text), text);
        return false;
    }
    const bool signed_ = text.size() == 7;
    check(shogi::csaMove(parsed.move, signed_).text == text, "an accepted CSA text is written back the same", text);
    move = parsed.move;
    return true;
}

bool tryUsi(const shogi::Board& board, std::string_view text, shogi::Move& move) {
    const shogi::MoveParse parsed = shogi::parseUsiMove(board, text);
    if (!parsed.ok()) {
        checkRefusal(parsed, shogi::usiToCsa(board, text, true), text);
        return false;
    }
    check(shogi::usiMove(parsed.move).text == text, "an accepted USI text is written back the same", text);
    move = parsed.move;
    return true;
}

// A text of the shape of a move, from parts the fuzz bytes choose: any
// squares (0..9, so also the drop square and off the board), any piece
// name, with or without a sign or a promotion mark.
std::string movelikeText(FuzzedDataProvider& input, bool usi) {
    static const char* const NAMES[] = {"FU", "KY", "KE", "GI", "KI", "KA", "HI",
                                        "OU", "TO", "NY", "NK", "NG", "UM", "RY"};
    static const char DROPS[] = "PLNSGBRK";
    std::string text;
    auto digit = [&] { return static_cast<char>('0' + input.ConsumeIntegralInRange<int>(0, 9)); };
    auto rank = [&] { return static_cast<char>('a' + input.ConsumeIntegralInRange<int>(0, 9)); };
    if (usi) {
        if (input.ConsumeIntegralInRange<int>(0, 3) == 0) {
            text += DROPS[input.ConsumeIntegralInRange<int>(0, 7)];
            text += '*';
        } else {
            text += digit();
            text += rank();
        }
        text += digit();
        text += rank();
        if (input.ConsumeBool()) text += '+';
        return text;
    }
    switch (input.ConsumeIntegralInRange<int>(0, 2)) {
        case 0: text += '+'; break;
        case 1: text += '-'; break;
        default: break;
    }
    for (int i = 0; i < 4; ++i) text += digit();
    text += NAMES[input.ConsumeIntegralInRange<int>(0, 13)];
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    shogi::Board board = shogi::startPosition();
    while (input.remaining_bytes() > 0) {
        shogi::Move move;
        bool accepted = false;
        switch (input.ConsumeIntegralInRange<int>(0, 4)) {
            case 0:
                move = fuzz::chooseMove(board, input);
                accepted = true;
                break;
            case 1: accepted = tryCsa(board, movelikeText(input, false), move); break;
            case 2: accepted = tryUsi(board, movelikeText(input, true), move); break;
            case 3: accepted = tryCsa(board, input.ConsumeRandomLengthString(12), move); break;
            default: accepted = tryUsi(board, input.ConsumeRandomLengthString(12), move); break;
        }
        if (!accepted) continue;
        checkRoundTrips(board, move);
        check(shogi::applyMove(board, move), "an accepted move is made", shogi::csaMove(move, true).text);
        fuzz::checkConsistent(board, shogi::csaMove(move, true).text);
    }
    return 0;
}
