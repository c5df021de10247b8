/*
 * Writes the game record for a USI engine session. startRecord closes any open file, clears the
 * header flag and both sides' totals, stamps the local start time, and opens GAME_RECORD_FILE for
 * writing. recordLine writes the header before its first line, then the line and its time line,
 * flushing each time. closeRecord releases the file. With no open file, the writes are dropped but
 * the totals still grow.
 */
#include "usi/record.h"

#include <ctime>

#include "platform/file.h"
#include "text/text_file.h"

namespace marvek {
namespace {

void put(UsiRecord& record, const char* text, int length) {
    // A negative length from a failed snprintf, or a zero one, writes nothing.
    if (record.file == nullptr || length <= 0) return;
    std::fwrite(text, 1, static_cast<std::size_t>(length), record.file);
}

void putHeaderOnce(UsiRecord& record) {
    if (record.headerWritten) return;
    record.headerWritten = true;
    char header[256];
    int length = std::snprintf(header, sizeof header, "'%s\n$START_TIME:%s\nPI\n+\n", record.engineName,
                               record.startTime);
    // On truncation, snprintf returns the full length, so it is cut to the text actually in the
    // buffer.
    if (length >= static_cast<int>(sizeof header)) length = static_cast<int>(sizeof header) - 1;
    put(record, header, length);
}

}  // namespace

// The time line: "T<seconds>" padded to eight places, then the mover's total
// as minutes and seconds, and a trailing space, as the old engine writes it.
void recordLine(UsiRecord& record, std::string_view text, int side, std::int64_t seconds) {
    putHeaderOnce(record);
    if (seconds < 0) seconds = 0;
    // side indexes usedSeconds and must be 0 or 1; it is not checked.
    record.usedSeconds[side] += seconds;
    std::int64_t total = record.usedSeconds[side];
    char line[LINE_BUFFER_SIZE];
    // For seconds 5 and a total of 125, the time line is "T5      ,'002:05 ": the seconds are
    // padded to seven places, followed by 2 minutes and 05 seconds.
    int length = std::snprintf(line, sizeof line, "%.*s\nT%-7lld,'%03lld:%02lld \n", static_cast<int>(text.size()),
                               text.data(), static_cast<long long>(seconds), static_cast<long long>(total / 60),
                               static_cast<long long>(total % 60));
    if (length >= static_cast<int>(sizeof line)) length = static_cast<int>(sizeof line) - 1;
    put(record, line, length);
    if (record.file != nullptr) std::fflush(record.file);
}

bool startRecord(UsiRecord& record) {
    closeRecord(record);
    record.headerWritten = false;
    record.usedSeconds[0] = record.usedSeconds[1] = 0;
    std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    // If the local time cannot be had or formatted, startTime is left empty.
    if (local == nullptr || std::strftime(record.startTime, sizeof record.startTime, "%Y/%m/%d %H:%M:%S", local) == 0) {
        record.startTime[0] = '\0';
    }
    record.file = platform::openSharedFile(GAME_RECORD_FILE, platform::FileMode::Write);
    return record.file != nullptr;
}


void closeRecord(UsiRecord& record) {
    if (record.file != nullptr) std::fclose(record.file);
    // With file reset to null, a second call does nothing.
    record.file = nullptr;
}

}  // namespace marvek
