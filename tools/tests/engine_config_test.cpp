/*
 * Checks engine configuration parsing and the move-shape helpers. loadConfig reads key=value text
 * and then values from an environment lookup, where a value found overrides the file's. Bad lines
 * and values add warnings and keep the earlier value. setConfigKey sets one key; when it rejects a
 * value it returns false with a reason in why and leaves the setting unchanged. The last tests pin
 * text::unescape and text::show, isCsaMove and isUsiMove.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/text.h"
#include "engine/config.h"
#include "engine/csa_move.h"

namespace {

using engine::Config;
using engine::Delivery;

// Answers three names and returns null for any other, so the other keys keep their file values.
// The pong text keeps its spaces. The split pause is not a number, so it warns and split_pause_ms
// stays 50.
const char* fakeEnv(const char* name) {
    if (std::strcmp(name, "STANDIN_PONG_TEXT") == 0) return " pong ";  // verbatim, not trimmed
    if (std::strcmp(name, "STANDIN_EOL") == 0) return "lf";
    if (std::strcmp(name, "STANDIN_SPLIT_PAUSE_MS") == 0) return "soon";  // bad: keeps the file's value
    return nullptr;
}

TEST(EngineConfig, FileThenEnvironmentWithCommentsEscapesAndBadLines) {
    const std::string file =
        "# a comment\n"
        "\n"
        "  banner = 0 \r\n"
        "stderr_text=line one\\nline two\\\\\\r\n"
        "moves = 3334FU, 8384FU ,,0055KA\n"
        "move_delivery=split:5\n"
        "split_pause_ms=50\n"
        "exit_after_pings=2\n"
        "marker=TSUMI\n"
        "no_such_key=1\n"
        "silent=maybe\n"
        "just words\n"
        "pong_text=from file\n";
    std::vector<std::string> warnings;
    Config c = engine::loadConfig(file, fakeEnv, warnings);

    EXPECT_FALSE(c.banner);
    EXPECT_EQ(c.stderrText, "line one\nline two\\\r");
    EXPECT_EQ(c.moves, (std::vector<std::string>{"3334FU", "8384FU", "0055KA"}));
    EXPECT_EQ(c.moveDelivery, Delivery::Split);
    EXPECT_EQ(c.moveSplitAt, 5);
    EXPECT_EQ(c.splitPauseMs, 50);
    EXPECT_EQ(c.exitAfterPings, 2);
    EXPECT_EQ(c.marker, "TSUMI");
    EXPECT_FALSE(c.silent);           // bad value keeps the default
    EXPECT_EQ(c.pongText, " pong ");  // environment wins over the file
    EXPECT_EQ(c.eol, "\n");

    // File warnings come first in line order, then the environment's.
    ASSERT_EQ(warnings.size(), 4u);
    EXPECT_NE(warnings[0].find("line 10: unknown key"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("line 11: not 0 or 1"), std::string::npos) << warnings[1];
    EXPECT_NE(warnings[2].find("line 12: no '='"), std::string::npos) << warnings[2];
    EXPECT_NE(warnings[3].find("STANDIN_SPLIT_PAUSE_MS"), std::string::npos) << warnings[3];
}

TEST(EngineConfig, DefaultsWithoutFileOrEnvironment) {
    std::vector<std::string> warnings;
    // A null lookup is allowed, and an empty file gives the defaults with no warning.
    Config c = engine::loadConfig("", nullptr, warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(c.banner);
    EXPECT_EQ(c.eol, "\r\n");
    EXPECT_EQ(c.pongText, "pong");
    EXPECT_EQ(c.splitPauseMs, 300);
    EXPECT_EQ(c.exitAfterPings, -1);
    EXPECT_EQ(c.resignAfter, -1);
    EXPECT_EQ(c.recordEndAfter, -1);
    EXPECT_EQ(c.moveDelivery, Delivery::Now);
    EXPECT_EQ(c.marker, "TORYO");
    EXPECT_TRUE(c.moves.empty());
    EXPECT_FALSE(c.isreadyAfterSearch);
    EXPECT_FALSE(c.hangOnIsreadyInSearch);
    EXPECT_EQ(c.readyLoadMs, 0);
    EXPECT_EQ(c.keepaliveMs, 5000);
    EXPECT_EQ(c.multipvLines, 0);
    EXPECT_EQ(c.multipvLineBytes, 200);
    EXPECT_EQ(c.longLineBytes, 0);
    EXPECT_EQ(c.binaryBytes, 0);
    EXPECT_TRUE(c.ponderMoves.empty());
    EXPECT_FALSE(c.logTimes);
}

const char* usiBehaviourEnv(const char* name) {
    if (std::strcmp(name, "STANDIN_HANG_ON_ISREADY_IN_SEARCH") == 0) return "1";
    if (std::strcmp(name, "STANDIN_KEEPALIVE_MS") == 0) return "250";   // over the file's
    if (std::strcmp(name, "STANDIN_READY_LOAD_MS") == 0) return "-1";   // bad: keeps the file's value
    if (std::strcmp(name, "STANDIN_PONDER_MOVES") == 0) return ",8c8d";  // empty first item kept
    return nullptr;
}

TEST(EngineConfig, UsiBehaviourKeysFromFileAndEnvironment) {
    const std::string file =
        "isready_after_search=1\n"
        "ready_load_ms=3000\n"
        "keepalive_ms=0\n"
        "multipv_lines=40\n"
        "multipv_line_bytes=-5\n"
        "long_line_bytes=1048576\n"
        "binary_bytes=300\n"
        "log_times=yes\n"
        "ponder_moves=2g2f\n"
        "slow_searches=2\n"
        "silent_ponder_stop=1\n";
    std::vector<std::string> warnings;
    Config c = engine::loadConfig(file, usiBehaviourEnv, warnings);
    EXPECT_TRUE(c.isreadyAfterSearch);
    EXPECT_TRUE(c.hangOnIsreadyInSearch);
    EXPECT_EQ(c.readyLoadMs, 3000);
    EXPECT_EQ(c.keepaliveMs, 250);
    EXPECT_EQ(c.multipvLines, 40);
    EXPECT_EQ(c.multipvLineBytes, 200);
    EXPECT_EQ(c.longLineBytes, 1048576);
    EXPECT_EQ(c.binaryBytes, 300);
    EXPECT_TRUE(c.logTimes);
    EXPECT_EQ(c.slowSearches, 2);
    EXPECT_TRUE(c.silentPonderStop);
    EXPECT_EQ(c.ponderMoves, (std::vector<std::string>{"", "8c8d"}));
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("line 5: negative"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("STANDIN_READY_LOAD_MS: negative"), std::string::npos) << warnings[1];
}

TEST(EngineConfig, PonderMovesKeepEmptyItemsAndTakeUsiMovesOnly) {
    // Each case starts from {"1g1f"}, so a rejected value shows as that list left unchanged; one
    // bad item, such as a CSA move, "resign" or an '='-prefixed text, rejects the whole value.
    struct Case {
        const char* value;
        bool accepted;
        std::vector<std::string> moves;  // when accepted
    } cases[] = {
        {"2g2f, ,8c8d", true, {"2g2f", "", "8c8d"}},
        {",B*5e,", true, {"", "B*5e"}},  // a last empty item is as good as none
        {"", true, {}},
        {"2g2f,7776FU", false, {}},  // a CSA move is no ponder move
        {"2g2f,resign", false, {}},
        {"=ponder 2g2f", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Config cfg;
        cfg.ponderMoves = {"1g1f"};
        std::string why;
        EXPECT_EQ(engine::setConfigKey(cfg, "ponder_moves", c.value, why), c.accepted) << why;
        EXPECT_EQ(cfg.ponderMoves, c.accepted ? c.moves : std::vector<std::string>{"1g1f"});
    }
}

TEST(EngineConfig, InfoLinesGoWithTheMovesItemByItem) {
    Config cfg;
    std::string why;
    // Items are split at commas and trimmed, an inner blank item becomes "", and spaces inside an
    // item are kept.
    ASSERT_TRUE(engine::setConfigKey(cfg, "info_lines", "depth 3 score cp 5 pv 3c3d 2g2f, ,score mate +", why)) << why;
    EXPECT_EQ(cfg.infoLines, (std::vector<std::string>{"depth 3 score cp 5 pv 3c3d 2g2f", "", "score mate +"}));
}

TEST(EngineConfig, RejectedValuesLeaveSettingUntouched) {
    Config c;
    std::string why;
    ASSERT_TRUE(engine::setConfigKey(c, "moves", "7776FU", why));
    // The mixed list is refused as a whole because of 2627XX, not cut down to its good item.
    EXPECT_FALSE(engine::setConfigKey(c, "moves", "7776FU,2627XX", why));
    EXPECT_EQ(c.moves, std::vector<std::string>{"7776FU"});
    EXPECT_FALSE(engine::setConfigKey(c, "move_delivery", "split:", why));
    EXPECT_FALSE(engine::setConfigKey(c, "eol", "cr", why));
    EXPECT_FALSE(engine::setConfigKey(c, "flood_bytes", "12k", why));
    EXPECT_EQ(c.moveDelivery, Delivery::Now);
    EXPECT_EQ(c.eol, "\r\n");
    EXPECT_EQ(c.floodBytes, 0);
}

TEST(EngineConfig, UsiModeMovesMayBeUsiOrVerbatimAnswers) {
    Config c;
    std::string why;
    ASSERT_TRUE(engine::setConfigKey(c, "mode", "usi", why)) << why;
    EXPECT_EQ(c.mode, engine::Mode::Usi);
    // In usi mode a list may mix USI moves, CSA moves and '='-prefixed answers, whose escapes are
    // decoded; 3c3j is refused, as ranks run a to i, and it is named in why.
    ASSERT_TRUE(engine::setConfigKey(c, "moves", "3c3d, 8h2b+,B*5e, 3334FU, =bestmove 1a1b\\n", why)) << why;
    EXPECT_EQ(c.moves, (std::vector<std::string>{"3c3d", "8h2b+", "B*5e", "3334FU", "=bestmove 1a1b\n"}));
    EXPECT_FALSE(engine::setConfigKey(c, "moves", "3c3d,3c3j", why));
    EXPECT_NE(why.find("3c3j"), std::string::npos) << why;
    EXPECT_FALSE(engine::setConfigKey(c, "mode", "uci", why));
    EXPECT_EQ(c.mode, engine::Mode::Usi);
}

TEST(Text, UnescapeKeepsUnknownEscapesAndTrailingBackslash) {
    EXPECT_EQ(text::unescape("a\\r\\nb\\tc\\sd\\\\e"), "a\r\nb\tc d\\e");
    // Unknown escapes such as \x and a lone trailing backslash are kept as written.
    EXPECT_EQ(text::unescape("\\x\\"), "\\x\\");
    EXPECT_EQ(text::show("p\r\n\\"), "p\\r\\n\\\\");
}

TEST(CsaMove, RecognisesBareMovesOnly) {
    struct Case {
        const char* text;
        bool isMove;
    } cases[] = {
        {"7776FU", true},  {"0055KA", true},  {"8822UM", true},   {"1112NY", true},   {"5958OU", true},
        {"0099HI", true},  {"7776fu", false}, {"776FU", false},   {"77766FU", false}, {"+7776FU", false},
        {"7076FU", false}, {"0776FU", false}, {"7700FU", false},  {"7776XX", false},  {"move", false},
        {"", false},       {"%TORYO", false}, {"7776FU ", false},
    };
    // A CSA move is exactly six characters. It takes a from-square of two digits 1 to 9, or 00 for
    // a drop, then a to-square of two digits 1 to 9, then two uppercase piece letters; 7076FU,
    // 0776FU and 7700FU fail on their zeros.
    for (const Case& c : cases) EXPECT_EQ(engine::isCsaMove(c.text), c.isMove) << '"' << c.text << '"';
}

TEST(UsiMove, RecognisesTheShapeOfMovesAndDrops) {
    struct Case {
        const char* text;
        bool isMove;
    } cases[] = {
        {"7g7f", true},   {"8h2b+", true},  {"B*5e", true},   {"P*1i", true},  {"1a9i", true},
        {"7g7f=", false}, {"7g7", false},   {"7g7f+ ", false}, {"K*5e", false}, {"b*5e", false},
        {"B*5j", false},  {"0g7f", false},  {"7G7F", false},  {"resign", false}, {"", false},
    };
    // Squares are a digit 1 to 9 and a letter a to i, and a '+' may follow; drops take an
    // uppercase piece letter other than K.
    for (const Case& c : cases) EXPECT_EQ(engine::isUsiMove(c.text), c.isMove) << '"' << c.text << '"';
}

}  // namespace
