/*
 * Resolves the configured engine text to a program file and, when none can run, records why, then
 * turns that reason into advice. findUsiProgram sends text without a separator to findBareName,
 * which tries the engine directory, the folder platform::ownDirectory gives, then PATH, through a
 * Search that keeps the first runnable candidate, or else the first one present. Text with a
 * separator is made a full path and tried once. Afterwards an absence problem may become
 * LoneQuote, a non-executable file may become NotAProgram, and the directory is cut from the path.
 * describeProgramProblem reads the UsiProgram filled this way.
 */
#include "usi/program.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/file.h"
#include "platform/process.h"
#include "text/format.h"

namespace marvek {
namespace {

// Any separator makes the text a path that fullPath alone resolves; only text with none is
// searched for in several places.
bool isBare(const char* path) {
    for (const char* c = path; *c != '\0'; ++c) {
        if (platform::isPathSeparator(*c)) return false;
    }
    return true;
}

// Only the part after the last separator counts, so "dir.d/engine" has no extension. The dot must
// not be the first character, so ".engine" has none either.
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
    // Reached only for a value outside the five listed states, which is then reported as Missing.
    return ProgramProblem::Missing;
}

// The search, one candidate file at a time: the first that can run is
// taken; the first that is there but cannot run is kept for the message.
struct Search {
    UsiProgram& program;
    // Set once a candidate has been written into program; later files that cannot run then leave
    // it alone, so the message names the first one met.
    bool noted = false;

    // A missing candidate changes nothing and returns false. A runnable one always overwrites
    // program, even over a noted file that cannot run. Returns true only when the candidate can
    // run.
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
        // Nothing more to try when the system adds no extension or the name has one already;
        // otherwise "engine" is tried again as "engine" followed by that extension.
        if (extension[0] == '\0' || hasExtension(candidate)) return false;
        char extended[LINE_BUFFER_SIZE];
        int length = std::snprintf(extended, sizeof extended, "%s%s", candidate, extension);
        // A joined name that snprintf would cut short is not tried at all, so no truncated path is
        // ever inspected.
        return length > 0 && static_cast<std::size_t>(length) < sizeof extended && consider(extended, place);
    }
};

// The configured text names no file; was a quote left at one end of it?
bool hasLoneQuote(const char* configured) {
    std::size_t length = std::strlen(configured);
    bool atStart = length > 0 && configured[0] == '"';
    bool atEnd = length > 0 && configured[length - 1] == '"';
    // '"C:\e\engine.exe' has a quote at the start only, so this gives true; '"a"' has two and
    // gives false. A lone '"' sets both flags, and only the second clause catches it.
    return atStart != atEnd || (length == 1 && atStart);
}

// Builds the value from the last byte down, so the lowest address ends up least significant: bytes
// 0x80 0 0 0 give 0x80. There is no bounds check; callers keep at + width within bytes.
std::uint32_t littleEndian(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = width; i > 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i - 1]);
    return value;
}

// Printable text as editors write it: no control characters but the
// usual blanks and line ends (bytes of UTF-8 and of the ANSI code pages
// are above them).
bool isText(std::string_view head) {
    // An empty head, such as that of an empty or unreadable file, is never text, so it ends up as
    // Other.
    if (head.empty()) return false;
    for (char c : head) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f') return false;
        if (byte == 0x7f) return false;
    }
    return true;
}

bool findBareName(const char* name, UsiProgram& program) {
    Search search{program};
    char candidate[LINE_BUFFER_SIZE];
    char engineDirectory[LINE_BUFFER_SIZE] = "";
    char ownDirectory[LINE_BUFFER_SIZE] = "";
    // engineDirectory is the full path of ".", the current directory. If either fullPath call
    // fails, this place is skipped and the message may show an empty directory.
    if (platform::fullPath(".", engineDirectory, sizeof engineDirectory) &&
        platform::fullPath(name, candidate, sizeof candidate) &&
        search.considerNamed(candidate, "in the engine directory")) {
        return true;
    }
    if (platform::ownDirectory(ownDirectory, sizeof ownDirectory)) {
        char joined[LINE_BUFFER_SIZE];
        // A joined path too long for the buffer skips this place rather than trying a cut one.
        int length = std::snprintf(joined, sizeof joined, "%s/%s", ownDirectory, name);
        if (length > 0 && static_cast<std::size_t>(length) < sizeof joined &&
            platform::fullPath(joined, candidate, sizeof candidate) &&
            search.considerNamed(candidate, "beside marvek")) {
            return true;
        }
    }
    // Written only once neither directory gave a runnable file.
    formatInto(program.searched, sizeof program.searched,
                  "the engine directory (%s), the folder of marvek (%s) and PATH", engineDirectory, ownDirectory);
    // The PATH result goes through consider, not considerNamed, so no extension is added here.
    if (platform::findOnPath(name, candidate, sizeof candidate) && search.consider(candidate, "on PATH")) return true;
    // A file found somewhere that cannot run keeps its own problem rather than NotFound.
    if (!search.noted) program.problem = ProgramProblem::NotFound;
    return false;
}

}  // namespace

