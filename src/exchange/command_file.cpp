#include "exchange/command_file.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/file.h"
#include "text/text_file.h"

namespace marvek {

int pollCommandFile(char* line, char* lastCommand, bool wholeLineOnly) {
    std::FILE* file = platform::openSharedFile(COMMAND_FILE, platform::FileMode::Read);
    if (file == nullptr) return -1;
    // A buffer of our own: the C library would otherwise ask the system for
    // the file's block size and allocate one on every poll.
    char streamBuffer[4096];
    std::setvbuf(file, streamBuffer, _IOFBF, sizeof streamBuffer);
    LineRead read = readTextLine(file, line, LINE_BUFFER_SIZE);
    // A line cut by a full buffer is as whole as it will ever be read.
    bool unfinished = !read.endedByLf && std::feof(file) != 0;
    // A directory in the file's place opens on POSIX but cannot be read.
    bool unreadable = std::ferror(file) != 0;
    std::fclose(file);
    if (unreadable) return -1;
    if (line[0] == '\0') return 0;
    if (wholeLineOnly && unfinished) return 0;
    if (std::strcmp(line, lastCommand) == 0) return 0;
    std::snprintf(lastCommand, LINE_BUFFER_SIZE, "%s", line);
    return 1;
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
