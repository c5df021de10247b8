#include <gtest/gtest.h>

#include "engine/record.h"
#include "temp_dir.h"

namespace {

using testing_tools::read_file;

constexpr const char* kTime = "T1      ,'000:01 \n";

TEST(EngineRecord, ShortGameWithMarkerInPiecesHasExactBytes) {
    testing_tools::TempDir dir;
    std::string path = (dir.path / "game.csa").string();
    testing_tools::write_file(path, "left over from the last game\n");

    engine::Record r;
    ASSERT_TRUE(engine::record_open(r, path, "Stand-in Bonanza 1.0", "2026/12/12 12:31:57"));
    EXPECT_EQ(read_file(path), "") << "truncated on open and empty until the first move";

    engine::record_move(r, "7776FU");
    engine::record_move(r, "3334FU");
    engine::record_move(r, "8822UM");
    engine::record_end(r, "TSUMI", 3, 0);
    // Flushed line by line: complete before the file is closed.
    std::string expected = std::string("'Stand-in Bonanza 1.0\n$START_TIME:2026/12/12 12:31:57\nPI\n+\n") +
                           "+7776FU\n" + kTime + "-3334FU\n" + kTime + "+8822UM\n" + kTime + "%TSUMI\n" + kTime;
    EXPECT_EQ(read_file(path), expected);

    // "new": a fresh game starts empty again, with '+' to move.
    ASSERT_TRUE(engine::record_open(r, path, "Stand-in Bonanza 1.0", "2026/12/12 12:40:00"));
    EXPECT_EQ(read_file(path), "");
    engine::record_move(r, "2627FU");
    engine::record_close(r);
    EXPECT_EQ(read_file(path),
              std::string("'Stand-in Bonanza 1.0\n$START_TIME:2026/12/12 12:40:00\nPI\n+\n+2627FU\n") + kTime);
}

TEST(EngineRecord, ResignationBeforeAnyMoveStillHasHeader) {
    testing_tools::TempDir dir;
    std::string path = (dir.path / "game.csa").string();
    engine::Record r;
    ASSERT_TRUE(engine::record_open(r, path, "X", "2026/01/02 03:04:05"));
    engine::record_end(r, "TORYO", 0, 0);
    engine::record_close(r);
    EXPECT_EQ(read_file(path), std::string("'X\n$START_TIME:2026/01/02 03:04:05\nPI\n+\n%TORYO\n") + kTime);
}

TEST(EngineRecord, ClockTimeHasRecordFormat) {
    std::string t = engine::local_time_now();
    ASSERT_EQ(t.size(), 19u) << t;
    EXPECT_EQ(t[4], '/');
    EXPECT_EQ(t[7], '/');
    EXPECT_EQ(t[10], ' ');
    EXPECT_EQ(t[13], ':');
    EXPECT_EQ(t[16], ':');
}

}  // namespace
