#include "usi/program.h"

#include <cstdio>
#include <cstring>

#include "platform/file.h"
#include "platform/process.h"
#include "text/format.h"

namespace marvek {
namespace {

bool isBare(const char* path) {
    for (const char* c = path; *c != '\0'; ++c) {
        if (platform::isPathSeparator(*c)) return false;
    }
    return true;
}

bool hasExtension(const char* path) {
    const char* name = programFileName(path);
    const char* dot = std::strrchr(name, '.');
    return dot != nullptr && dot != name;
}

ProgramProblem problemOf(platform::ProgramFile state) {
    switch (state) {
        case platform::ProgramFile::Runnable: return ProgramProblem::None;
        case platform::ProgramFile::Missing: return ProgramProblem::Missing;
        case platform::ProgramFile::Directory: return ProgramProblem::IsDirectory;
        case platform::ProgramFile::NotExecutable: return ProgramProblem::NotExecutable;
        case platform::ProgramFile::NotAProgram: return ProgramProblem::NotAProgram;
    }
    return ProgramProblem::Missing;
}

// The search, one candidate file at a time: the first that can run is
// taken; the first that is there but cannot run is kept for the message.
struct Search {
    UsiProgram& program;
    bool noted = false;

    bool consider(const char* candidate, const char* place) {
        platform::ProgramFile state = platform::inspectProgramFile(candidate);
        if (state == platform::ProgramFile::Missing) return false;
        if (state != platform::ProgramFile::Runnable && noted) return false;
        formatInto(program.path, sizeof program.path, "%s", candidate);
        program.place = place;
        program.problem = problemOf(state);
        noted = true;
        return state == platform::ProgramFile::Runnable;
    }

    // The file as named and, where the system adds one, with its extension.
    bool considerNamed(const char* candidate, const char* place) {
        if (consider(candidate, place)) return true;
        const char* extension = platform::programExtension();
        if (extension[0] == '\0' || hasExtension(candidate)) return false;
        char extended[LINE_BUFFER_SIZE];
        int length = std::snprintf(extended, sizeof extended, "%s%s", candidate, extension);
        return length > 0 && static_cast<std::size_t>(length) < sizeof extended && consider(extended, place);
    }
};

bool findBareName(const char* name, UsiProgram& program) {
    Search search{program};
    char candidate[LINE_BUFFER_SIZE];
    char engineDirectory[LINE_BUFFER_SIZE] = "";
    char ownDirectory[LINE_BUFFER_SIZE] = "";
    if (platform::fullPath(".", engineDirectory, sizeof engineDirectory) &&
        platform::fullPath(name, candidate, sizeof candidate) &&
        search.considerNamed(candidate, "in the engine directory")) {
        return true;
    }
    if (platform::ownDirectory(ownDirectory, sizeof ownDirectory)) {
        char joined[LINE_BUFFER_SIZE];
        int length = std::snprintf(joined, sizeof joined, "%s/%s", ownDirectory, name);
        if (length > 0 && static_cast<std::size_t>(length) < sizeof joined &&
            platform::fullPath(joined, candidate, sizeof candidate) &&
            search.considerNamed(candidate, "beside marvek")) {
            return true;
        }
    }
    formatInto(program.searched, sizeof program.searched,
                  "the engine directory (%s), the folder of marvek (%s) and PATH", engineDirectory, ownDirectory);
    if (platform::findOnPath(name, candidate, sizeof candidate) && search.consider(candidate, "on PATH")) return true;
    if (!search.noted) program.problem = ProgramProblem::NotFound;
    return false;
}

}  // namespace

const char* programFileName(const char* path) {
    const char* name = path;
    for (const char* c = path; *c != '\0'; ++c) {
        if (platform::isPathSeparator(*c)) name = c + 1;
    }
    return name;
}

bool findUsiProgram(const char* configured, UsiProgram& program) {
    program = UsiProgram{};
    bool found = false;
    if (isBare(configured)) {
        found = findBareName(configured, program);
    } else {
        char full[LINE_BUFFER_SIZE];
        program.place = "as given";
        if (!platform::fullPath(configured, full, sizeof full)) {
            program.problem = ProgramProblem::DirectoryMissing;
            return false;
        }
        Search search{program};
        found = search.considerNamed(full, "as given");
        if (!search.noted) {
            formatInto(program.path, sizeof program.path, "%s", full);
            program.problem = ProgramProblem::Missing;
        }
    }
    // The engine runs in its program's own directory, where USI engines look
    // for their evaluation files and books.
    formatInto(program.directory, sizeof program.directory, "%s", program.path);
    char* name = const_cast<char*>(programFileName(program.directory));
    if (name > program.directory) name[name - 1 == program.directory ? 0 : -1] = '\0';
    return found;
}

void describeProgramProblem(const char* configured, const UsiProgram& program, char* text, std::size_t size) {
    switch (program.problem) {
        case ProgramProblem::None:
            formatInto(text, size, "%s, found %s", program.path, program.place);
            break;
        case ProgramProblem::NotFound:
            formatInto(text, size, "there is no program \"%s\" in %s; put the engine into the engine directory, or "
                          "give the full path of its program file", configured, program.searched);
            break;
        case ProgramProblem::Missing:
            formatInto(text, size, "there is no file %s; give the full path of the engine's program file",
                          program.path);
            break;
        case ProgramProblem::DirectoryMissing:
            formatInto(text, size, "the directory of \"%s\" does not exist; give the full path of the engine's "
                          "program file", configured);
            break;
        case ProgramProblem::IsDirectory:
            formatInto(text, size, "%s is a directory; give the path of the engine's program file in it",
                          program.path);
            break;
        case ProgramProblem::NotExecutable:
            formatInto(text, size, "%s is not executable: chmod +x %s", program.path, program.path);
            break;
        case ProgramProblem::NotAProgram:
            formatInto(text, size, "%s is not a program for this system: put a build of the engine for this "
                          "system there", program.path);
            break;
    }
}

}  // namespace marvek
