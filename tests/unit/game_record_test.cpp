#include "exchange/game_record.h"

#include <string>
#include <vector>

#include "support/temp_dir_fixture.h"
#include "support/whole_file.h"
#include "text/text_file.h"

namespace marvek::test {
namespace {

class GameRecordTest : public TempDirTest {
protected:
    std::int64_t watermark = 0;

    // Appends bytes (none: leaves the file alone) and scans once.
    int growAndScan(std::string_view bytes) {
        if (!bytes.empty()) appendFile(GAME_RECORD_FILE, bytes);
        return scanGameRecord(watermark);
    }
};

constexpr std::string_view HEADER = "'Bonanza\n$START_TIME:2026/12/12 12:31:57\nPI\n+\n";

TEST_F(GameRecordTest, EachMarkerIsReportedOnceWhateverTheGrowth) {
    struct Case {
        const char* name;
        std::vector<std::string> growth;  // one piece before each scan
        std::vector<int> results;
    };
    const std::vector<Case> cases = {
        {"old marker at watermark 0", {std::string(HEADER) + "+7776FU\n%TORYO\nT1      ,'000:01 \n", ""}, {1, 0}},
        {"record grows by a TSUMI line", {std::string(HEADER), "-3334FU\n", "%TSUMI\n", "T1\n", ""}, {0, 0, 1, 0, 0}},
        {"marker without the percent sign", {"TORYO\n"}, {1}},
        {"marker split across two scans", {"+7776FU\n%TOR", "YO\nT1\n", ""}, {0, 1, 0}},
        {"marker split inside the word", {"%TO", "R", "YO", "\n"}, {0, 0, 1, 0}},
        {"marker line still without its LF", {"%TSUMI", "\nT1\n"}, {1, 0}},
        {"two markers, two reports", {"%TORYO\nT1\n%TSUMI\n", ""}, {1, 1}},
        {"no marker", {std::string(HEADER) + "+7776FU\n-3334FU\n"}, {0}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(GAME_RECORD_FILE);
        watermark = 0;
        ASSERT_EQ(c.growth.size(), c.results.size()) << c.name;
        for (std::size_t i = 0; i < c.growth.size(); ++i) {
            EXPECT_EQ(growAndScan(c.growth[i]), c.results[i]) << c.name << ", scan " << i;
        }
    }
}

TEST_F(GameRecordTest, WatermarkCoversWhatWasReadAndChecked) {
    appendFile(GAME_RECORD_FILE, "+7776FU\r\n-33");
    EXPECT_EQ(scanGameRecord(watermark), 0);
    EXPECT_EQ(watermark, 9);  // the complete line with its CR LF, not the partial one
    appendFile(GAME_RECORD_FILE, "34FU\n");
    EXPECT_EQ(scanGameRecord(watermark), 0);
    EXPECT_EQ(watermark, 17);
}

TEST_F(GameRecordTest, MissingOrEmptyRecordLeavesTheWatermarkAndAShrunkOneIsReadAfresh) {
    EXPECT_EQ(scanGameRecord(watermark), 0);
    EXPECT_EQ(watermark, 0);
    writeFile(GAME_RECORD_FILE, "");
    EXPECT_EQ(scanGameRecord(watermark), 0);
    EXPECT_EQ(watermark, 0);
    writeFile(GAME_RECORD_FILE, "+7776FU\n-3334FU\n");
    EXPECT_EQ(scanGameRecord(watermark), 0);
    EXPECT_EQ(watermark, 16);
    // Started afresh, shorter than before: its marker was once missed until
    // the record grew past the old watermark.
    writeFile(GAME_RECORD_FILE, "%TORYO\n");
    EXPECT_EQ(scanGameRecord(watermark), 1);
    EXPECT_EQ(watermark, 7);
}

TEST_F(GameRecordTest, LinesLongerThanTheBufferNeverStallTheScan) {
    std::string longLine(3 * LINE_BUFFER_SIZE, 'x');
    EXPECT_EQ(growAndScan(longLine), 0);  // no LF yet, longer than the buffer
    EXPECT_EQ(watermark, 0);              // read again, whole, once it ends
    EXPECT_EQ(growAndScan("\n%TORYO\n"), 1);
    EXPECT_EQ(watermark, static_cast<std::int64_t>(longLine.size() + 8));
}

// Found by fuzzing the scan: lines the old line buffer cut or ended early.
TEST_F(GameRecordTest, AMarkerIsFoundAnywhereInItsLineAndReportedOncePerLine) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::vector<std::string> growth;
        std::vector<int> results;
    };
    const std::string filler(LINE_BUFFER_SIZE - 3, 'x');  // "TORYO" straddles the old buffer's end
    const std::vector<Case> cases = {
        {"marker after a NUL byte", {"'Bonan\0za TSUMI\n"s, ""}, {1, 0}},
        {"marker across the buffer's end", {filler + "TORYO\n", ""}, {1, 0}},
        {"marker at the end of a long line", {filler + filler + "%TSUMI", "\n"}, {1, 0}},
        {"a line reported before its LF, then more of it", {"%TORYO", " TSUMI", "\n+7776FU\n%TSUMI\n"}, {1, 0, 1}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(GAME_RECORD_FILE);
        watermark = 0;
        for (std::size_t i = 0; i < c.growth.size(); ++i) {
            EXPECT_EQ(growAndScan(c.growth[i]), c.results[i]) << c.name << ", scan " << i;
        }
    }
}

}  // namespace
}  // namespace marvek::test
