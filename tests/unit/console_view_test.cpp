// The console view's edge: what it writes to its stream, with and without
// a console under it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "shogi/notation.h"
#include "view/console_view.h"
#include "view/thinking_text.h"

namespace marvek::view {
namespace {

// Flushes, then rewinds, so each call returns all that was written from the start, not only what
// is new.
std::string written(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
    return text;
}

// The first move 7g7f from the start position, 1200 ms, which the move line shows as 1.2s.
MoveReport firstMove() {
    MoveReport report;
    report.ply = 1;
    report.before = shogi::startPosition();
    report.move = shogi::parseUsiMove(report.before, "7g7f").move;
    report.elapsedMs = 1200;
    return report;
}

// A search at depth 3, shown as d3 in the status line.
ThinkingNow searching() {
    ThinkingNow now;
    now.position = shogi::startPosition();
    now.info.depth = 3;
    return now;
}

TEST(ConsoleView, OnAConsoleTheStatusLineIsRewrittenInPlaceAndClearedBeforeALine) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ConsoleView view;
    startConsoleView(view, file, true);
    EXPECT_TRUE(statusDue(view, 0));
    showStatusLine(view, searching(), 1000);
    // A status becomes due STATUS_REFRESH_MS after the last one shown; one millisecond earlier it
    // is not due.
    EXPECT_FALSE(statusDue(view, 1000 + STATUS_REFRESH_MS - 1));
    EXPECT_TRUE(statusDue(view, 1000 + STATUS_REFRESH_MS));
    showStatusLine(view, searching(), 1300);
    showMoveLine(view, firstMove());
    const std::string first = "thinking   1.0s  d3";
    const std::string second = "thinking   1.3s  d3";
    // A status line is erased by CR, spaces as wide as it, and CR; both status texts are equally
    // long, so one string serves. The move line erases the standing status before it is written.
    const std::string blanks = "\r" + std::string(first.size(), ' ') + "\r";
    EXPECT_EQ(written(file), first + blanks + second + blanks + "   1 ▲７六歩(77)  1.2s\n");
    // Nothing stands now: clearing writes nothing.
    clearStatusLine(view);
    EXPECT_EQ(written(file).size(), (first + blanks + second + blanks).size() + std::string("   1 ▲７六歩(77)  1.2s\n").size());
    std::fclose(file);
}

TEST(ConsoleView, RedirectedOnlyTheMoveLinesAreWritten) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ConsoleView view;
    startConsoleView(view, file, false);
    showStatusLine(view, searching(), 1000);
    clearStatusLine(view);
    showMoveLine(view, firstMove());
    EXPECT_EQ(written(file), "   1 ▲７六歩(77)  1.2s\n");
    // Off (SHOW_THINKING:0): nothing at all.
    startConsoleView(view, nullptr, true);
    showStatusLine(view, searching(), 2000);
    showMoveLine(view, firstMove());
    clearStatusLine(view);
    EXPECT_EQ(written(file), "   1 ▲７六歩(77)  1.2s\n");
    std::fclose(file);
}

}  // namespace
}  // namespace marvek::view
