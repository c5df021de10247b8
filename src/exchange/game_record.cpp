#include "exchange/game_record.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "exchange/text_file.h"
#include "platform/platform.h"

namespace marvek {
namespace {

bool holdsEndMarker(std::string_view line) {
    return line.find("TORYO") != std::string_view::npos ||
           line.find("TSUMI") != std::string_view::npos;
}

// The record's length, or -1 when it cannot be told.
std::int64_t lengthOf(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    return static_cast<std::int64_t>(std::ftell(file));
}

}  // namespace

int scanGameRecord(std::int64_t& watermark) {
    std::FILE* file = platform::openSharedFile(GAME_RECORD_FILE, platform::FileMode::Read);
    if (file == nullptr) return 0;
    // A buffer of our own: the C library would otherwise ask the system for
    // the file's block size and allocate one on every scan.
    char streamBuffer[4096];
    std::setvbuf(file, streamBuffer, _IOFBF, sizeof streamBuffer);
    std::int64_t length = lengthOf(file);
    if (length <= watermark || std::fseek(file, static_cast<long>(watermark), SEEK_SET) != 0) {
        std::fclose(file);
        return 0;
    }
    int found = 0;
    char line[LINE_BUFFER_SIZE];
    for (;;) {
        LineRead read = readTextLine(file, line, sizeof line);
        if (!read.gotLine) break;
        bool marker = holdsEndMarker(line);
        // A line still being written is read again next time, whole, unless it
        // already shows the marker; a line longer than the buffer is taken in
        // pieces so the scan always moves on.
        bool complete = read.endedByLf || std::strlen(line) == sizeof line - 1 || marker;
        if (!complete) break;
        watermark += read.bytes;
        if (marker) {
            found = 1;
            break;
        }
    }
    std::fclose(file);
    return found;
}

}  // namespace marvek
