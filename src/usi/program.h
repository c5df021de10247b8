// Finding the program that USI_ENGINE names, written as users write it: a
// full path; a path with a directory, taken from the engine directory; or a
// bare name, looked for where users put engines: in the engine directory,
// then beside the bridge's own program, then on PATH (on Windows a name
// without an extension is also tried with ".exe").
#pragma once

#include <cstddef>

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
};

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

// The file name of the program, without its directory: the engine's name
// for notices until it has told its own.
const char* programFileName(const char* path);

}  // namespace marvek
