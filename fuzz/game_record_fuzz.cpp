// game.csa as the engine writes it, in pieces of any size, scanned after
// each piece as the bridge does once per cycle (and again while it reports,
// as later cycles would). Every marker line must be reported exactly once.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "exchange/game_record.h"
#include "support.h"

using namespace marvek;
using marvek::fuzz::check;

namespace {

// Lines holding TORYO or TSUMI, as the bridge reads lines: CRs dropped.
// `complete` counts only lines with their LF; otherwise a last line still
// being written counts too.
std::size_t markerLines(std::string_view record, bool complete) {
    std::size_t count = 0;
    for (std::size_t start = 0; start < record.size();) {
        std::size_t lineFeed = record.find('\n', start);
        if (lineFeed == std::string_view::npos && complete) break;
        std::size_t end = lineFeed == std::string_view::npos ? record.size() : lineFeed;
        std::string line;
        for (char c : record.substr(start, end - start)) {
            if (c != '\r') line += c;
        }
        if (line.find("TORYO") != std::string::npos || line.find("TSUMI") != std::string::npos) ++count;
        start = end + 1;
    }
    return count;
}

std::size_t scanUntilQuiet(std::int64_t& watermark, std::string_view record) {
    std::size_t reports = 0;
    for (int scan = 0; scan < 100000; ++scan) {
        int found = scanGameRecord(watermark);
        check(watermark >= 0 && watermark <= static_cast<std::int64_t>(record.size()),
              "the watermark stays inside the record", record);
        if (found == 0) return reports;
        ++reports;
    }
    marvek::fuzz::fail("the scan never settles", record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    marvek::fuzz::enterScratchDirectory(nullptr);
    FuzzedDataProvider input(data, size);
    std::remove(GAME_RECORD_FILE);
    std::string record;
    std::int64_t watermark = 0;
    std::size_t reports = 0;
    while (input.remaining_bytes() > 0) {
        std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, 3 * 4048);
        std::string piece = input.ConsumeBytesAsString(length);
        marvek::fuzz::appendToFile(GAME_RECORD_FILE, piece);
        record += piece;
        reports += scanUntilQuiet(watermark, record);
        check(reports <= markerLines(record, false), "nothing is reported without a marker line", record);
        check(reports >= markerLines(record, true), "a complete marker line is reported at once", record);
    }
    // The last line ends.
    marvek::fuzz::appendToFile(GAME_RECORD_FILE, "\n");
    record += '\n';
    reports += scanUntilQuiet(watermark, record);
    check(reports == markerLines(record, true), "each marker line is reported exactly once", record);
    return 0;
}
