// A kept game's page as a person sees it in a real browser: headless
// Chromium loads the page of a real game (fairy-stockfish against a weaker
// fairy-stockfish, kept as a game sheet) through check_page.html, which
// writes down where the graph's points are drawn, the move list's rows as
// text and how often the page loaded. Without Chromium the tests skip,
// unless MARVEK_REQUIRE_BROWSER=1 (the test command sets it) makes that a
// failure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "page/game_sheet.h"
#include "records/page.h"
#include "shogi/japanese.h"
#include "support/temp_dir_fixture.h"
#include "support/whole_file.h"

namespace marvek::test {
namespace {

const std::filesystem::path FIXTURES = MARVEK_BROWSER_FIXTURES;

std::string chromium() {
    const char* chosen = std::getenv("MARVEK_CHROMIUM");
    return chosen != nullptr && *chosen != '\0' ? chosen : "/usr/bin/chromium";
}

struct Point {
    int ply = 0;
    double x = 0;
    double y = 0;
};

// What check_page.html wrote down.
struct Seen {
    int loads = 0;
    std::string title;
    std::string result;
    double top = 0;     // the +3000 line
    double bottom = 0;  // the -3000 line
    std::vector<Point> points;
    std::vector<std::string> rows;  // cells joined by |
    std::string errors;
};

std::string unescapeHtml(std::string text) {
    const struct {
        const char* entity;
        const char* text;
    } ENTITIES[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& e : ENTITIES) {
        for (std::size_t at = text.find(e.entity); at != std::string::npos; at = text.find(e.entity, at + 1)) {
            text.replace(at, std::strlen(e.entity), e.text);
        }
    }
    return text;
}

Seen readSeen(const std::string& dom) {
    Seen seen;
    const std::string open = "<pre id=\"seen\">";
    const std::size_t start = dom.find(open);
    const std::size_t end = dom.find("</pre>", start);
    if (start == std::string::npos || end == std::string::npos) {
        seen.errors = "no #seen in the DOM: " + dom.substr(0, 400);
        return seen;
    }
    std::istringstream lines(unescapeHtml(dom.substr(start + open.size(), end - start - open.size())));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t blank = line.find(' ');
        const std::string key = line.substr(0, blank);
        const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
        std::istringstream words(rest);
        if (key == "loads") words >> seen.loads;
        else if (key == "title") seen.title = rest;
        else if (key == "result") seen.result = rest;
        else if (key == "edges") words >> seen.top >> seen.bottom;
        else if (key == "point") {
            Point point;
            words >> point.ply >> point.x >> point.y;
            seen.points.push_back(point);
        } else if (key == "row") seen.rows.push_back(rest);
        else if (key != "graph") seen.errors += line + "\n";
    }
    return seen;
}

class PageInBrowser : public TempDirTest {
protected:
    std::unique_ptr<KeptGame> game = std::make_unique<KeptGame>();
    std::string sheet;

    void SetUp() override {
        TempDirTest::SetUp();
        if (!std::filesystem::exists(chromium())) {
            const char* required = std::getenv("MARVEK_REQUIRE_BROWSER");
            if (required != nullptr && std::strcmp(required, "1") == 0) {
                FAIL() << "no Chromium at " << chromium() << ": install the Debian package chromium "
                       << "(scripts/test.sh does) or name the browser in MARVEK_CHROMIUM";
            }
            GTEST_SKIP() << "no Chromium at " << chromium() << ": apt-get install chromium to run this test";
        }
        sheet = readFile(FIXTURES / "fairy_stockfish_game.sheet");
        const page::SheetResult read = page::readGameSheet(sheet, *game);
        ASSERT_TRUE(read.ok) << read.error;
        writeFile(dir / "check_page.html", readFile(FIXTURES / "check_page.html"));
    }

