// The relay latency rounds, shared by the pong engines (bench/pong_engine.cpp
// on Linux, bench/windows/pong_engine.cpp under Wine): what a round
// exchanges, the delays it records, and the figures written at the end.
#pragma once

#include <algorithm>
#include <cstdio>

namespace latency {

constexpr long long MAX_ROUNDS = 1000;
constexpr const char* COMMAND_FILE = "command.g2b";
constexpr const char* REPLY_FILE = "command.b2g";

// What the rounds exchange, two of each taken in turn, so every round's line
// and reply are new ones.
struct RoundScript {
    const char* guiLines[2];
    const char* engineGets[2];  // the start of the line that shows the engine has the GUI's move
    const char* engineMoves[2];
    const char* replies[2];
};
constexpr RoundScript OLD_ENGINE_ROUNDS = {
    {"+7776FU\n", "+2726FU\n"}, {"7776FU", "2726FU"}, {"move3334FU\r\n", "move8384FU\r\n"},
    {"-3334FU\r", "-8384FU\r"}};
// The kings step back and forth: legal in every round, as the bridge checks.
constexpr RoundScript USI_ROUNDS = {
    {"+5968OU\n", "+6859OU\n"}, {"go ", "go "}, {"bestmove 5a4b\n", "bestmove 4b5a\n"}, {"-5142OU\r", "-4251OU\r"}};
// Two plies a round: a new game before the bridge's 1000 plies are reached.
constexpr long long USI_ROUNDS_PER_GAME = 400;
constexpr char USIOK[] = "id name pong\nusiok\n";
constexpr char READYOK[] = "readyok\n";

enum class Step { Warmup, AwaitReady, BeforeGuiLine, AwaitEngineLine, BeforeMove, AwaitReply, Done };

struct Delays {
    double values[MAX_ROUNDS];  // seconds
    long long count = 0;
};

// The q-quantile of the delays in milliseconds (sorts them).
inline double quantileMs(Delays& delays, double q) {
    if (delays.count == 0) return -1;
    std::sort(delays.values, delays.values + delays.count);
    long long at = static_cast<long long>(q * static_cast<double>(delays.count - 1) + 0.5);
    return delays.values[at] * 1000;
}

// The figures, one "key value" per line: rounds, seconds, cpu_pct (the
// bridge's CPU time as a share of one core; -1 when it could not be read)
// and each delay's median, p90 and max.
inline void writeFigures(const char* path, double seconds, long long cpuNanoseconds, Delays& toEngine,
                         Delays& toReply) {
    if (path == nullptr || path[0] == '\0') return;
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) return;
    double share = cpuNanoseconds < 0 ? -1 : static_cast<double>(cpuNanoseconds) / (seconds * 1e9) * 100;
    std::fprintf(file, "rounds %lld\nseconds %.3f\ncpu_pct %.4f\n", toReply.count, seconds, share);
    std::fprintf(file, "to_engine_ms_median %.3f\nto_engine_ms_p90 %.3f\nto_engine_ms_max %.3f\n",
                 quantileMs(toEngine, 0.5), quantileMs(toEngine, 0.9), quantileMs(toEngine, 1));
    std::fprintf(file, "to_reply_ms_median %.3f\nto_reply_ms_p90 %.3f\nto_reply_ms_max %.3f\n",
                 quantileMs(toReply, 0.5), quantileMs(toReply, 0.9), quantileMs(toReply, 1));
    std::fclose(file);
}

}  // namespace latency
