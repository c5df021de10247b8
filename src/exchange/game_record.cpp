#include "exchange/game_record.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/file.h"

namespace marvek {
namespace {

constexpr std::size_t MARKER_LENGTH = 5;  // "TORYO", "TSUMI"

// One line of the record read byte by byte: no buffer bounds its length, a
// NUL is a character like any other, and CRs are dropped as in every text
// the bridge reads.
struct LineScan {
    char tail[MARKER_LENGTH] = {};  // the line's last characters
    std::size_t kept = 0;
    bool marker = false;
    long long bytes = 0;  // raw bytes, CRs and LF included
};

void takeByte(LineScan& line, int c) {
    ++line.bytes;
    if (c == '\r') return;
    if (line.kept == MARKER_LENGTH) {
        std::memmove(line.tail, line.tail + 1, MARKER_LENGTH - 1);
        --line.kept;
    }
    line.tail[line.kept++] = static_cast<char>(c);
    std::string_view seen(line.tail, line.kept);
    if (seen == "TORYO" || seen == "TSUMI") line.marker = true;
}

// True when the watermark stands inside a line: the rest of a marker line
// that was reported before its LF had arrived.
bool insideLine(std::FILE* file, std::int64_t watermark) {
    if (watermark == 0 || std::fseek(file, static_cast<long>(watermark - 1), SEEK_SET) != 0) return false;
    return std::getc(file) != '\n';
}

}  // namespace

int scanGameRecord(std::int64_t& watermark) {
    std::FILE* file = platform::openSharedFile(GAME_RECORD_FILE, platform::FileMode::Read);
    if (file == nullptr) return 0;
    // A buffer of our own: the C library would otherwise ask the system for
    // the file's block size and allocate one on every scan.
    char streamBuffer[4096];
    std::setvbuf(file, streamBuffer, _IOFBF, sizeof streamBuffer);
    std::int64_t length = platform::fileLength(file);
    // Shorter than what was read: the record was started afresh (the engine
    // empties it for a new game), so it is read again from its start.
    if (length >= 0 && length < watermark) watermark = 0;
    bool skipping = length > watermark && insideLine(file, watermark);
    if (length <= watermark || std::fseek(file, static_cast<long>(watermark), SEEK_SET) != 0) {
        std::fclose(file);
        return 0;
    }
    int found = 0;
    LineScan line;
    for (int c; (c = std::getc(file)) != EOF;) {
        takeByte(line, c);
        if (c != '\n') continue;
        watermark += line.bytes;
        if (line.marker && !skipping) {
            found = 1;
            break;
        }
        skipping = false;
        line = LineScan{};
    }
    // The last line has no LF yet. It is read again, whole, by the next scan,
    // unless it already shows a marker: that is reported now, once, and the
    // rest of its line is skipped when it comes.
    if (found == 0 && (skipping || line.marker)) {
        watermark += line.bytes;
        found = skipping ? 0 : 1;
    }
    std::fclose(file);
    return found;
}

}  // namespace marvek
