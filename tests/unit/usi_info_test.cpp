// The engine's `info` lines: what one line says, and what a search's lines
// make of the status and of the engine's view of its move.
#include <gtest/gtest.h>

#include <string>

#include "usi/info.h"

namespace marvek {
namespace {

// A line's result in words, so that a table row reads as one string.
std::string described(const InfoLine& line) {
    const SearchInfo& i = line.info;
    std::string text = "d" + std::to_string(i.depth) + " sd" + std::to_string(i.seldepth) + " n" +
                       std::to_string(i.nodes) + " nps" + std::to_string(i.nps) + " t" + std::to_string(i.timeMs) +
                       " mpv" + std::to_string(line.multipv);
    if (i.score.kind == ScoreKind::Centipawns) text += " cp" + std::to_string(i.score.value);
    if (i.score.kind == ScoreKind::Mate) text += " mate" + std::to_string(i.score.value);
    if (!i.score.mateLengthKnown) text += "?";
    if (i.score.bound) text += " bound";
    return text + " pv[" + i.pv + "]";
}

TEST(InfoLine, ReadsWhatEachLineSays) {
    const struct {
        const char* words;
        const char* expected;
    } cases[] = {
        // fairy-stockfish's line, with words the reader passes over.
        {"depth 18 seldepth 24 multipv 1 score cp 123 nodes 1234567 nps 850000 hashfull 12 tbhits 0 time 1450 pv "
         "7g7f 3c3d 2g2f",
         "d18 sd24 n1234567 nps850000 t1450 mpv1 cp123 pv[7g7f 3c3d 2g2f]"},
        {"depth 6 multipv 2 score cp -40 pv 2g2f", "d6 sd-1 n-1 nps-1 t-1 mpv2 cp-40 pv[2g2f]"},
        {"depth 10 score cp 35 lowerbound nodes 100 pv 7g7f", "d10 sd-1 n100 nps-1 t-1 mpv1 cp35 bound pv[7g7f]"},
        {"depth 10 score upperbound cp -35 pv 7g7f", "d10 sd-1 n-1 nps-1 t-1 mpv1 cp-35 bound pv[7g7f]"},
        {"lowerbound depth 3", "d3 sd-1 n-1 nps-1 t-1 mpv1 pv[]"},  // a bound of no score
        // Mates from the mover's view; "+" and "-" leave the length unknown.
        {"score mate 5 pv 8h2b+ B*5e", "d-1 sd-1 n-1 nps-1 t-1 mpv1 mate5 pv[8h2b+ B*5e]"},
        {"score mate +7", "d-1 sd-1 n-1 nps-1 t-1 mpv1 mate7 pv[]"},
        {"score mate -4", "d-1 sd-1 n-1 nps-1 t-1 mpv1 mate-4 pv[]"},
        {"score mate + pv 7g7f", "d-1 sd-1 n-1 nps-1 t-1 mpv1 mate1? pv[7g7f]"},
        {"score mate -", "d-1 sd-1 n-1 nps-1 t-1 mpv1 mate-1? pv[]"},
        // A second score in one line replaces the first whole.
        {"score mate + score cp 10 pv 7g7f", "d-1 sd-1 n-1 nps-1 t-1 mpv1 cp10 pv[7g7f]"},
        {"score mate - score mate 3", "d-1 sd-1 n-1 nps-1 t-1 mpv1 mate3 pv[]"},
        {"depth 0 score mate 0", "d0 sd-1 n-1 nps-1 t-1 mpv1 mate0 pv[]"},
        // Free text and moves that are not the engine's line end the reading.
        {"string depth 5 score cp 9 pv 7g7f", "d-1 sd-1 n-1 nps-1 t-1 mpv1 pv[]"},
        {"depth 4 currline 1 7g7f 3c3d", "d4 sd-1 n-1 nps-1 t-1 mpv1 pv[]"},
        {"depth 12 currmove 7g7f currmovenumber 3 nodes 77", "d12 sd-1 n77 nps-1 t-1 mpv1 pv[]"},
        // Huge numbers clamped; negative counts not taken.
        {"nodes 99999999999999999999999 depth 123456 seldepth 99999999999999 score cp 99999999999",
         "d9999 sd9999 n1000000000000000000 nps-1 t-1 mpv1 cp1000000 pv[]"},
        {"score cp -99999999999999999999999999 nps 12", "d-1 sd-1 n-1 nps12 t-1 mpv1 cp-1000000 pv[]"},
        {"score mate -123456789", "d-1 sd-1 n-1 nps-1 t-1 mpv1 mate-9999 pv[]"},
        {"nodes -5 time -1 depth -3 multipv -2", "d-1 sd-1 n-1 nps-1 t-1 mpv0 pv[]"},
        // A word that is no number is read again as a keyword.
        {"depth x pv 7g7f", "d-1 sd-1 n-1 nps-1 t-1 mpv1 pv[7g7f]"},
        {"depth 12abc nodes 5", "d-1 sd-1 n5 nps-1 t-1 mpv1 pv[]"},
        {"score cp pv 7g7f", "d-1 sd-1 n-1 nps-1 t-1 mpv1 pv[7g7f]"},
        // Cut lines.
        {"score", "d-1 sd-1 n-1 nps-1 t-1 mpv1 pv[]"},
        {"score mate", "d-1 sd-1 n-1 nps-1 t-1 mpv1 pv[]"},
        {"depth 7 score cp", "d7 sd-1 n-1 nps-1 t-1 mpv1 pv[]"},
        {"depth", "d-1 sd-1 n-1 nps-1 t-1 mpv1 pv[]"},
        {"pv", "d-1 sd-1 n-1 nps-1 t-1 mpv1 pv[]"},
        {"", "d-1 sd-1 n-1 nps-1 t-1 mpv1 pv[]"},
        // The pv: blanks and tabs made one blank; it stops at the first word
        // that is no move.
        {"pv 7g7f\t3c3d   2g2f ", "d-1 sd-1 n-1 nps-1 t-1 mpv1 pv[7g7f 3c3d 2g2f]"},
        {"pv 7g7f 3c3d resign 2g2f", "d-1 sd-1 n-1 nps-1 t-1 mpv1 pv[7g7f 3c3d]"},
        {"pv 7g7f 0a1b 7j7k K*5e P*5e", "d-1 sd-1 n-1 nps-1 t-1 mpv1 pv[7g7f]"},
        {"pv 7g7f+ 7g7f= P*5e", "d-1 sd-1 n-1 nps-1 t-1 mpv1 pv[7g7f+]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(described(parseInfoLine(c.words)), c.expected) << c.words;
    }
}

TEST(InfoLine, ALongPvIsCutAtAWholeMove) {
    std::string words = "pv";
    for (int i = 0; i < 60; ++i) words += i % 2 == 0 ? " 8h2b+" : " 7g7f";
    const InfoLine line = parseInfoLine(words);
    const std::string pv = line.info.pv;
    ASSERT_LT(pv.size(), PV_TEXT_SIZE);
    EXPECT_GT(pv.size(), PV_TEXT_SIZE - 8);  // all it has room for
    EXPECT_TRUE(pv.ends_with(" 8h2b+") || pv.ends_with(" 7g7f")) << pv;
    EXPECT_EQ(words.substr(3, pv.size() + 1), pv + " ");
}

// A search's lines in turn, and what the view holds after the last.
TEST(SearchView, TheMovesViewIsTheLastExactScoreWithAPvOfTheFirstLine) {
    const struct {
        const char* name;
        std::vector<std::string> lines;
        const char* latest;
        const char* move;  // "" : no view of the move
    } cases[] = {
        {"the last scored pv line; numbers of the whole search keep coming",
         {"depth 5 seldepth 7 score cp 40 nodes 1000 nps 500 time 2 pv 3c3d 2g2f",
          "depth 6 seldepth 9 multipv 1 score cp 55 nodes 3000 pv 8c8d", "depth 6 multipv 2 score cp -100 pv 1c1d",
          "depth 7 currmove 3c3d currmovenumber 1", "nodes 9000 nps 800 time 11"},
         "d7 sd-1 n9000 nps800 t11 mpv1 cp55 pv[8c8d]", "d6 sd9 n9000 nps800 t11 mpv1 cp55 pv[8c8d]"},
        {"a bound does not replace an exact score",
         {"depth 8 score cp 30 pv 7g7f", "depth 9 score cp 80 lowerbound pv 2g2f"},
         "d9 sd-1 n-1 nps-1 t-1 mpv1 cp80 bound pv[2g2f]", "d8 sd-1 n-1 nps-1 t-1 mpv1 cp30 pv[7g7f]"},
        {"a bound stands while no exact score has come, and gives way to one",
         {"depth 1 score cp 10 upperbound pv 7g7f", "depth 1 score cp 20 upperbound pv 2g2f"},
         "d1 sd-1 n-1 nps-1 t-1 mpv1 cp20 bound pv[2g2f]", "d1 sd-1 n-1 nps-1 t-1 mpv1 cp20 bound pv[2g2f]"},
        {"an exact score after a bound",
         {"depth 1 score cp 10 upperbound pv 7g7f", "depth 1 score cp 5 pv 5g5f"},
         "d1 sd-1 n-1 nps-1 t-1 mpv1 cp5 pv[5g5f]", "d1 sd-1 n-1 nps-1 t-1 mpv1 cp5 pv[5g5f]"},
        {"a score without a pv shows in the status only",
         {"depth 0 score mate 0"}, "d0 sd-1 n-1 nps-1 t-1 mpv1 mate0 pv[]", ""},
        {"only other candidates", {"depth 3 multipv 2 score cp 1 pv 7g7f"}, "d-1 sd-1 n-1 nps-1 t-1 mpv1 pv[]", ""},
        {"free text", {"string depth 3 score cp 1 pv 7g7f"}, "d-1 sd-1 n-1 nps-1 t-1 mpv1 pv[]", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchView view;
        resetSearchView(view);
        for (const std::string& line : c.lines) takeInfoLine(view, line);
        EXPECT_EQ(described(InfoLine{view.latest, 1}), c.latest);
        EXPECT_EQ(view.hasMoveView ? described(InfoLine{view.move, 1}) : "", c.move);
    }
}

TEST(SearchView, ANewSearchStartsEmpty) {
    SearchView view;
    takeInfoLine(view, "depth 5 score cp 40 pv 3c3d");
    ASSERT_TRUE(view.hasMoveView);
    resetSearchView(view);
    EXPECT_FALSE(view.hasMoveView);
    EXPECT_EQ(described(InfoLine{view.latest, 1}), "d-1 sd-1 n-1 nps-1 t-1 mpv1 pv[]");
}

}  // namespace
}  // namespace marvek
