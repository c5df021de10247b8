/*
 * Writes the bridge's reply file through the platform's shared open and clears both mailbox files
 * when the mailbox is reset.
 */
#include "exchange/reply_file.h"

#include <cstdio>

#include "exchange/command_file.h"
#include "platform/file.h"
#include "text/text_file.h"

namespace marvek {

int writeReplyFile(const char* text) {
    std::FILE* file = platform::openSharedFile(REPLY_FILE, platform::FileMode::Write);
    if (file == nullptr) return -1;
    writeText(file, text);
    std::fclose(file);
    return 1;
}

int resetMailbox() {
    bool commandRemoved = platform::removeFile(COMMAND_FILE);
    bool replyRemoved = platform::removeFile(REPLY_FILE);
    // Both removals run before the result is formed; a file already missing counts as not removed,
    // so resetting an empty mailbox gives 1.
    return commandRemoved && replyRemoved ? 0 : 1;
}

}  // namespace marvek
