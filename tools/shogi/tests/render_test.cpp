// Renderer: the layout a reader relies on, not every character.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "shogi/board.h"
#include "shogi/notation.h"
#include "shogi/render.h"

namespace marvek::shogi {
namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(Render, ShowsBoardHandsMoverAndLastMove) {
    Board board = startPosition();
    Move last;
    for (const char* usi : {"7g7f", "3c3d", "8h2b+"}) {
        const MoveParse parsed = parseUsiMove(board, usi);
        ASSERT_TRUE(parsed.ok()) << usi;
        ASSERT_TRUE(applyMove(board, parsed.move));
        last = parsed.move;
    }
    board.hand[static_cast<int>(Side::White)][static_cast<int>(Kind::FU)] = 2;

    const std::string text = renderBoard(board, &last);
    const std::vector<std::string> rows = lines(text);
    ASSERT_EQ(rows.size(), 13u) << text;

    EXPECT_EQ(rows[0], "White (-) hand: FUx2");
    EXPECT_EQ(rows[11], "Black (+) hand: KA");
    EXPECT_EQ(rows[12], "To move: White (-)");

    // Files 9..1 across the top, each above its column of pieces.
    const std::string& header = rows[1];
    for (int file = 9; file >= 1; --file) {
        const std::size_t column = header.find(static_cast<char>('0' + file));
        ASSERT_NE(column, std::string::npos) << file;
        if (file < 9) {
            EXPECT_GT(column, header.find(static_cast<char>('0' + file + 1)));
        }
    }
    const std::size_t file2 = header.find('2');
    const std::size_t file8 = header.find('8');
    const std::size_t file7 = header.find('7');

    // Rank 1 is White's back rank, labelled in both notations.
    EXPECT_NE(rows[2].find("-KY -KE -GI -KI -OU -KI -GI -KE -KY"), std::string::npos);
    EXPECT_EQ(rows[2].substr(rows[2].size() - 3), "1 a");
    EXPECT_EQ(rows[10].substr(rows[10].size() - 3), "9 i");

    // The horse on 22 is Black's, marked as the last destination.
    const std::string& rank2 = rows[3];
    EXPECT_EQ(rank2.substr(file2 - 2, 4), "*+UM") << rank2;
    EXPECT_EQ(rank2.substr(file8 - 1, 3), "-HI") << rank2;
    EXPECT_EQ(text.find('*'), text.rfind('*')) << "only one marker";

    // 77 emptied, 76 holds Black's pawn, 88 emptied by the bishop.
    EXPECT_EQ(rows[8].substr(file7 - 1, 3), " . ") << rows[8];
    EXPECT_EQ(rows[7].substr(file7 - 1, 3), "+FU") << rows[7];
    EXPECT_EQ(rows[9].substr(file8 - 1, 3), " . ") << rows[9];

    EXPECT_EQ(renderBoard(board, nullptr).find('*'), std::string::npos);
}

TEST(Render, TurnsTheBoardRoundForWhite) {
    Board board = startPosition();
    const MoveParse first = parseUsiMove(board, "7g7f");
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(applyMove(board, first.move));
    board.hand[static_cast<int>(Side::Black)][static_cast<int>(Kind::KI)] = 1;

    const std::string text = renderBoard(board, &first.move, Side::White);
    const std::vector<std::string> rows = lines(text);
    ASSERT_EQ(rows.size(), 13u) << text;

    // The opponent's hand on top, one's own at the bottom.
    EXPECT_EQ(rows[0], "Black (+) hand: KI");
    EXPECT_EQ(rows[11], "White (-) hand: -");
    EXPECT_EQ(rows[12], "To move: White (-)");

    // Files 1..9 from left to right.
    const std::string& header = rows[1];
    for (int file = 1; file < 9; ++file) {
        EXPECT_LT(header.find(static_cast<char>('0' + file)), header.find(static_cast<char>('0' + file + 1)))
            << header;
    }
    const std::size_t file2 = header.find('2');
    const std::size_t file7 = header.find('7');
    const std::size_t file8 = header.find('8');

    // Rank 9, Black's back rank, at the top; rank 1, White's, at the bottom.
    EXPECT_EQ(rows[2].substr(rows[2].size() - 3), "9 i");
    EXPECT_EQ(rows[10].substr(rows[10].size() - 3), "1 a");
    EXPECT_NE(rows[10].find("-KY -KE -GI -KI -OU -KI -GI -KE -KY"), std::string::npos) << rows[10];

    // Black's rook on 28 and bishop on 88 on rank 8; White's rook on 82 and
    // bishop on 22 on rank 2: each under its file's label.
    EXPECT_EQ(rows[3].substr(file2 - 1, 3), "+HI") << rows[3];
    EXPECT_EQ(rows[3].substr(file8 - 1, 3), "+KA") << rows[3];
    EXPECT_EQ(rows[9].substr(file2 - 1, 3), "-KA") << rows[9];
    EXPECT_EQ(rows[9].substr(file8 - 1, 3), "-HI") << rows[9];

    // The last move 77-76 marked on rank 6, 77 empty.
    EXPECT_EQ(rows[5].substr(file7 - 2, 4), "*+FU") << rows[5];
    EXPECT_EQ(rows[4].substr(file7 - 1, 3), " . ") << rows[4];
}

}  // namespace
}  // namespace marvek::shogi
