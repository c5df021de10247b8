// The Win32 platform layer against the real system (under Wine on a build
// machine): the engine pipes, handle inheritance, priority classes and the
// shared file streams. The child is marvek_test_child.exe (child.cpp), found
// in the directory of this test program, the first place startChild looks.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/pipe.h"
#include "platform/process.h"
#include "platform/wake.h"
#include "support/temp_dir_fixture.h"
#include "support/whole_file.h"

namespace marvek::platform {
namespace {

using test::readFile;
using test::TempDirTest;
using test::writeFile;

constexpr const char* CHILD = "marvek_test_child.exe";
// Bounds on waits, not speed checks: generous for a loaded machine.
constexpr int READ_BOUND_MS = 10000;

HANDLE win32(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

class Win32ChildTest : public TempDirTest {
protected:
    void TearDown() override {
        endChild();
        TempDirTest::TearDown();
    }

    void startTestChild() {
        char searched[512] = "";
        ASSERT_TRUE(startChild(CHILD, "csa_shogi", nullptr, child, searched, sizeof searched)) << searched;
    }

    // One command line out, one answer line back (CR LF and all, as read).
    std::string askRaw(const std::string& command) {
        std::string line = command + "\n";
        if (!writePipe(child.inputWriter, line.data(), line.size())) return "<write failed>";
        flushPipe(child.inputWriter);
        std::string answer;
        char buffer[256];
        for (int reads = 0; reads < 64 && answer.find('\n') == std::string::npos; ++reads) {
            PipeRead got = readPipe(child.outputReader, buffer, sizeof buffer, READ_BOUND_MS);
            if (got.count == 0) return answer + (got.ended ? "<end>" : "<silent>");
            answer.append(buffer, got.count);
        }
        return answer;
    }

    std::string ask(const std::string& command) {
        std::string answer = askRaw(command);
        std::size_t end = answer.find_first_of("\r\n");
        return end == std::string::npos ? answer : answer.substr(0, end);
    }

    // Tells the child to end and waits for it; a bound, not a speed check.
    bool childEnded() {
        const char line[] = "exit\n";
        writePipe(child.inputWriter, line, sizeof line - 1);
        return WaitForSingleObject(win32(child.process), 10000) == WAIT_OBJECT_0;
    }

    void endChild() {
        if (child.process == NO_HANDLE) return;
        if (!childEnded()) TerminateProcess(win32(child.process), 1);
        closePipe(child.inputWriter);
        closePipe(child.outputReader);
        closeChild(child);
        child = ChildProcess{};
    }

    ChildProcess child;
};

TEST_F(Win32ChildTest, PipesCarryTheArgumentAndTheHeartbeat) {
    startTestChild();
    EXPECT_EQ(ask("arg"), "csa_shogi");
    // A text-mode engine ends its lines with CR LF; the bridge's pong
    // detection sees exactly these bytes.
    EXPECT_EQ(askRaw("ping"), "pong\r\n");
    EXPECT_EQ(ask("ping"), "pong");
}

TEST_F(Win32ChildTest, OnceTheChildHasEndedReadsGiveNothingAndWritesFail) {
    startTestChild();
    ASSERT_EQ(ask("ping"), "pong");
    ASSERT_TRUE(childEnded());
    // Holds only if the bridge kept no copy of the child's stdout write end:
    // otherwise this read would wait for ever.
    char buffer[64];
    PipeRead got = readPipe(child.outputReader, buffer, sizeof buffer, READ_BOUND_MS);
    EXPECT_EQ(got.count, 0u);
    EXPECT_TRUE(got.ended);
    EXPECT_FALSE(writePipe(child.inputWriter, "ping\n", 5));
}

TEST_F(Win32ChildTest, ABoundedReadGivesUpOnASilentChildAndStillGetsItsLateBytes) {
    startTestChild();
    const char late[] = "late 1500\n";
    ASSERT_TRUE(writePipe(child.inputWriter, late, sizeof late - 1));
    char buffer[64];
    PipeRead got = readPipe(child.outputReader, buffer, sizeof buffer, 200);
    EXPECT_EQ(got.count, 0u);
    EXPECT_FALSE(got.ended);
    // The read begun above is still waiting; its bytes come to the next call.
    std::string answer;
    while (answer.size() < 6) {
        got = readPipe(child.outputReader, buffer, sizeof buffer, READ_BOUND_MS);
        if (got.count == 0) break;
        answer.append(buffer, got.count);
    }
    EXPECT_EQ(answer, "pong\r\n");
    // And the pipe goes on as before.
    EXPECT_EQ(askRaw("ping"), "pong\r\n");
}

TEST_F(Win32ChildTest, AHungChildIsWaitedForBoundedlyAndThenTerminated) {
    startTestChild();
    ASSERT_EQ(ask("ping"), "pong");
    const char hang[] = "hang\n";
    ASSERT_TRUE(writePipe(child.inputWriter, hang, sizeof hang - 1));
    char buffer[64];
    // A read is left waiting inside its worker, as in a hung cycle.
    EXPECT_EQ(readPipe(child.outputReader, buffer, sizeof buffer, 100).count, 0u);
    // A ping the child never takes: the flush gives up on it, and neither
    // the next flush nor the next write waits for the child.
    const char ping[] = "ping\n";
    ASSERT_TRUE(writePipe(child.inputWriter, ping, sizeof ping - 1));
    flushChild(child);
    flushChild(child);
    EXPECT_TRUE(writePipe(child.inputWriter, ping, sizeof ping - 1));
    closePipe(child.inputWriter);
    EXPECT_FALSE(waitForChild(child, 300));
    EXPECT_TRUE(terminateChild(child));
    EXPECT_TRUE(waitForChild(child, 0));
    PipeRead got = readPipe(child.outputReader, buffer, sizeof buffer, READ_BOUND_MS);
    EXPECT_TRUE(got.ended);
    closePipe(child.outputReader);
    EXPECT_EQ(child.outputReader, NO_HANDLE);
}

// WAKE_ON_CHANGE:1 waits for the directory's notification and the pipe
// reader's event at once: the child's output wakes the wait, its bytes are
// the next read's, and the end of the output wakes it too.
TEST_F(Win32ChildTest, AWaitForChangeWakesForTheChildsOutputAndForTheFile) {
    startTestChild();
    FileWatch watch;
    ASSERT_TRUE(startFileWatch(watch, ".", "command.g2b")) << watch.reason;
    char buffer[64];
    // Nothing yet: the time runs out, and a read begun by the wait takes nothing away.
    Wake wake = waitForChange(watch, child.outputReader, 300);
    EXPECT_FALSE(wake.fileChanged || wake.pipeReady || wake.lost);
    EXPECT_EQ(readPipe(child.outputReader, buffer, sizeof buffer, 0).count, 0u);

    const char late[] = "late 300\n";
    ASSERT_TRUE(writePipe(child.inputWriter, late, sizeof late - 1));
    wake = waitForChange(watch, child.outputReader, READ_BOUND_MS);
    EXPECT_TRUE(wake.pipeReady);
    EXPECT_FALSE(wake.fileChanged);
    std::string answer;
    for (int reads = 0; reads < 8 && answer.size() < 6; ++reads) {
        PipeRead got = readPipe(child.outputReader, buffer, sizeof buffer, READ_BOUND_MS);
        answer.append(buffer, got.count);
    }
    EXPECT_EQ(answer, "pong\r\n");

    // The GUI's file, while the child is silent.
    writeFile("command.g2b", "+7776FU\r\n");
    wake = waitForChange(watch, child.outputReader, READ_BOUND_MS);
    EXPECT_TRUE(wake.fileChanged);
    EXPECT_FALSE(wake.pipeReady);

    ASSERT_TRUE(childEnded());
    // What is left of the file's notifications may come first.
    for (int waits = 0; waits < 4 && !wake.pipeReady; ++waits) {
        wake = waitForChange(watch, child.outputReader, READ_BOUND_MS);
    }
    EXPECT_TRUE(wake.pipeReady);
    PipeRead got = readPipe(child.outputReader, buffer, sizeof buffer, 0);
    EXPECT_EQ(got.count, 0u);
    EXPECT_TRUE(got.ended);
    stopFileWatch(watch);
}

TEST_F(Win32ChildTest, OnlyInheritableFileHandlesReachTheChild) {
    // The first row is the control: it shows the child can see a handle it
    // inherited, so a "no" below means the handle really stayed behind.
    struct Case {
        const char* name;
        bool inheritable;
        FileMode mode;
        const char* expected;
    };
    const Case cases[] = {
        {"inheritable.log", true, FileMode::Write, "yes"},
        {"transcript.log", false, FileMode::Write, "no"},
        {"settings.cfg", false, FileMode::Read, "no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.name, "x");
        HANDLE inheritable = INVALID_HANDLE_VALUE;
        std::FILE* shared = nullptr;
        if (c.inheritable) {
            SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
            inheritable = CreateFileA(c.name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &attributes, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(inheritable, INVALID_HANDLE_VALUE);
        } else {
            shared = openSharedFile(c.name, c.mode);
            ASSERT_NE(shared, nullptr);
        }
        startTestChild();
        EXPECT_EQ(ask(std::string("holds ") + c.name), c.expected);
        endChild();
        if (inheritable != INVALID_HANDLE_VALUE) CloseHandle(inheritable);
        if (shared != nullptr) std::fclose(shared);
    }
}

TEST_F(Win32ChildTest, PriorityLevelsMapToClassesBelowRealtime) {
    startTestChild();
    struct Case {
        PriorityLevel level;
        DWORD expected;
    };
    const Case cases[] = {
        {PriorityLevel::Idle, IDLE_PRIORITY_CLASS},
        {PriorityLevel::Lowest, BELOW_NORMAL_PRIORITY_CLASS},
        {PriorityLevel::BelowNormal, BELOW_NORMAL_PRIORITY_CLASS},
        {PriorityLevel::Normal, NORMAL_PRIORITY_CLASS},
        {PriorityLevel::AboveNormal, ABOVE_NORMAL_PRIORITY_CLASS},
        {PriorityLevel::Highest, HIGH_PRIORITY_CLASS},
        {PriorityLevel::TimeCritical, HIGH_PRIORITY_CLASS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.level));
        EXPECT_TRUE(setChildPriority(child, c.level));
        EXPECT_EQ(GetPriorityClass(win32(child.process)), c.expected);
    }
}

// startChild shows no box of its own (the dialects do): a failed start only
// says where it looked.
TEST_F(Win32ChildTest, AMissingProgramNamesThePlacesSearched) {
    char searched[512] = "";
    ChildProcess missing;
    EXPECT_FALSE(startChild("marvek-no-such-engine.exe", "csa_shogi", nullptr, missing, searched, sizeof searched));
    EXPECT_EQ(missing.process, NO_HANDLE);

    char own[MAX_PATH + 1];
    DWORD length = GetModuleFileNameA(nullptr, own, sizeof own);
    ASSERT_GT(length, 0u);
    *std::strrchr(own, '\\') = '\0';
    char current[MAX_PATH + 1];
    ASSERT_GT(GetCurrentDirectoryA(sizeof current, current), 0u);
    std::string expected = std::string("the directory of marvek.exe (") + own + "), the current directory (" +
                           current + "), the Windows system directories and PATH";
    EXPECT_EQ(std::string(searched), expected);
}

// What --check and the USI start rely on: a program file told apart from a
// text file, a directory and nothing, without running it, and bonanza.exe
// found where startChild would find it.
TEST_F(Win32ChildTest, AProgramFileIsToldApartWithoutRunningIt) {
    char own[MAX_PATH + 1];
    ASSERT_TRUE(ownDirectory(own, sizeof own));
    char module[MAX_PATH + 1];
    ASSERT_GT(GetModuleFileNameA(nullptr, module, sizeof module), 0u);
    *std::strrchr(module, '\\') = '\0';
    EXPECT_STREQ(own, module);
    EXPECT_STREQ(programExtension(), ".exe");

    const std::string child = std::string(own) + "\\" + CHILD;
    writeFile("notes.exe", "no program\r\n");
    CreateDirectoryA("engines", nullptr);
    struct Case {
        std::string path;
        ProgramFile expected;
    };
    const Case cases[] = {
        {child, ProgramFile::Runnable},
        {"notes.exe", ProgramFile::NotAProgram},
        {"engines", ProgramFile::Directory},
        {"missing.exe", ProgramFile::Missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(inspectProgramFile(c.path.c_str()), c.expected);
    }

    char found[MAX_PATH + 1] = "";
    char searched[1024] = "";
    EXPECT_EQ(findProgramAsStarted(CHILD, found, sizeof found, searched, sizeof searched), ProgramFile::Runnable);
    EXPECT_STREQ(found, child.c_str());
    EXPECT_EQ(std::string(searched).find("the directory of marvek.exe ("), 0u) << searched;
    EXPECT_EQ(findProgramAsStarted("marvek-no-such-engine.exe", found, sizeof found, searched, sizeof searched),
              ProgramFile::Missing);
}

using Win32FileTest = TempDirTest;

TEST_F(Win32FileTest, WritingTruncatesKeepsBytesAndLetsOthersIn) {
    writeFile("marvek.log", "an older and longer transcript");
    std::FILE* file = openSharedFile("marvek.log", FileMode::Write);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(readFile("marvek.log"), "");
    ASSERT_GE(std::fputs("one\ntwo\n", file), 0);
    std::fflush(file);
    // Binary: no CR is added on the way out.
    EXPECT_EQ(readFile("marvek.log"), "one\ntwo\n");

    // Another program (the GUI, a viewer) may read and write meanwhile.
    std::FILE* reader = openSharedFile("marvek.log", FileMode::Read);
    ASSERT_NE(reader, nullptr);
    char text[16] = "";
    EXPECT_EQ(std::fread(text, 1, sizeof text - 1, reader), 8u);
    EXPECT_STREQ(text, "one\ntwo\n");
    std::fclose(reader);
    HANDLE writer = CreateFileA("marvek.log", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(writer, INVALID_HANDLE_VALUE);
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    std::fclose(file);
}

TEST_F(Win32FileTest, DirectoriesAndMissingFilesDoNotOpen) {
    CreateDirectoryA("folder", nullptr);
    struct Case {
        const char* path;
        FileMode mode;
    };
    const Case cases[] = {
        {"missing.txt", FileMode::Read},
        {"folder", FileMode::Read},
        {"folder", FileMode::Write},
        {"no-such-folder\\file.txt", FileMode::Write},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::FILE* file = openSharedFile(c.path, c.mode);
        EXPECT_EQ(file, nullptr);
        if (file != nullptr) std::fclose(file);
    }
}

TEST_F(Win32FileTest, RemovingNeedsAFileToRemove) {
    writeFile("command.g2b", "/EXIT\n");
    EXPECT_TRUE(removeFile("command.g2b"));
    EXPECT_EQ(GetFileAttributesA("command.g2b"), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(removeFile("command.g2b"));
}

}  // namespace
}  // namespace marvek::platform