ProgramKind programKindOf(std::string_view head) {
    if (head.starts_with("\x7f" "ELF")) return ProgramKind::Elf;
    if (head.starts_with("#!")) return ProgramKind::Script;
    if (head.starts_with("MZ")) {
        // The PE header's place is at 0x3C; its optional header, 24 bytes
        // on, holds the subsystem at 68 in both its 32- and 64-bit forms.
        if (head.size() < 0x40) return ProgramKind::Dos;
        // The offset stored at 0x3C says where the PE signature lies. With pe = 0x80, the
        // subsystem word is read at 0x80 + 92 = 220, which needs 222 bytes in head.
        std::size_t pe = littleEndian(head, 0x3C, 4);
        constexpr std::size_t SUBSYSTEM_AT = 24 + 68;
        // head.size() is at least 0x40 here, so the subtraction cannot wrap; the 4-byte signature
        // must lie wholly within what was read.
        if (pe > head.size() - 4 || head.substr(pe, 4) != std::string_view("PE\0\0", 4)) return ProgramKind::Dos;
        // A header beyond the bytes read is taken as a console program.
        if (pe + SUBSYSTEM_AT + 2 > head.size()) return ProgramKind::WindowsConsole;
        constexpr std::uint32_t WINDOWS_GUI = 2;
        return littleEndian(head, pe + SUBSYSTEM_AT, 2) == WINDOWS_GUI ? ProgramKind::WindowsWindowed
                                                                        : ProgramKind::WindowsConsole;
    }
    // A byte-order mark leads many a text file saved on Windows.
    if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
    return isText(head) ? ProgramKind::Text : ProgramKind::Other;
}

ProgramKind inspectProgramKind(const char* path) {
    std::FILE* file = platform::openSharedFile(path, platform::FileMode::Read);
    // A file that cannot be opened is reported as Other, like one that is no program.
    if (file == nullptr) return ProgramKind::Other;
    char head[PROGRAM_HEAD_SIZE];
    // Reads at most PROGRAM_HEAD_SIZE bytes; a shorter file or a failed read gives a shorter,
    // possibly empty, view.
    std::size_t count = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return programKindOf(std::string_view(head, count));
}

void describeNotAProgram(const char* path, char* text, std::size_t size) {
    switch (inspectProgramKind(path)) {
        case ProgramKind::Text:
            formatInto(text, size, "%s is a text file, not a program: name the engine's program file (on Windows "
                       "its .exe)", path);
            break;
        case ProgramKind::Other:
            formatInto(text, size, "%s is not a program: name the engine's program file (on Windows its .exe)",
                       path);
            break;
        case ProgramKind::WindowsConsole:
        case ProgramKind::WindowsWindowed:
            formatInto(text, size, "%s is a Windows program, which does not run on this system: put a build of "
                       "the engine for this system there", path);
            break;
        case ProgramKind::Elf:
            formatInto(text, size, "%s is a Linux program, which does not run on this system: put a build of the "
                       "engine for this system there", path);
            break;
        // Dos and Script kinds come here.
        default:
            formatInto(text, size, "%s is not a program for this system: put a build of the engine for this "
                       "system there", path);
            break;
    }
}

// Returns a pointer into path just after its last separator: path itself when there is none, and
// an empty string when path ends with one.
const char* programFileName(const char* path) {
    const char* name = path;
    for (const char* c = path; *c != '\0'; ++c) {
        if (platform::isPathSeparator(*c)) name = c + 1;
    }
    return name;
}

bool findUsiProgram(const char* configured, UsiProgram& program) {
    // Each call starts from an empty path and the None problem, so nothing carries over from an
    // earlier search.
    program = UsiProgram{};
    bool found = false;
    if (isBare(configured)) {
        found = findBareName(configured, program);
    } else {
        char full[LINE_BUFFER_SIZE];
        program.place = "as given";
        // When fullPath fails, path stays empty and the message names the configured text instead.
        if (!platform::fullPath(configured, full, sizeof full)) {
            program.problem = ProgramProblem::DirectoryMissing;
        } else {
            Search search{program};
            found = search.considerNamed(full, "as given");
            // No file at all: the full path is still stored so that the Missing message can name
            // it.
            if (!search.noted) {
                formatInto(program.path, sizeof program.path, "%s", full);
                program.problem = ProgramProblem::Missing;
            }
        }
    }
    bool absent = program.problem == ProgramProblem::NotFound || program.problem == ProgramProblem::Missing ||
                  program.problem == ProgramProblem::DirectoryMissing;
    // LoneQuote replaces only the three absence problems; a file that exists keeps its own
    // problem.
    if (!found && absent && hasLoneQuote(configured)) program.problem = ProgramProblem::LoneQuote;
    // The execute permission would not make a document run.
    if (program.problem == ProgramProblem::NotExecutable) {
        ProgramKind kind = inspectProgramKind(program.path);
        // ELF files and scripts keep NotExecutable, whose message suggests chmod +x; any other
        // kind becomes NotAProgram.
        if (kind != ProgramKind::Elf && kind != ProgramKind::Script) program.problem = ProgramProblem::NotAProgram;
    }
    // The engine runs in its program's own directory, where USI engines look
    // for their evaluation files and books.
    formatInto(program.directory, sizeof program.directory, "%s", program.path);
    char* name = const_cast<char*>(programFileName(program.directory));
    // The copy is cut at its last separator: "/opt/e/engine" becomes "/opt/e". With the separator
    // first, "/engine" keeps "/". Without a separator, the text is left as it was.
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
            describeNotAProgram(program.path, text, size);
            break;
        case ProgramProblem::LoneQuote:
            formatInto(text, size, "the path has a double quote at its %s only; put it between two double quotes, "
                       "or write it without any", configured[0] == '"' ? "start" : "end");
            break;
    }
}

}  // namespace marvek
