// A USI engine's `info` lines, any bytes at all, read one by one into the
// view of a search on a position reached by chosen moves, and the console's
// lines made of that view. Each line read must say nothing out of range
// (no negative count, numbers within their limits, a pv of whole
// USI-move-shaped words); the view must keep to its rules (only the first
// multipv line counts, a line without a score and a pv never makes the
// move's view, a bound never replaces an exact score); and the status line
// and the line after a move must be whole UTF-8, the status line within a
// console's 79 columns.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "shogi_play.h"
#include "support.h"
#include "usi/info.h"
#include "view/thinking_text.h"

using namespace marvek;
using marvek::fuzz::check;

namespace {

bool within(std::int64_t value, std::int64_t low, std::int64_t high) { return value >= low && value <= high; }

// Whole UTF-8 characters only: a lead byte and as many continuation bytes
// as it announces.
bool isWholeUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[at]);
        std::size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || at + length > text.size()) return false;
        for (std::size_t i = 1; i < length; ++i) {
            if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return false;
        }
        at += length;
    }
    return true;
}

// What any SearchInfo may hold: -1 or a count within its limit, a score of
// its kind within its limits, a pv of USI-move-shaped words one blank apart.
void checkInfo(const SearchInfo& info, std::string_view line) {
    check(within(info.depth, -1, INFO_PLY_LIMIT) && within(info.seldepth, -1, INFO_PLY_LIMIT),
          "depths are -1 or within 0..INFO_PLY_LIMIT", line);
    check(within(info.nodes, -1, INFO_COUNT_LIMIT) && within(info.nps, -1, INFO_COUNT_LIMIT) &&
              within(info.timeMs, -1, INFO_COUNT_LIMIT),
          "counts are -1 or within 0..INFO_COUNT_LIMIT", line);
    const Score& score = info.score;
    switch (score.kind) {
        case ScoreKind::None:
            check(score.value == 0 && !score.bound && score.mateLengthKnown, "no score holds nothing", line);
            break;
        case ScoreKind::Centipawns:
            check(within(score.value, -INFO_CENTIPAWN_LIMIT, INFO_CENTIPAWN_LIMIT) && score.mateLengthKnown,
                  "centipawns within their limit", line);
            break;
        case ScoreKind::Mate:
            check(within(score.value, -INFO_PLY_LIMIT, INFO_PLY_LIMIT), "a mate within INFO_PLY_LIMIT", line);
            check(score.mateLengthKnown || score.value == 1 || score.value == -1, "an unknown length is +-1", line);
            break;
    }
    const std::size_t length = strnlen(info.pv, sizeof info.pv);
    check(length < sizeof info.pv, "the pv is NUL-ended within PV_TEXT_SIZE", line);
    std::string_view pv(info.pv, length);
    if (pv.empty()) return;
    check(pv.front() != ' ' && pv.back() != ' ', "the pv has no blank at its ends", line);
    for (std::size_t start = 0; start <= pv.size();) {
        std::size_t end = pv.find(' ', start);
        if (end == std::string_view::npos) end = pv.size();
        check(isUsiMoveShaped(pv.substr(start, end - start)), "the pv holds USI-move-shaped words only", line);
        start = end + 1;
    }
}

bool sameInfo(const SearchInfo& a, const SearchInfo& b) {
    return a.score.kind == b.score.kind && a.score.value == b.score.value &&
           a.score.mateLengthKnown == b.score.mateLengthKnown && a.score.bound == b.score.bound &&
           a.depth == b.depth && a.seldepth == b.seldepth && a.nodes == b.nodes && a.nps == b.nps &&
           a.timeMs == b.timeMs && std::strcmp(a.pv, b.pv) == 0;
}

void takeLine(SearchView& view, const std::string& line) {
    const InfoLine parsed = parseInfoLine(line);
    checkInfo(parsed.info, line);
    check(within(parsed.multipv, 0, INFO_PLY_LIMIT), "multipv within 0..INFO_PLY_LIMIT", line);
    const SearchView before = view;
    takeInfoLine(view, line);
    checkInfo(view.latest, line);
    checkInfo(view.move, line);
    if (parsed.multipv != 1) {
        check(sameInfo(view.latest, before.latest) && view.hasMoveView == before.hasMoveView &&
                  sameInfo(view.move, before.move),
              "a line of another candidate changes nothing", line);
        return;
    }
    const bool scoredLine = parsed.info.score.kind != ScoreKind::None && parsed.info.pv[0] != '\0';
    if (view.hasMoveView) {
        check(view.move.score.kind != ScoreKind::None && view.move.pv[0] != '\0', "the move's view has a score and a pv",
              line);
    }
    if (!scoredLine) {
        check(view.hasMoveView == before.hasMoveView && view.move.score.value == before.move.score.value &&
                  view.move.score.kind == before.move.score.kind && std::strcmp(view.move.pv, before.move.pv) == 0,
              "a line without a score and a pv keeps the move's view", line);
    }
    if (before.hasMoveView && !before.move.score.bound) {
        check(!view.move.score.bound, "a bound never replaces an exact score", line);
    }
}

void checkConsoleLine(const char* text, std::string_view what) {
    const std::size_t length = strnlen(text, view::VIEW_LINE_SIZE);
    check(length < view::VIEW_LINE_SIZE, "a console line is NUL-ended within its buffer", what);
    check(isWholeUtf8(std::string_view(text, length)), "a console line is whole UTF-8", text);
    check(std::string_view(text, length).find_first_of("\r\n") == std::string_view::npos,
          "a console line holds no line end", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    shogi::Board board = shogi::startPosition();
    fuzz::playChosenMoves(board, input, input.ConsumeIntegralInRange<int>(0, 30));
    const shogi::Board searched = board;
    SearchView view;
    resetSearchView(view);
    while (input.remaining_bytes() > 0) takeLine(view, input.ConsumeRandomLengthString(600));

    ThinkingNow now;
    now.position = searched;
    now.pondering = (size & 1) != 0;
    now.info = view.latest;
    char line[view::VIEW_LINE_SIZE];
    view::formatStatusLine(now, static_cast<std::int64_t>(size) * 997, line, sizeof line);
    checkConsoleLine(line, "status line");
    check(view::consoleColumns(line) <= view::STATUS_COLUMNS, "the status line fits the console", line);

    MoveReport report;
    report.ply = searched.moveNumber;
    report.before = searched;
    FuzzedDataProvider chooser(data, size);
    report.move = fuzz::chooseMove(searched, chooser);
    report.elapsedMs = static_cast<std::int64_t>(size) * 31;
    report.hasInfo = view.hasMoveView;
    report.info = view.move;
    view::formatMoveLine(report, line, sizeof line);
    checkConsoleLine(line, "move line");
    return 0;
}
