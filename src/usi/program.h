// Finding the program that USI_ENGINE names, written as users write it: a
// full path; a path with a directory, taken from the engine directory; or a
// bare name, looked for where users put engines: in the engine directory,
// then beside the bridge's own program, then on PATH (on Windows a name
// without an extension is also tried with ".exe").
#pragma once

#include <cstddef>
#include <string_view>

#include "text/text_file.h"

namespace marvek {

enum class ProgramProblem {
    None,
    NotFound,          // a bare name found nowhere
    Missing,           // no file at the path given
    DirectoryMissing,  // the directory of the path given does not exist
    IsDirectory,
    NotExecutable,
    NotAProgram,  // not a program for this system
    LoneQuote,    // not found, and the path has a double quote at one end only
};

// What a file is, by its first bytes, as far as starting it goes.
enum class ProgramKind {
    Other,            // no program: a document, an archive, ...
    Text,             // a text file (README.txt, a settings file)
    WindowsConsole,   // a Windows program that runs in a console, as USI engines do
    WindowsWindowed,  // a Windows program with windows of its own (notepad.exe)
    Dos,              // an MS-DOS program
    Elf,              // a Linux (or other Unix) program
    Script,           // "#!": a script naming its interpreter
};

// The kind of a file from its first bytes (up to PROGRAM_HEAD_SIZE).
inline constexpr std::size_t PROGRAM_HEAD_SIZE = 4096;
ProgramKind programKindOf(std::string_view head);

// The kind of the file at `path`; Other when it cannot be read.
ProgramKind inspectProgramKind(const char* path);

struct UsiProgram {
    ProgramProblem problem = ProgramProblem::None;
    char path[LINE_BUFFER_SIZE] = "";       // the file found (also one that cannot run), as a full path
    char directory[LINE_BUFFER_SIZE] = "";  // its directory: the engine runs there, where its files are
    const char* place = "";                 // where it was found, for messages: "on PATH", ...
    char searched[LINE_BUFFER_SIZE] = "";   // a bare name: every place looked in
};

// Looks for the program; false, with the problem, when none that can run
// was found.
bool findUsiProgram(const char* configured, UsiProgram& program);

// The problem in words that say what to do: "there is no file ...; give the
// full path of the engine's program file". Cut to fit `size`.
void describeProgramProblem(const char* configured, const UsiProgram& program, char* text, std::size_t size);

// A file that is there but cannot run here, in words that say what it is
// and what to do: "... is a text file, not a program: ...". Cut to fit
// `size`.
void describeNotAProgram(const char* path, char* text, std::size_t size);

// The file name of the program, without its directory: the engine's name
// for notices until it has told its own.
const char* programFileName(const char* path);

}  // namespace marvek