    // Writes the game's page and shows it for some seconds of the browser's
    // own clock: long enough for a page that reloads to do so a few times.
    // Each browser has a profile of its own in the test's folder, so that
    // tests run at once do not meet in one.
    Seen show() {
        static char buffer[1 << 20];
        MemoryText memory{buffer, sizeof buffer};
        TextSink sink = memorySink(memory);
        writeGamePage(*game, sink);
        EXPECT_FALSE(sink.failed);
        writeFile(dir / "game.html", std::string_view(memory.text, memory.used));
        const std::string command = "timeout 120 '" + chromium() +
                                    "' --headless --no-sandbox --disable-gpu --allow-file-access-from-files"
                                    " --user-data-dir='" + (dir / "profile").string() +
                                    "' --virtual-time-budget=10000 --dump-dom 'file://" +
                                    (dir / "check_page.html").string() + "?page=game.html' >dom.html 2>chromium.log";
        const int status = std::system(command.c_str());
        EXPECT_EQ(status, 0) << command << "\n" << readFile(dir / "chromium.log");
        return readSeen(readFile(dir / "dom.html"));
    }
};

// The engine's score of each of its moves from Black's view, read from the
// sheet's info lines apart from the page's own code: a mate at the edge.
struct Expected {
    int ply;
    double score;  // clipped to ±3000
    bool mate;
};

std::vector<Expected> scoredEngineMoves(const std::string& sheet) {
    std::vector<Expected> out;
    std::istringstream lines(sheet);
    int ply = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("move ", 0) != 0) continue;
        ++ply;
        const std::size_t score = line.find(" score ");
        if (line.find(" engine info ") == std::string::npos || score == std::string::npos) continue;
        std::istringstream words(line.substr(score + 7));
        std::string kind;
        long long value = 0;
        words >> kind >> value;
        const double sign = ply % 2 == 1 ? 1 : -1;  // White's view turned
        const double clipped = kind == "mate" ? (value > 0 ? 3000 : -3000) : std::fmax(-3000, std::fmin(3000, value));
        out.push_back({ply, sign * clipped, kind == "mate"});
    }
    return out;
}

TEST_F(PageInBrowser, TheGraphHasAPointForEachScoredEngineMoveWhereItsScoreSays) {
    const std::vector<Expected> expected = scoredEngineMoves(sheet);
    ASSERT_GT(expected.size(), 20u) << "the fixture is a whole game";
    const Seen seen = show();
    ASSERT_EQ(seen.errors, "");
    ASSERT_EQ(seen.points.size(), expected.size());
    ASSERT_LT(seen.top + 100, seen.bottom) << "the graph is drawn with its height";
    const double middle = (seen.top + seen.bottom) / 2;
    const double pixelsPerCentipawn = (seen.bottom - seen.top) / 6000;
    int mates = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Point& point = seen.points[i];
        EXPECT_EQ(point.ply, expected[i].ply);
        if (i > 0) {
            EXPECT_GT(point.x, seen.points[i - 1].x) << "ply " << point.ply;
        }
        EXPECT_NEAR(point.y, middle - expected[i].score * pixelsPerCentipawn, 1.0) << "ply " << point.ply;
        if (expected[i].mate) {
            ++mates;
            EXPECT_NEAR(point.y, seen.bottom, 1.0) << "White mates: the bottom edge, ply " << point.ply;
        }
    }
    EXPECT_GT(mates, 0) << "the fixture's engine sees its mate coming";
}

TEST_F(PageInBrowser, TheMoveListShowsEveryMoveOfTheGameAndHowItEnded) {
    const Seen seen = show();
    ASSERT_EQ(seen.errors, "");
    EXPECT_EQ(seen.title, "人間 vs Fairy-Stockfish 11.1 LB 64");
    ASSERT_EQ(seen.rows.size(), static_cast<std::size_t>(game->plyCount) + 1);
    shogi::Square previousTo{0, 0};
    for (int i = 0; i < game->plyCount; ++i) {
        const KeptMove& kept = game->moves[i];
        const std::string move = std::string(shogi::sideMark(kept.move.side)) +
                                 shogi::japaneseMove(kept.move, previousTo).text;
        const std::string& row = seen.rows[static_cast<std::size_t>(i)];
        EXPECT_EQ(row.substr(0, row.find('|', row.find('|') + 1)), std::to_string(i + 1) + "|" + move);
        previousTo = kept.move.to;
    }
    EXPECT_EQ(seen.rows[0], "1|▲７六歩(77)|0:00 / 00:00:00|||");
    EXPECT_EQ(seen.rows[1], "2|△３四歩(33)|0:01 / 00:00:01|+44|12/18|△３四歩(33)")
        << "White's engine at -44: Black's view +44";
    EXPECT_EQ(seen.rows.back(), std::to_string(game->plyCount + 1) + "|詰み||||");
    EXPECT_EQ(seen.result, "まで" + std::to_string(game->plyCount) + "手で後手の勝ち");
}

TEST_F(PageInBrowser, APageReloadsItselfWhileTheGameGoesOnAndNotAfter) {
    const Seen ended = show();
    EXPECT_EQ(ended.loads, 1);
    game->ending = GameEnding::None;
    game->endTime[0] = '\0';
    const Seen playing = show();
    EXPECT_GE(playing.loads, 2) << "the page of a game being played reloads every few seconds";
    EXPECT_EQ(playing.result, "対局中");
    EXPECT_EQ(playing.points.size(), ended.points.size());
}

}  // namespace
}  // namespace marvek::test
