// What a file named as the engine is, told by its first bytes: the messages
// about a file that cannot be the engine rest on it.
#include <gtest/gtest.h>

#include <string>

#include "usi/program.h"

namespace marvek::test {
namespace {

// The head of a Windows program: the DOS stub's "MZ", the place of the PE
// header at 0x3C, the header at 0x80 and its subsystem 24 + 68 bytes on.
std::string windowsProgram(int subsystem) {
    std::string head(0x200, '\0');
    head[0] = 'M';
    head[1] = 'Z';
    head[0x3C] = '\x80';
    head.replace(0x80, 4, std::string("PE\0\0", 4));
    head[0x80 + 24 + 68] = static_cast<char>(subsystem);
    return head;
}

TEST(ProgramKindTest, TheFirstBytesTellAProgramOfEachSystemFromADocument) {
    struct Case {
        const char* name;
        std::string head;
        ProgramKind kind;
    };
    std::string noPeHeader = windowsProgram(3);
    noPeHeader[0x80] = 'X';
    std::string headerBeyondTheHead = windowsProgram(3);
    headerBeyondTheHead[0x3C] = '\x7f';
    headerBeyondTheHead[0x3D] = '\x7f';
    const Case cases[] = {
        {"a console program", windowsProgram(3), ProgramKind::WindowsConsole},
        {"a windowed program", windowsProgram(2), ProgramKind::WindowsWindowed},
        {"its subsystem past the bytes read", windowsProgram(2).substr(0, 0x80 + 24 + 60), ProgramKind::WindowsConsole},
        {"MZ without a PE header", noPeHeader, ProgramKind::Dos},
        {"a PE header beyond the bytes read", headerBeyondTheHead, ProgramKind::Dos},
        {"a bare MZ", "MZ", ProgramKind::Dos},
        {"a Linux program", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10), ProgramKind::Elf},
        {"a script", "#!/bin/sh\nexec engine\n", ProgramKind::Script},
        {"a text file", "Put the engine here.\r\n\tSee README.\r\n", ProgramKind::Text},
        {"UTF-8 text with a byte-order mark", "\xEF\xBB\xBFUSI_ENGINE:\xE5\xB0\x86\xE6\xA3\x8B.exe\r\n",
         ProgramKind::Text},
        {"a zip archive", std::string("PK\x03\x04\x14\0\0\0", 8), ProgramKind::Other},
        {"an empty file", "", ProgramKind::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(programKindOf(c.head), c.kind);
    }
}

}  // namespace
}  // namespace marvek::test
