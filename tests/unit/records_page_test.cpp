// The page of a kept game, written into memory: the graph's points, where
// they are drawn, the names escaped, the reload while the game goes on and
// the move list as a player reads it.
#include "records/page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "shogi/notation.h"

namespace marvek {
namespace {

// A kept game built move by move from USI text on a replayed board.
struct GameBuilder {
    std::unique_ptr<KeptGame> game = std::make_unique<KeptGame>();
    shogi::Board board = shogi::startPosition();

    GameBuilder() {
        std::strcpy(game->blackName, "Fairy-Stockfish");
        std::strcpy(game->whiteName, "人間");
        std::strcpy(game->startTime, "2026/12/13 10:00:00");
    }

    KeptMove& move(const char* usi, bool byEngine, std::int64_t seconds = 1) {
        const shogi::MoveParse parsed = shogi::parseUsiMove(board, usi);
        EXPECT_TRUE(parsed.ok()) << usi << ": " << parsed.reason;
        shogi::applyMove(board, parsed.move);
        KeptMove& kept = game->moves[game->plyCount++];
        kept.move = parsed.move;
        kept.seconds = seconds;
        kept.byEngine = byEngine;
        return kept;
    }

    // An engine move with its score (the mover's view) and its line.
    KeptMove& engineMove(const char* usi, ScoreKind kind, std::int64_t value, const char* pv = "") {
        KeptMove& kept = move(usi, true);
        kept.hasInfo = true;
        kept.info.score.kind = kind;
        kept.info.score.value = value;
        kept.info.depth = 12;
        kept.info.seldepth = 18;
        std::strncpy(kept.info.pv, pv, sizeof kept.info.pv - 1);
        return kept;
    }
};

std::string page(const KeptGame& game) {
    static char buffer[4 << 20];
    MemoryText memory{buffer, sizeof buffer};
    TextSink sink = memorySink(memory);
    writeGamePage(game, sink);
    EXPECT_FALSE(sink.failed);
    return std::string(memory.text, memory.used);
}

std::vector<std::string> all(const std::string& text, const std::string& pattern) {
    std::vector<std::string> found;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
        found.push_back((*it)[1].str());
    }
    return found;
}

std::vector<std::string> pointPlies(const std::string& html) { return all(html, "<circle[^>]*data-ply=\"(\\d+)\""); }
std::vector<std::string> pointYs(const std::string& html) { return all(html, "<circle[^>]*cy=\"([-0-9.]+)\""); }

TEST(GamePage, DrawsOnePointForEachEngineMoveWithAScore) {
    GameBuilder b;
    b.engineMove("7g7f", ScoreKind::Centipawns, 40);
    b.move("3c3d", false);
    b.move("2g2f", true);  // a book move: the engine said nothing
    b.move("8c8d", false);
    b.engineMove("2f2e", ScoreKind::None, 0);  // it spoke, but gave no score
    b.move("8d8e", false);
    b.engineMove("6i7h", ScoreKind::Centipawns, -15);
    const std::string html = page(*b.game);
    EXPECT_EQ(pointPlies(html), (std::vector<std::string>{"1", "7"}));
    // Each point names its move and score, and links to the move's row.
    EXPECT_NE(html.find("<a href=\"#m7\"><circle"), std::string::npos);
    EXPECT_NE(html.find("<title>7手目 ▲７八金(69) 評価値 -15</title>"), std::string::npos);
    EXPECT_NE(html.find("<tr id=\"m7\""), std::string::npos);
}

TEST(GamePage, ClipsScoresAndDrawsMatesAtTheEdgeOfTheirWinner) {
    // Black is the engine on odd plies, White on even ones: every score is
    // the mover's, the graph Black's.
    GameBuilder b;
    b.engineMove("7g7f", ScoreKind::Centipawns, 3000);    // 1: the top edge
    b.engineMove("3c3d", ScoreKind::Centipawns, 3000);    // 2: Black -3000, the bottom edge
    b.engineMove("2g2f", ScoreKind::Centipawns, 99999);   // 3: clipped to the top
    b.engineMove("8c8d", ScoreKind::Centipawns, 99999);   // 4: clipped to the bottom
    b.engineMove("2f2e", ScoreKind::Mate, 7);             // 5: Black mates: top
    b.engineMove("8d8e", ScoreKind::Mate, 5);             // 6: White mates: bottom
    b.engineMove("6i7h", ScoreKind::Mate, -4);            // 7: Black is mated: bottom
    b.engineMove("4a3b", ScoreKind::Centipawns, 0);       // 8: the middle
    b.game->moves[5].info.score.mateLengthKnown = false;  // "mate -": length unknown
    const std::string html = page(*b.game);
    const std::vector<std::string> y = pointYs(html);
    ASSERT_EQ(y.size(), 8u);
    const std::string top = y[0], bottom = y[1];
    EXPECT_NE(top, bottom);
    EXPECT_EQ((std::vector<std::string>{y[2], y[3], y[4], y[5], y[6]}),
              (std::vector<std::string>{top, bottom, top, bottom, bottom}));
    const double middle = std::stod(y[7]);
    EXPECT_DOUBLE_EQ(middle, (std::stod(top) + std::stod(bottom)) / 2);
    // The zero line runs through the middle.
    EXPECT_EQ(all(html, "<line class=\"zero\"[^>]*y1=\"([-0-9.]+)\""), std::vector<std::string>{y[7]});
    // Mates stand out, and their text says who wins.
    EXPECT_EQ(all(html, "<circle class=\"point mate\" data-ply=\"(\\d+)\""),
              (std::vector<std::string>{"5", "6", "7"}));
    for (const char* text : {"評価値 +3000<", "評価値 -3000<", "評価値 +99999<", "評価値 -99999<",
                             "評価値 詰み 先手勝ち:7手<", "評価値 詰み 後手勝ち<", "評価値 詰み 後手勝ち:4手<", "評価値 0<"}) {
        EXPECT_NE(html.find(text), std::string::npos) << text;
    }
}

TEST(GamePage, EscapesThePlayersNames) {
    GameBuilder b;
    std::strcpy(b.game->blackName, "<script>alert(1)</script> & \"Bo\" 'n'");
    std::strcpy(b.game->whiteName, "a\x01<b>");
    const std::string html = page(*b.game);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_EQ(html.find('\x01'), std::string::npos);
    const std::string escaped = "&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;Bo&quot; &#39;n&#39;";
    EXPECT_NE(html.find("<title>" + escaped + " vs a&lt;b&gt;</title>"), std::string::npos);
    EXPECT_NE(html.find("▲" + escaped + "</td>"), std::string::npos);
    EXPECT_NE(html.find("△a&lt;b&gt;</td>"), std::string::npos);
}

TEST(GamePage, ReloadsOnlyWhileTheGameGoesOnAndSaysHowItEnded) {
    const struct {
        GameEnding ending;
        shogi::Side loser;
        const char* result;
        const char* lastRow;  // the end in the move list
    } cases[] = {
        {GameEnding::None, shogi::Side::Black, "対局中", nullptr},
        {GameEnding::Resigned, shogi::Side::Black, "まで4手で後手の勝ち", "投了"},
        {GameEnding::Mated, shogi::Side::White, "まで4手で先手の勝ち", "詰み"},
        {GameEnding::Declared, shogi::Side::White, "まで4手で先手の入玉勝ち", "入玉勝ち"},
        {GameEnding::Abandoned, shogi::Side::Black, "まで4手で中断", "中断"},
        {GameEnding::Repetition, shogi::Side::Black, "まで4手で千日手", "千日手"},
        {GameEnding::IllegalMove, shogi::Side::White, "まで4手で後手の反則負け", "反則負け"},
    };
    for (const auto& c : cases) {
        GameBuilder b;
        for (const char* usi : {"7g7f", "3c3d", "2g2f", "8c8d"}) b.move(usi, false);
        b.game->ending = c.ending;
        b.game->loser = c.loser;
        const std::string html = page(*b.game);
        const bool playing = c.ending == GameEnding::None;
        EXPECT_EQ(html.find("http-equiv=\"refresh\"") != std::string::npos, playing) << c.result;
        EXPECT_NE(html.find(std::string("<td class=\"result\">") + c.result + "</td>"), std::string::npos) << c.result;
        const std::vector<std::string> end = all(html, "<tr class=\"end\"><td class=\"number\">5</td><td class=\"move\">([^<]*)<");
        EXPECT_EQ(end, c.lastRow ? std::vector<std::string>{c.lastRow} : std::vector<std::string>{}) << c.result;
    }
}

TEST(GamePage, ListsEachMoveWithItsTimeScoreDepthAndLine) {
    GameBuilder b;
    b.game->timeKnown = true;
    b.game->mainSeconds = 600;
    b.game->byoyomiSeconds = 30;
    b.move("7g7f", false, 3);
    b.engineMove("3c3d", ScoreKind::Centipawns, 120, "3c3d 8h2b+ 3a2b").seconds = 75;
    b.move("8h2b+", false, 62);
    b.move("3a2b", true, 0);  // the engine's book: no view
    const std::string html = page(*b.game);
    EXPECT_NE(html.find("<td class=\"time-control\">10分　秒読み30秒</td>"), std::string::npos);
    const std::vector<std::string> rows = all(html, "<tr id=\"m\\d+\"[^>]*>(.*)</tr>");
    ASSERT_EQ(rows.size(), 4u);
    const std::string cells = "<td class=\"number\">%</td><td class=\"move\">%</td><td class=\"time\">%</td>"
                              "<td class=\"score\">%</td><td class=\"depth\">%</td><td class=\"line\">%</td>";
    const auto row = [&](std::vector<std::string> values) {
        std::string out;
        std::size_t next = 0;
        for (char c : cells) {
            if (c == '%') out += values[next++];
            else out += c;
        }
        return out;
    };
    EXPECT_EQ(rows[0], row({"1", "▲７六歩(77)", "0:03 / 00:00:03", "", "", ""}));
    // White's engine thinks it is 120 ahead: from Black's view -120.
    EXPECT_EQ(rows[1], row({"2", "△３四歩(33)", "1:15 / 00:01:15", "-120", "12/18",
                            "<span>△３四歩(33)</span><wbr><span>▲２二角成(88)</span><wbr><span>△同　銀(31)</span>"}));
    EXPECT_EQ(rows[2], row({"3", "▲２二角成(88)", "1:02 / 00:01:05", "", "", ""}));
    EXPECT_EQ(rows[3], row({"4", "△同　銀(31)", "0:00 / 00:01:15", "", "", ""}));
}

TEST(GamePage, AWholeGameOfLongLinesIsWrittenWhole) {
    // The longest game kept, every move the engine's with a line as long as
    // the engine may give: bounded buffers, nothing cut.
    GameBuilder b;
    const char* cycle[] = {"5i4h", "5a4b", "4h5i", "4b5a"};
    for (int i = 0; i < KEPT_MAX_PLIES; ++i) {
        KeptMove& kept = b.engineMove(cycle[i % 4], ScoreKind::Centipawns, i * 10 - 5000);
        std::string pv;
        for (int k = 0; pv.size() + 5 < PV_TEXT_SIZE; ++k) pv += std::string(cycle[(i + k) % 4]) + " ";
        std::strncpy(kept.info.pv, pv.c_str(), sizeof kept.info.pv - 1);
    }
    b.game->ending = GameEnding::Repetition;
    const std::string html = page(*b.game);
    EXPECT_EQ(pointPlies(html).size(), static_cast<std::size_t>(KEPT_MAX_PLIES));
    EXPECT_EQ(html.substr(html.size() - 8), "</html>\n");
    EXPECT_NE(html.find("<td class=\"line\"><span>▲４八玉(59)</span><wbr><span>△４二玉(51)</span><wbr><span>▲５九玉(48)</span>"),
              std::string::npos);
}

TEST(GamePage, StaysWithinAKeptGameThatIsNotWhole) {
    // Names that fill their fields with no NUL, a count past the moves
    // kept, moves that do not fit the board: the page reads no further than
    // the fields and shows what it can.
    GameBuilder b;
    b.engineMove("7g7f", ScoreKind::Centipawns, 10, "7g7f 3c3d");
    std::memset(b.game->blackName, 'a', sizeof b.game->blackName);
    std::memset(b.game->startTime, '9', sizeof b.game->startTime);
    b.game->moves[1] = b.game->moves[0];  // 7g7f again: Black's pawn is gone from 77
    b.game->moves[1].info.pv[0] = 'x';
    b.game->plyCount = KEPT_MAX_PLIES + 5;
    const std::string html = page(*b.game);
    EXPECT_NE(html.find("<title>" + std::string(KEPT_NAME_SIZE, 'a') + " vs 人間</title>"), std::string::npos);
    EXPECT_NE(html.find("<td>" + std::string(KEPT_TIME_SIZE, '9') + "</td>"), std::string::npos);
    EXPECT_EQ(all(html, "<tr id=\"m(\\d+)\"").size(), static_cast<std::size_t>(KEPT_MAX_PLIES));
    EXPECT_EQ(html.substr(html.size() - 8), "</html>\n");
}

}  // namespace
}  // namespace marvek
