#include "engine/record.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace engine {

namespace {

// Trailing space included: the real engine writes it.
constexpr std::string_view kTimeLine = "T1      ,'000:01 \n";

void put(Record& r, std::string_view bytes) {
    if (r.file == nullptr || bytes.empty()) return;
    std::fwrite(bytes.data(), 1, bytes.size(), r.file);
    std::fflush(r.file);
}

void put_header_once(Record& r) {
    if (r.header_written) return;
    r.header_written = true;
    put(r, "'" + r.engine_name + "\n");
    put(r, "$START_TIME:" + r.start_time + "\n");
    put(r, "PI\n");
    put(r, "+\n");
}

}  // namespace

bool record_open(Record& r, const std::string& path, std::string_view engine_name, std::string_view start_time) {
    record_close(r);
    r = Record{};
    r.engine_name = std::string(engine_name);
    r.start_time = start_time.empty() ? local_time_now() : std::string(start_time);
    r.file = std::fopen(path.c_str(), "wb");
    return r.file != nullptr;
}

void record_close(Record& r) {
    if (r.file != nullptr) std::fclose(r.file);
    r.file = nullptr;
}

void record_move(Record& r, std::string_view move) {
    put_header_once(r);
    std::string line(1, r.ply % 2 == 0 ? '+' : '-');
    line += move;
    line += '\n';
    put(r, line);
    put(r, kTimeLine);
    ++r.ply;
}

void record_end(Record& r, std::string_view marker, int pieces, int pause_ms) {
    put_header_once(r);
    std::string line = "%" + std::string(marker) + "\n";
    if (pieces > 0 && static_cast<std::size_t>(pieces) < line.size()) {
        put(r, std::string_view(line).substr(0, static_cast<std::size_t>(pieces)));
        std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
        put(r, std::string_view(line).substr(static_cast<std::size_t>(pieces)));
    } else {
        put(r, line);
    }
    put(r, kTimeLine);
    r.ended = true;
}

std::string local_time_now() {
    std::time_t t = std::time(nullptr);
    std::tm tm_now{};
    if (const std::tm* p = std::localtime(&t)) tm_now = *p;
    char buf[32];
    std::size_t n = std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm_now);
    return std::string(buf, n);
}

}  // namespace engine
