// Whether a stream is a console: a terminal is, a file and a pipe are not
// (the status line is written on a terminal only).
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/terminal.h"

namespace marvek::platform {
namespace {

TEST(Terminal, OnlyATerminalIsAConsole) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(isConsole(file));
    std::fclose(file);

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::FILE* pipeEnd = fdopen(ends[1], "w");
    ASSERT_NE(pipeEnd, nullptr);
    EXPECT_FALSE(isConsole(pipeEnd));
    std::fclose(pipeEnd);
    close(ends[0]);

    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    std::FILE* terminal = std::fopen(ptsname(master), "w");
    ASSERT_NE(terminal, nullptr);
    EXPECT_TRUE(isConsole(terminal));
    std::fclose(terminal);
    close(master);
}

}  // namespace
}  // namespace marvek::platform
