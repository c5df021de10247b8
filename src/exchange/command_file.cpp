#include "exchange/command_file.h"

#include <cstdio>
#include <cstring>

#include "platform/file.h"
#include "text/text_file.h"

namespace marvek {
namespace {

// Whether the line gathered counts: an empty line never does, nor the one
// taken last time, since the GUI leaves its line in place until it writes
// the next.
int takeIfNew(const char* line, char* lastCommand) {
    if (line[0] == '\0') return 0;
    if (std::strcmp(line, lastCommand) == 0) return 0;
    std::snprintf(lastCommand, LINE_BUFFER_SIZE, "%s", line);
    return 1;
}

}  // namespace

int pollCommandFile(char* line, char* lastCommand, bool wholeLineOnly) {
    std::FILE* file = platform::openSharedFile(COMMAND_FILE, platform::FileMode::Read);
    if (file == nullptr) return -1;
    // A buffer of our own: the C library would otherwise ask the system for
    // the file's block size and allocate one on every poll.
    char streamBuffer[4096];
    std::setvbuf(file, streamBuffer, _IOFBF, sizeof streamBuffer);
    // The first line's bytes in pieces up to its LF (any number of CRs may
    // come before its characters), no further than its kept characters need.
    char raw[LINE_BUFFER_SIZE];
    LineGather gather;
    gatherLine(gather, line, LINE_BUFFER_SIZE, {});
    while (!gather.ended && gather.length < LINE_BUFFER_SIZE - 1) {
        std::size_t got = readRawLine(file, raw, sizeof raw);
        if (got == 0) break;
        gatherLine(gather, line, LINE_BUFFER_SIZE, std::string_view(raw, got));
    }
    // A line cut by a full buffer is as whole as it will ever be read.
    bool unfinished = !gather.ended && gather.length < LINE_BUFFER_SIZE - 1;
    // A directory in the file's place opens on POSIX but cannot be read.
    bool unreadable = std::ferror(file) != 0;
    std::fclose(file);
    if (unreadable) return -1;
    if (wholeLineOnly && unfinished) return 0;
    return takeIfNew(line, lastCommand);
}

int parseCommandFile(std::string_view bytes, char* line, char* lastCommand) {
    LineGather gather;
    gatherLine(gather, line, LINE_BUFFER_SIZE, bytes);
    return takeIfNew(line, lastCommand);
}

GuiCommandKind classifyCommand(const char* line) {
    std::string_view text(line);
    if (text.starts_with("/NEW")) return GuiCommandKind::New;
    if (text.starts_with("/EXIT")) return GuiCommandKind::Exit;
    if (text.starts_with("/MOVE")) return GuiCommandKind::Move;
    return GuiCommandKind::None;
}

int isResignCommand(const char* line) {
    return std::string_view(line).starts_with("%TORYO") ? 1 : 0;
}

}  // namespace marvek
