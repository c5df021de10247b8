/*
 * Writes game.csa in CSA form. The header (name, start time, PI, +) is written lazily before the
 * first move or end marker, so the file stays empty until then. Each move line gets its sign from
 * the ply parity and is followed by a fixed time line. recordOpen resets all state and must come
 * first.
 */
#include "engine/record.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace engine {

namespace {

// Trailing space included: the real engine writes it.
constexpr std::string_view TIME_LINE = "T1      ,'000:01 \n";

// Flushing after each write lets a reader polling the file see each line at once; a null file,
// left by a failed open, makes every write do nothing.
void put(Record& r, std::string_view bytes) {
    if (r.file == nullptr || bytes.empty()) return;
    std::fwrite(bytes.data(), 1, bytes.size(), r.file);
    std::fflush(r.file);
}

void putHeaderOnce(Record& r) {
    if (r.headerWritten) return;
    r.headerWritten = true;
    put(r, "'" + r.engineName + "\n");
    put(r, "$START_TIME:" + r.startTime + "\n");
    put(r, "PI\n");
    put(r, "+\n");
}

}  // namespace

bool recordOpen(Record& r, const std::string& path, std::string_view engineName, std::string_view startTime) {
    recordClose(r);
    r = Record{};
    r.engineName = std::string(engineName);
    r.startTime = startTime.empty() ? localTimeNow() : std::string(startTime);
    r.file = std::fopen(path.c_str(), "wb");
    return r.file != nullptr;
}

void recordClose(Record& r) {
    if (r.file != nullptr) std::fclose(r.file);
    r.file = nullptr;
}

void recordMove(Record& r, std::string_view move) {
    putHeaderOnce(r);
    // Ply 0 is '+', ply 1 '-': after three moves, ply is 3, so the fourth gets '-'.
    std::string line(1, r.ply % 2 == 0 ? '+' : '-');
    line += move;
    line += '\n';
    put(r, line);
    put(r, TIME_LINE);
    ++r.ply;
}

void recordEnd(Record& r, std::string_view marker, int pieces, int pauseMs) {
    putHeaderOnce(r);
    std::string line = "%" + std::string(marker) + "\n";
    // For "%TORYO\n" (7 bytes), pieces 3 writes "%TO", pauses, then "RYO\n"; pieces 7 or more
    // writes the line whole.
    if (pieces > 0 && static_cast<std::size_t>(pieces) < line.size()) {
        put(r, std::string_view(line).substr(0, static_cast<std::size_t>(pieces)));
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        put(r, std::string_view(line).substr(static_cast<std::size_t>(pieces)));
    } else {
        put(r, line);
    }
    put(r, TIME_LINE);
    r.ended = true;
}

std::string localTimeNow() {
    std::time_t t = std::time(nullptr);
    std::tm tmNow{};
    if (const std::tm* p = std::localtime(&t)) tmNow = *p;
    char buf[32];
    std::size_t n = std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tmNow);
    return std::string(buf, n);
}

}  // namespace engine
