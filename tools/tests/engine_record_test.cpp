/*
 * Checks the CSA-format game record the engine writes. recordOpen truncates the file. Each
 * recordMove writes '+' or '-' in turn, followed by a time line, and recordEnd writes a '%' marker
 * with its time line. Every line is flushed as it is written, so the file can be read before it is
 * closed. Calling recordOpen again on the same Record starts a new game with '+' to move.
 */
#include <gtest/gtest.h>

#include "engine/record.h"
#include "support/temp_dir.h"
#include "support/whole_file.h"

namespace {

using marvek::test::readFile;
using marvek::test::TempDir;
using marvek::test::writeFile;

// The time line expected after every move and end marker.
constexpr const char* TIME = "T1      ,'000:01 \n";

TEST(EngineRecord, ShortGameWithMarkerInPiecesHasExactBytes) {
    TempDir dir;
    std::string path = (dir.path / "game.csa").string();
    writeFile(path, "left over from the last game\n");

    engine::Record r;
    ASSERT_TRUE(engine::recordOpen(r, path, "Stand-in Bonanza 1.0", "2026/12/12 12:31:57"));
    EXPECT_EQ(readFile(path), "") << "truncated on open and empty until the first move";

    engine::recordMove(r, "7776FU");
    engine::recordMove(r, "3334FU");
    engine::recordMove(r, "8822UM");
    // The marker is written with a leading '%', like the other record lines.
    engine::recordEnd(r, "TSUMI", 3, 0);
    // Flushed line by line: complete before the file is closed.
    std::string expected = std::string("'Stand-in Bonanza 1.0\n$START_TIME:2026/12/12 12:31:57\nPI\n+\n") +
                           "+7776FU\n" + TIME + "-3334FU\n" + TIME + "+8822UM\n" + TIME + "%TSUMI\n" + TIME;
    EXPECT_EQ(readFile(path), expected);

    // "new": a fresh game starts empty again, with '+' to move.
    ASSERT_TRUE(engine::recordOpen(r, path, "Stand-in Bonanza 1.0", "2026/12/12 12:40:00"));
    EXPECT_EQ(readFile(path), "");
    engine::recordMove(r, "2627FU");
    engine::recordClose(r);
    EXPECT_EQ(readFile(path),
              std::string("'Stand-in Bonanza 1.0\n$START_TIME:2026/12/12 12:40:00\nPI\n+\n+2627FU\n") + TIME);
}

// An end with no moves still writes the header first, so the file stays a complete record.
TEST(EngineRecord, ResignationBeforeAnyMoveStillHasHeader) {
    TempDir dir;
    std::string path = (dir.path / "game.csa").string();
    engine::Record r;
    ASSERT_TRUE(engine::recordOpen(r, path, "X", "2026/01/02 03:04:05"));
    engine::recordEnd(r, "TORYO", 0, 0);
    engine::recordClose(r);
    EXPECT_EQ(readFile(path), std::string("'X\n$START_TIME:2026/01/02 03:04:05\nPI\n+\n%TORYO\n") + TIME);
}

// The same "YYYY/MM/DD hh:mm:ss" shape used in the $START_TIME line: 19 characters with separators
// at fixed positions.
TEST(EngineRecord, ClockTimeHasRecordFormat) {
    std::string t = engine::localTimeNow();
    ASSERT_EQ(t.size(), 19u) << t;
    EXPECT_EQ(t[4], '/');
    EXPECT_EQ(t[7], '/');
    EXPECT_EQ(t[10], ' ');
    EXPECT_EQ(t[13], ':');
    EXPECT_EQ(t[16], ':');
}

}  // namespace
