// The kept games: game.csa read back, the KIF and CSA written of it, the
// file names, and the keeper's files in a folder.
#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exchange/game_record.h"
#include "records/csa_writer.h"
#include "records/keeper.h"
#include "records/kif_writer.h"
#include "records/record_name.h"
#include "records/record_reader.h"
#include "support/temp_dir_fixture.h"
#include "support/whole_file.h"

namespace marvek::test {
namespace {

namespace fs = std::filesystem;

// game.csa as the old engine writes it (and the bridge for a USI engine).
constexpr std::string_view HEADER = "'Engine 1.0\n$START_TIME:2026/12/13 10:00:00\nPI\n+\n";

// Builds the time line that follows a move; the number after T is that move's seconds, so the
// fourth move, followed by timeLine(65), is read back with seconds == 65.
std::string timeLine(int seconds) { return "T" + std::to_string(seconds) + "      ,'000:00 \n"; }

// Four moves: a pawn each, Black's bishop takes without promoting, White's
// silver takes back on the same square.
std::string fourMoves() {
    return std::string(HEADER) + "+7776FU\n" + timeLine(3) + "-3334FU\n" + timeLine(5) + "+8822KA\n" + timeLine(2) +
           "-3122GI\n" + timeLine(65);
}

std::string written(const KeptGame& game, void (*writer)(const KeptGame&, TextSink&)) {
    // One static buffer serves every call; the text is copied out before returning, so each result
    // stays valid after the next call overwrites the buffer. A failed sink fails the test.
    static char buffer[65536];
    MemoryText memory{buffer, sizeof buffer};
    TextSink sink = memorySink(memory);
    writer(game, sink);
    EXPECT_FALSE(sink.failed);
    return std::string(buffer, memory.used);
}

// Builds an engine view. The cases pass -1 for a depth or node count the engine did not give, and
// the writers then leave that line out, as move 4 of the KIF shows.
SearchInfo info(ScoreKind kind, std::int64_t value, int depth, std::int64_t nodes, const char* pv) {
    SearchInfo view;
    view.score.kind = kind;
    view.score.value = value;
    view.depth = depth;
    view.nodes = nodes;
    std::snprintf(view.pv, sizeof view.pv, "%s", pv);
    return view;
}

// The four moves with the GUI as Black, the engine's views of its two.
std::unique_ptr<KeptGame> keptFourMoves(std::string_view record) {
    auto game = std::make_unique<KeptGame>();
    RecordHeader header;
    RecordReading reading = readGameRecord(record, *game, header);
    // A bad line would leave a shorter game than the writer tests expect, so it is reported along
    // with the reader's reason.
    EXPECT_EQ(reading.badLine, 0) << reading.reason;
    std::snprintf(game->startTime, sizeof game->startTime, "%s", header.startTime);
    std::snprintf(game->endTime, sizeof game->endTime, "2026/12/13 10:01:15");
    std::snprintf(game->blackName, sizeof game->blackName, "人間");
    // The engine's name comes from the record's header and the GUI player is Black. With 600 and
    // 30 seconds, the KIF says 各10分+秒読み30秒 and the CSA says 00:10+30.
    std::snprintf(game->whiteName, sizeof game->whiteName, "%s", header.engineName);
    game->timeKnown = true;
    game->mainSeconds = 600;
    game->byoyomiSeconds = 30;
    // Indexes 1 and 3 are plies 2 and 4, both White's, so the engine plays White and only its two
    // moves can carry a view.
    for (int ply = 0; ply < game->plyCount; ++ply) game->moves[ply].byEngine = ply % 2 == 1;
    // Views are given from the mover's side, so the writers turn ply 2's -50 into 評価値=50 for
    // Black. The -1 depth and nodes on ply 4 leave only the mate and the line.
    game->moves[1].hasInfo = true;
    game->moves[1].info = info(ScoreKind::Centipawns, -50, 10, 1234, "3c3d 2g2f");  // White's view
    game->moves[3].hasInfo = true;
    game->moves[3].info = info(ScoreKind::Mate, 3, -1, -1, "3a2b");  // White mates in 3
    return game;
}

// Each case feeds one whole record text to a fresh game and checks the plies, the ending, the
// loser when there is an ending, and the line where the reading stopped.
TEST(RecordReader, MovesTimesEndAndHeader) {
    struct Case {
        const char* name;
        std::string record;
        int plies;
        GameEnding ending;
        shogi::Side loser;
        int badLine;
    };
    const std::string four = fourMoves();
    const std::vector<Case> cases = {
        {"no end yet", four, 4, GameEnding::None, shogi::Side::Black, 0},
        {"resigned: the side to move", four + "%TORYO\n" + timeLine(1), 4, GameEnding::Resigned, shogi::Side::Black, 0},
        {"mated by Black's move", four + "+6978KI\n" + timeLine(1) + "%TSUMI\n", 5, GameEnding::Mated,
         shogi::Side::White, 0},
        {"declared by the side to move", four + "%KACHI\n", 4, GameEnding::Declared, shogi::Side::White, 0},
        {"repetition", four + "%SENNICHITE\n", 4, GameEnding::Repetition, shogi::Side::Black, 0},
        {"CR LF line ends", "'E\r\n+7776FU\r\nT3\r\n%TORYO\r\n", 1, GameEnding::Resigned, shogi::Side::White, 0},
        {"a last line still being written waits", four + "%TOR", 4, GameEnding::None, shogi::Side::Black, 0},
        {"a whole marker without its line feed counts", four + "%TORYO", 4, GameEnding::Resigned, shogi::Side::Black,
         0},
        {"a move that does not fit stops the reading", std::string(HEADER) + "+7776FU\nT1\n+3334FU\nT1\n-3334FU\n", 1,
         GameEnding::None, shogi::Side::Black, 7},
        {"an end this game has no word for", four + "%TIME_UP\n", 4, GameEnding::None, shogi::Side::Black, 13},
        {"empty", "", 0, GameEnding::None, shogi::Side::Black, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = std::make_unique<KeptGame>();
        RecordHeader header;
        RecordReading reading = readGameRecord(c.record, *game, header);
        EXPECT_EQ(game->plyCount, c.plies);
        EXPECT_EQ(game->ending, c.ending);
        // The loser is only compared when there is an ending, since a game still going on has
        // none.
        if (c.ending != GameEnding::None) {
            EXPECT_EQ(game->loser, c.loser);
        }
        EXPECT_EQ(reading.badLine, c.badLine);
        EXPECT_EQ(reading.badLine == 0, reading.reason[0] == '\0') << reading.reason;
    }
    auto game = std::make_unique<KeptGame>();
    RecordHeader header;
    readGameRecord(four, *game, header);
    EXPECT_STREQ(header.engineName, "Engine 1.0");
    EXPECT_STREQ(header.startTime, "2026/12/13 10:00:00");
    EXPECT_EQ(game->moves[3].seconds, 65);
    EXPECT_EQ(game->moves[3].move.piece, shogi::Kind::GI);
    // A name that is not UTF-8 (an engine's Shift_JIS) is no name.
    readGameRecord("'\x83\x7b\x83\x69\n+7776FU\nT1\n", *game, header);
    // The header still held the earlier read's name, so the empty string shows that the reader
    // replaces the name rather than keeping the old one.
    EXPECT_STREQ(header.engineName, "");
}

// Each time reads minute:second for the move, then that side's running total. Black's 3 and 2 make
// 00:00:05 on move 3, and White's 5 and 65 make 00:01:10 on move 4. The resignation, with Black to
// move, is charged 0:00 against Black's 5, although its record line says T1.
TEST(RecordWriters, KifWithTimesRunningTotalsTheEngineViewAndTheEnd) {
    auto game = keptFourMoves(fourMoves() + "%TORYO\n" + timeLine(1));
    EXPECT_EQ(written(*game, writeKif),
              "#KIF version=2.0 encoding=UTF-8\n"
              "開始日時：2026/12/13 10:00:00\n"
              "終了日時：2026/12/13 10:01:15\n"
              "手合割：平手\n"
              "先手：人間\n"
              "後手：Engine 1.0\n"
              "持ち時間：各10分+秒読み30秒\n"
              "手数----指手---------消費時間--\n"
              "   1 ７六歩(77)   ( 0:03/00:00:03)\n"
              "   2 ３四歩(33)   ( 0:05/00:00:05)\n"
              "**評価値=50\n"
              "**読み筋=△３四歩(33)▲２六歩(27)\n"
              "**深さ=10\n"
              "**ノード数=1234\n"
              "   3 ２二角(88)   ( 0:02/00:00:05)\n"
              "   4 同　銀(31)   ( 1:05/00:01:10)\n"
              "**詰み=後手勝ち:3手\n"
              "**読み筋=△同　銀(31)\n"
              "   5 投了         ( 0:00/00:00:05)\n"
              "まで4手で後手の勝ち\n");
}

// The CSA keeps the record's moves and T lines and writes each view as comment lines after that
// move's time. It ends with %TORYO, without the time line that followed it in the record.
TEST(RecordWriters, CsaWithTimesTheEngineViewAndTheEnd) {
    auto game = keptFourMoves(fourMoves() + "%TORYO\n" + timeLine(1));
    EXPECT_EQ(written(*game, writeCsa),
              "V2.2\n"
              "N+人間\n"
              "N-Engine 1.0\n"
              "$START_TIME:2026/12/13 10:00:00\n"
              "$END_TIME:2026/12/13 10:01:15\n"
              "$TIME_LIMIT:00:10+30\n"
              "PI\n+\n"
              "+7776FU\nT3\n"
              "-3334FU\nT5\n"
              "'**評価値=50\n"
              "'**読み筋=△３四歩(33)▲２六歩(27)\n"
              "'**深さ=10\n"
              "'**ノード数=1234\n"
              "+8822KA\nT2\n"
              "-3122GI\nT65\n"
              "'**詰み=後手勝ち:3手\n"
              "'**読み筋=△同　銀(31)\n"
              "%TORYO\n");
}

// Each ending in both formats; a game still going on has no end and no
// end time.
TEST(RecordWriters, EveryEnding) {
    struct Case {
        GameEnding ending;
        shogi::Side loser;
        const char* kifEnd;  // the end line's word and the summary
        const char* csaEnd;
    };
    const Case cases[] = {
        {GameEnding::Mated, shogi::Side::White, "   5 詰み         ( 0:00/00:00:05)\nまで4手で先手の勝ち\n", "%TSUMI\n"},
        {GameEnding::Declared, shogi::Side::White, "   5 入玉勝ち     ( 0:00/00:00:05)\nまで4手で先手の入玉勝ち\n",
         "%KACHI\n"},
        {GameEnding::Abandoned, shogi::Side::Black, "   5 中断         ( 0:00/00:00:05)\nまで4手で中断\n", "%CHUDAN\n"},
        {GameEnding::Repetition, shogi::Side::Black, "   5 千日手       ( 0:00/00:00:05)\nまで4手で千日手\n",
         "%SENNICHITE\n"},
        {GameEnding::IllegalMove, shogi::Side::Black, "   5 反則負け     ( 0:00/00:00:05)\nまで4手で先手の反則負け\n",
         "%ILLEGAL_MOVE\n"},
        {GameEnding::None, shogi::Side::Black, "   4 同　銀(31)   ( 1:05/00:01:10)\n**詰み=後手勝ち:3手\n**読み筋=△同　銀(31)\n",
         "'**読み筋=△同　銀(31)\n"},
    };
    // Every ending is set on the same four-move game, so each end line is number 5, with Black,
    // the side to move, at 00:00:05. The loser field, not the side to move, decides who wins in
    // the summary.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kifEnd);
        auto game = keptFourMoves(fourMoves());
        game->ending = c.ending;
        game->loser = c.loser;
        // A game with no ending also has no end time, so the checks below tie the end-time lines
        // to the ending.
        if (c.ending == GameEnding::None) game->endTime[0] = '\0';
        std::string kif = written(*game, writeKif);
        std::string csa = written(*game, writeCsa);
        EXPECT_TRUE(kif.ends_with(c.kifEnd)) << kif;
        EXPECT_TRUE(csa.ends_with(c.csaEnd)) << csa;
        EXPECT_EQ(kif.find("終了日時") != std::string::npos, c.ending != GameEnding::None);
        EXPECT_EQ(csa.find("$END_TIME") != std::string::npos, c.ending != GameEnding::None);
    }
}

// Scores from Black's view whoever moved; a mate named by its winner; what
// the engine did not say is left out; a move without a view has no lines.
TEST(RecordWriters, EngineViewLines) {
    struct Case {
        const char* name;
        int ply;  // 1: Black's move, 2: White's
        SearchInfo view;
        bool lengthKnown;
        std::string lines;
    };
    const std::vector<Case> cases = {
        {"Black ahead by Black's count", 1, info(ScoreKind::Centipawns, 120, -1, -1, ""), true, "**評価値=120\n"},
        {"White behind: Black ahead", 2, info(ScoreKind::Centipawns, -80, -1, -1, ""), true, "**評価値=80\n"},
        {"White ahead", 2, info(ScoreKind::Centipawns, 300, 7, -1, ""), true, "**評価値=-300\n**深さ=7\n"},
        {"the lowest number turns without overflow", 2,
         info(ScoreKind::Centipawns, std::numeric_limits<std::int64_t>::min(), -1, -1, ""), true,
         "**評価値=9223372036854775807\n"},
        {"Black mates", 1, info(ScoreKind::Mate, 7, -1, -1, ""), true, "**詰み=先手勝ち:7手\n"},
        {"White is mated", 2, info(ScoreKind::Mate, -4, -1, -1, ""), true, "**詰み=先手勝ち:4手\n"},
        {"mate of unknown length", 2, info(ScoreKind::Mate, 1, -1, -1, ""), false, "**詰み=後手勝ち\n"},
        {"no score, a line that stops where it cannot be played", 1, info(ScoreKind::None, 0, -1, 99, "7g7f 7g7f"),
         true, "**読み筋=▲７六歩(77)\n**ノード数=99\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = keptFourMoves(fourMoves());
        game->plyCount = c.ply - 1;
        if (c.ply == 2) {
            game->moves[0].byEngine = false;
            game->moves[0].seconds = 0;
        }
        // The move under test: ply 1 "7g7f" or ply 2 "3c3d", played by the engine.
        std::string record = c.ply == 1 ? "+7776FU\nT0\n" : "+7776FU\nT0\n-3334FU\nT0\n";
        RecordHeader header;
        readGameRecord(record, *game, header);
        KeptMove& move = game->moves[c.ply - 1];
        move.byEngine = true;
        move.hasInfo = true;
        move.info = c.view;
        move.info.score.mateLengthKnown = c.lengthKnown;
        std::string kif = written(*game, writeKif);
        // The first (77) or (33) in the KIF is on the tested move's own line. After skipping that
        // line, what is left must be exactly the view lines, with no end line, since the game has
        // no ending.
        std::string after = kif.substr(kif.find(c.ply == 1 ? "(77)" : "(33)"));
        after = after.substr(after.find('\n') + 1);
        EXPECT_EQ(after, c.lines) << kif;
        // With the view removed, no ** line may appear anywhere in the KIF.
        move.hasInfo = false;
        std::string plain = written(*game, writeKif);
        EXPECT_EQ(plain.find("**"), std::string::npos) << plain;
    }
}

TEST(RecordNames, SafeOnWindowsAndCutAtAWholeCharacter) {
    struct Case {
        const char* name;
        const char* start;
        std::string black;
        std::string white;
        std::string expected;
    };
    const std::string longName(60, 'x');
    const std::string kanji = "将棋将棋将棋将棋将棋将棋将棋将棋将棋将棋将棋将棋将棋";  // 39 bytes... and more
    // The start time becomes 20261213-100000, each character Windows refuses becomes _, and
    // trailing dots and blanks are dropped; with no time, the name begins with game. The 60 x are
    // cut to 37 bytes. The kanji name stops at 36 bytes, twelve whole three-byte characters, since
    // 37 would split the thirteenth.
    const std::vector<Case> cases = {
        {"plain", "2026/12/13 10:00:00", "人間", "Fairy-Stockfish 14", "20261213-100000_人間_vs_Fairy-Stockfish 14"},
        {"what Windows refuses", "2026/12/13 10:00:00", "a\\b/c:d*e", "f?g\"h<i>j|k\tl",
         "20261213-100000_a_b_c_d_e_vs_f_g_h_i_j_k_l"},
        {"no trailing dot or blank", "2026/12/13 10:00:00", "me", "Engine v1. . ", "20261213-100000_me_vs_Engine v1"},
        {"bytes that are not UTF-8", "2026/12/13 10:00:00", "\x83\x7b", "E", "20261213-100000__{_vs_E"},
        {"no names, no time", "", "", "", "game___vs__"},
        {"long names cut", "2026/12/13 10:00:00", longName, kanji + kanji,
         "20261213-100000_" + longName.substr(0, 37) + "_vs_" + (kanji + kanji).substr(0, 36)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto game = std::make_unique<KeptGame>();
        std::snprintf(game->startTime, sizeof game->startTime, "%s", c.start);
        std::snprintf(game->blackName, sizeof game->blackName, "%s", c.black.c_str());
        std::snprintf(game->whiteName, sizeof game->whiteName, "%s", c.white.c_str());
        char name[RECORD_NAME_SIZE];
        keptGameName(*game, name, sizeof name);
        EXPECT_EQ(std::string(name), c.expected);
        EXPECT_LT(std::string(name).size(), RECORD_NAME_SIZE);
    }
}

class RecordKeeperTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        keeper = std::make_unique<RecordKeeper>();
    }

    // Starts keeping into folder with Taro as the GUI player's name, which appears in file names
    // and headers opposite the engine; with an empty folder nothing is written, as the last test
    // shows.
    void start(const char* folder) {
        KeeperSetup setup;
        setup.folder = folder;
        setup.playerName = "Taro";
        setup.timeKnown = true;
        setup.byoyomiSeconds = 1;
        startKeeping(*keeper, setup);
    }

    // The kept files in `folder`, by name.
    static std::vector<std::string> filesIn(const fs::path& folder) {
        std::vector<std::string> names;
        // A folder that was never made gives an empty list rather than an error from
        // directory_iterator.
        if (!fs::is_directory(folder)) return names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        // Sorted, so each game's three files come in the order .csa, .html, .kifu.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::unique_ptr<RecordKeeper> keeper;
};

// A game as it is played: nothing before its first move, then its three
// files, brought up to date after each move; a new game with the same
// start time gets a suffix, and nothing is left half-written.
TEST_F(RecordKeeperTest, EachGameItsOwnFilesUpToDateAfterEachMove) {
    // Each keeper call below follows a change the test makes to the record file, so the calls see
    // the record as it grows.
    start("kept/games");
    // game.csa still holds an earlier run's game when the GUI starts a new one.
    writeFile(GAME_RECORD_FILE, std::string(HEADER) + "+7776FU\n" + timeLine(3));
    keepNewGame(*keeper);
    EXPECT_FALSE(fs::exists("kept/games")) << "an earlier run's game is not kept again";
    writeFile(GAME_RECORD_FILE, "");
    keepGuiMove(*keeper, '+');
    EXPECT_TRUE(filesIn("kept/games").empty()) << "a game without a move is not kept";

    writeFile(GAME_RECORD_FILE, std::string(HEADER) + "+7776FU\n" + timeLine(3));
    keepGuiMove(*keeper, '+');
    // The name joins the start time, Black (Taro, whose move was '+') and White (the engine named
    // in HEADER).
    const std::string base = "kept/games/20261213-100000_Taro_vs_Engine 1.0";
    EXPECT_EQ(filesIn("kept/games"), (std::vector<std::string>{"20261213-100000_Taro_vs_Engine 1.0.csa",
                                                              "20261213-100000_Taro_vs_Engine 1.0.html",
                                                              "20261213-100000_Taro_vs_Engine 1.0.kifu"}));
    EXPECT_NE(readFile(base + ".kifu").find("   1 ７六歩(77)"), std::string::npos);

    // The engine's view comes with the call; its +40 is White's view and is written as -40 for
    // Black. No end time appears while the game goes on.
    appendFile(GAME_RECORD_FILE, "-3334FU\n" + timeLine(5));
    MoveReport report;
    report.ply = 2;
    report.hasInfo = true;
    report.info = info(ScoreKind::Centipawns, 40, 12, -1, "3c3d");
    keepEngineMove(*keeper, '-', &report);
    std::string kif = readFile(base + ".kifu");
    EXPECT_NE(kif.find("   2 ３四歩(33)   ( 0:05/00:00:05)\n**評価値=-40\n**読み筋=△３四歩(33)\n**深さ=12\n"),
              std::string::npos)
        << kif;
    EXPECT_EQ(kif.find("終了日時"), std::string::npos);

    // Nothing changed: nothing is written.
    fs::remove(base + ".csa");
    // The record is unchanged since the last write, so this call writes nothing, which the removed
    // .csa shows by staying absent.
    keepGuiMove(*keeper, '+');
    EXPECT_FALSE(fs::exists(base + ".csa"));

    // "/NEW" in the middle: the game is left, 中断, and its end time kept.
    appendFile(GAME_RECORD_FILE, "+2726FU\n" + timeLine(1));
    keepNewGame(*keeper);
    kif = readFile(base + ".kifu");
    EXPECT_TRUE(kif.ends_with("   4 中断         ( 0:00/00:00:05)\nまで3手で中断\n")) << kif;
    EXPECT_NE(kif.find("終了日時："), std::string::npos);
    EXPECT_TRUE(readFile(base + ".csa").ends_with("+2726FU\nT1\n%CHUDAN\n"));

    // The next game, begun in the same second: a suffix; the GUI resigns it.
    writeFile(GAME_RECORD_FILE, std::string(HEADER) + "+7776FU\n" + timeLine(1));
    // This game starts in the same second as the first, so its files take the -2 suffix. The
    // resignation after one move comes with White to move, so Black wins, with White's total still
    // 0.
    keepGuiMove(*keeper, '+');
    endKeptGame(*keeper, GameEnding::Resigned);
    const std::string second = "kept/games/20261213-100000_Taro_vs_Engine 1.0-2";
    kif = readFile(second + ".kifu");
    EXPECT_TRUE(kif.ends_with("   2 投了         ( 0:00/00:00:00)\nまで1手で後手の勝ち\n")) << kif;
    // Once ended, later news of the record changes nothing.
    appendFile(GAME_RECORD_FILE, "-3334FU\n" + timeLine(1));
    // Once the game has ended, neither a further ending nor a new move in the record changes its
    // kifu.
    endKeptGame(*keeper, GameEnding::Abandoned);
    keepGuiMove(*keeper, '-');
    EXPECT_EQ(readFile(second + ".kifu"), kif);

    // A game the engine opens: the GUI plays White.
    keepNewGame(*keeper);
    writeFile(GAME_RECORD_FILE, std::string(HEADER) + "+7776FU\n" + timeLine(1));
    // The engine moved first as '+', so it is Black and the names swap order: Engine 1.0_vs_Taro,
    // with no suffix since the name is new.
    keepEngineMove(*keeper, '+', nullptr);
    kif = readFile("kept/games/20261213-100000_Engine 1.0_vs_Taro.kifu");
    EXPECT_NE(kif.find("先手：Engine 1.0\n後手：Taro\n"), std::string::npos) << kif;
    EXPECT_EQ(filesIn("kept/games").size(), 9u) << "no temporary file stays";
}

// A folder that cannot be made: one warning naming it and saying what to
// do, no more tries for that game, a new try for the next.
TEST_F(RecordKeeperTest, AFolderThatCannotBeMadeIsToldOncePerGame) {
    // A plain file named blocked stands where the folder's parent would be, so making
    // blocked/games fails.
    writeFile("blocked", "a file where the folder should be");
    start("blocked/games");
    writeFile(GAME_RECORD_FILE, std::string(HEADER) + "+7776FU\n" + timeLine(1));
    // Stderr is captured over a move by each side and the game's end, so every attempt made for
    // this game lands in one capture.
    testing::internal::CaptureStderr();
    keepGuiMove(*keeper, '+');
    appendFile(GAME_RECORD_FILE, "-3334FU\n" + timeLine(1));
    keepEngineMove(*keeper, '-', nullptr);
    endKeptGame(*keeper, GameEnding::Abandoned);
    std::string err = testing::internal::GetCapturedStderr();
    // rfind from position 0 only matches at the start, so the warning must be the first thing
    // written.
    EXPECT_EQ(err.rfind("WARNING: the game cannot be kept: ", 0), 0u) << err;
    EXPECT_NE(err.find((dir / "blocked" / "games").string()), std::string::npos) << err;
    EXPECT_NE(err.find("set RECORD_FOLDER: in marvek.cfg to a folder you can write"), std::string::npos) << err;
    // No WARNING after the first character means the later calls for the same game stayed silent.
    EXPECT_EQ(err.find("WARNING", 1), std::string::npos) << "told once: " << err;

    keepNewGame(*keeper);
    testing::internal::CaptureStderr();
    keepGuiMove(*keeper, '+');
    EXPECT_NE(testing::internal::GetCapturedStderr().find("WARNING"), std::string::npos) << "the next game tries again";
}

// A record with a move the board refuses: the game is kept up to it, and
// the record's line is named once.
TEST_F(RecordKeeperTest, ARecordMoveThatDoesNotFitIsNamedOnce) {
    start("kept");
    writeFile(GAME_RECORD_FILE, std::string(HEADER) + "+7776FU\nT1\n+3334FU\nT1\n");
    testing::internal::CaptureStderr();
    keepGuiMove(*keeper, '+');
    endKeptGame(*keeper, GameEnding::Abandoned);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("game.csa line 7: "), std::string::npos) << err;
    EXPECT_EQ(err.find("WARNING", 1), std::string::npos) << err;
    std::vector<std::string> files = filesIn("kept");
    ASSERT_EQ(files.size(), 3u);
    // Sorted, the third file is the .kifu, and it ends the one-move game as 中断.
    EXPECT_TRUE(readFile(fs::path("kept") / files[2]).ends_with("まで1手で中断\n"));
}

TEST_F(RecordKeeperTest, WithoutAFolderNothingIsWritten) {
    start("");
    writeFile(GAME_RECORD_FILE, std::string(HEADER) + "+7776FU\nT1\n%TORYO\n");
    keepGuiMove(*keeper, '+');
    endKeptGame(*keeper, GameEnding::Abandoned);
    keepNewGame(*keeper);
    // The working folder holds only the record file the test wrote itself.
    EXPECT_EQ(filesIn("."), std::vector<std::string>{GAME_RECORD_FILE});
}

}  // namespace
}  // namespace marvek::test
