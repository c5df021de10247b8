// The Win32 platform layer against the real system (under Wine on a build
// machine): the engine pipes, handle inheritance, priority classes and the
// shared file streams. The child is marvek_test_child.exe (child.cpp), found
// in the directory of this test program, the first place startChild looks.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/encoding.h"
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

// A Japanese folder, in UTF-8 as marvek keeps its text, works through every
// platform call whatever the system's ANSI code page (932 or 1252 under the
// Wine tests): files, directories, full paths, a program found and run.
// 将棋 エンジン
const char* const JAPANESE_FOLDER = "\xE5\xB0\x86\xE6\xA3\x8B \xE3\x82\xA8\xE3\x83\xB3\xE3\x82\xB8\xE3\x83\xB3";
const wchar_t* const JAPANESE_FOLDER_WIDE = L"\u5C06\u68CB \u30A8\u30F3\u30B8\u30F3";

TEST_F(Win32ChildTest, AJapaneseFolderWorksWhateverTheCodePage) {
    ASSERT_TRUE(CreateDirectoryW(JAPANESE_FOLDER_WIDE, nullptr));
    const std::string folder = JAPANESE_FOLDER;
    const std::string log = folder + "\\marvek.log";
    std::FILE* file = openSharedFile(log.c_str(), FileMode::Write);
    ASSERT_NE(file, nullptr);
    std::fputs("written\n", file);
    std::fclose(file);
    file = openSharedFile(log.c_str(), FileMode::Read);
    ASSERT_NE(file, nullptr);
    char text[16] = "";
    EXPECT_EQ(std::fread(text, 1, sizeof text - 1, file), 8u);
    std::fclose(file);

    char full[1024];
    ASSERT_TRUE(fullPath(folder.c_str(), full, sizeof full));
    EXPECT_TRUE(std::string(full).ends_with("\\" + folder)) << full;

    // The child program copied into the folder: found, told a program, run.
    char own[1024];
    ASSERT_TRUE(ownDirectory(own, sizeof own));
    const std::string program = std::string(full) + "\\engine.exe";
    wchar_t wideProgram[MAX_PATH + 1];
    ASSERT_GT(MultiByteToWideChar(CP_UTF8, 0, program.c_str(), -1, wideProgram, MAX_PATH + 1), 0);
    const std::string original = std::string(own) + "\\" + CHILD;
    wchar_t wideOriginal[MAX_PATH + 1];
    ASSERT_GT(MultiByteToWideChar(CP_UTF8, 0, original.c_str(), -1, wideOriginal, MAX_PATH + 1), 0);
    ASSERT_TRUE(CopyFileW(wideOriginal, wideProgram, FALSE));
    EXPECT_EQ(inspectProgramFile(program.c_str()), ProgramFile::Runnable);
    char searched[1024] = "";
    ASSERT_TRUE(startChild(program.c_str(), nullptr, full, child, searched, sizeof searched)) << searched;
    EXPECT_EQ(ask("ping"), "pong");
    endChild();

    ASSERT_TRUE(changeDirectory(folder.c_str()));
    wchar_t current[MAX_PATH + 1];
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH + 1, current), 0u);
    EXPECT_TRUE(std::wstring(current).ends_with(JAPANESE_FOLDER_WIDE));
    ASSERT_TRUE(changeDirectory(".."));
    EXPECT_TRUE(removeFile(log.c_str()));
    EXPECT_FALSE(removeFile(log.c_str()));
}

// Text of the ANSI code page and UTF-8 turn into each other; what does not
// fit is cut before a character, never inside one.
TEST(Win32Encoding, TheAnsiCodePageAndUtf8) {
    struct Sample {
        unsigned codePage;
        std::string ansi;
        std::string utf8;
    };
    const Sample samples[] = {
        {932, "\x8F\xAB\x8A\xFB", "\xE5\xB0\x86\xE6\xA3\x8B"},  // 将棋
        {1252, "caf\xE9", "caf\xC3\xA9"},
    };
    const Sample* sample = nullptr;
    for (const Sample& s : samples) {
        if (s.codePage == GetACP()) sample = &s;
    }
    if (sample == nullptr) GTEST_SKIP() << "no sample for code page " << GetACP();
    char out[64];
    EXPECT_EQ(ansiToUtf8(sample->ansi, out, sizeof out), sample->utf8.size());
    EXPECT_EQ(std::string(out), sample->utf8);
    EXPECT_EQ(utf8ToAnsi(sample->utf8, out, sizeof out), sample->ansi.size());
    EXPECT_EQ(std::string(out), sample->ansi);
    EXPECT_EQ(ansiToUtf8("PRIORITY:0", out, sizeof out), 10u);
    EXPECT_STREQ(out, "PRIORITY:0");
    // One byte short of the whole: the last character is left out.
    ansiToUtf8(sample->ansi, out, sample->utf8.size());
    std::string cut = out;
    EXPECT_LT(cut.size(), sample->utf8.size());
    EXPECT_EQ(sample->utf8.compare(0, cut.size(), cut), 0);
    EXPECT_FALSE(cut.empty() && sample->utf8.size() > 3);
}

}  // namespace
}  // namespace marvek::platform
