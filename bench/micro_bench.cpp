// Micro-benchmarks of the bridge's per-cycle functions, each on the real
// code of marvek_core. They run in a scratch directory of their own.
//
// MARVEK_BENCH_MAX_RECORD (bytes) leaves out the game records larger than
// it, so a smoke run need not write 100 MB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "bonanza/output.h"
#include "exchange/command_file.h"
#include "exchange/game_record.h"
#include "records/csa_writer.h"
#include "records/keeper.h"
#include "records/kif_writer.h"
#include "records/page.h"
#include "shogi/notation.h"
#include "text/text_file.h"

namespace {

using namespace marvek;

// One line of a game record, as Bonanza appends it after each move.
constexpr std::string_view RECORD_LINE = "+7776FU\n";

void writeFile(const char* path, std::string_view text) {
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
    close(fd);
}

// A record of about `size` bytes, in lines, without an end marker.
void writeRecord(std::int64_t size) {
    std::string block;
    while (block.size() < (1 << 20)) block += "+7776FU\n-3334FU\n+2726FU\n-8384FU\n";
    int fd = open(GAME_RECORD_FILE, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    std::int64_t left = size;
    while (left > 0) {
        std::size_t piece = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(block.size())));
        piece -= piece % 8;  // whole lines only
        if (piece == 0) piece = 8;
        if (write(fd, block.data(), piece) != static_cast<ssize_t>(piece)) std::abort();
        left -= static_cast<std::int64_t>(piece);
    }
    close(fd);
}

// True (and the benchmark marked skipped) when the record is larger than
// MARVEK_BENCH_MAX_RECORD allows.
bool recordTooLarge(benchmark::State& state) {
    const char* limit = std::getenv("MARVEK_BENCH_MAX_RECORD");
    if (limit == nullptr || state.range(0) <= std::strtoll(limit, nullptr, 10)) return false;
    state.SkipWithError("record larger than MARVEK_BENCH_MAX_RECORD");
    return true;
}

// The steady state of a game: the GUI's last move stays in command.g2b and
// has been taken already.
void BM_pollCommandFile(benchmark::State& state) {
    writeFile(COMMAND_FILE, "+7776FU\n");
    char line[LINE_BUFFER_SIZE];
    char last[LINE_BUFFER_SIZE] = "+7776FU";
    for (auto _ : state) {
        benchmark::DoNotOptimize(pollCommandFile(line, last));
    }
}
BENCHMARK(BM_pollCommandFile);

// The cycle between two moves: the record has not changed since the last scan.
void BM_scanGameRecordUnchanged(benchmark::State& state) {
    if (recordTooLarge(state)) return;
    writeRecord(state.range(0));
    std::int64_t watermark = 0;
    while (scanGameRecord(watermark) == 0 && watermark < state.range(0)) {
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(scanGameRecord(watermark));
    }
    std::remove(GAME_RECORD_FILE);
}
BENCHMARK(BM_scanGameRecordUnchanged)->Arg(10 << 10)->Arg(100 << 20);

// A record that grows by one line per cycle; only the scan is timed, the
// append happens outside the measured time.
void BM_scanGameRecordGrowing(benchmark::State& state) {
    if (recordTooLarge(state)) return;
    writeRecord(state.range(0));
    std::int64_t watermark = 0;
    // The first scan of a large record reads it whole: not what a cycle does.
    while (scanGameRecord(watermark) == 0 && watermark < state.range(0)) {
    }
    int appender = open(GAME_RECORD_FILE, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (appender < 0) std::abort();
    for (auto _ : state) {
        if (write(appender, RECORD_LINE.data(), RECORD_LINE.size()) != static_cast<ssize_t>(RECORD_LINE.size())) {
            std::abort();
        }
        auto start = std::chrono::steady_clock::now();
        int found = scanGameRecord(watermark);
        auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(found);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    close(appender);
    std::remove(GAME_RECORD_FILE);
}
BENCHMARK(BM_scanGameRecordGrowing)->Arg(10 << 10)->Arg(1 << 20)->Arg(100 << 20)->UseManualTime();

// A full read of engine output: thinking lines, a heartbeat answer in the
// middle and the move line last, 4048 bytes in all, ending with a line feed.
std::string fullChunk() {
    std::string chunk;
    int line = 0;
    while (chunk.size() < LINE_BUFFER_SIZE - 200) {
        chunk += "  " + std::to_string(line % 10) + ".00  -12  +7776FU -3334FU +2726FU -8384FU +2625FU\r\n";
        if (++line == 20) chunk += "pong\r\n";
    }
    std::string last = "move3334FU\r\n";
    while (chunk.size() + last.size() < LINE_BUFFER_SIZE) chunk += ' ';
    chunk += last;
    if (chunk.size() != LINE_BUFFER_SIZE) std::abort();
    return chunk;
}

std::string chunkFor(const benchmark::State& state) {
    return state.range(0) == 6 ? std::string("pong\r\n") : fullChunk();
}

void BM_extractEngineMove(benchmark::State& state) {
    std::string chunk = chunkFor(state);
    char outgoing[LINE_BUFFER_SIZE];
    MoveLineCarry carry;
    for (auto _ : state) {
        benchmark::DoNotOptimize(extractEngineMove(outgoing, chunk, '+', carry));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_extractEngineMove)->Arg(6)->Arg(LINE_BUFFER_SIZE);

void BM_stripPongLines(benchmark::State& state) {
    std::string chunk = chunkFor(state);
    char transcript[TRANSCRIPT_BUFFER_SIZE];
    TranscriptCarry carry;
    for (auto _ : state) {
        benchmark::DoNotOptimize(stripPongLines(chunk, transcript, carry));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_stripPongLines)->Arg(6)->Arg(LINE_BUFFER_SIZE);

void BM_holdsPong(benchmark::State& state) {
    std::string chunk = chunkFor(state);
    PongTail tail;
    for (auto _ : state) {
        benchmark::DoNotOptimize(holdsPong(chunk, tail));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_holdsPong)->Arg(6)->Arg(LINE_BUFFER_SIZE);

// --- the kept game (RECORD_FOLDER:) --------------------------------------------

// A 300-ply game: the rooks go to and fro, so every move can be played; the
// engine plays White and says what it thinks of each of its moves, with a
// line of 20 moves.
constexpr int KEPT_PLIES = 300;
constexpr const char* KEPT_CYCLE[] = {"+2838HI", "-8272HI", "+3828HI", "-7282HI"};
constexpr const char* KEPT_PV =
    "8b7b 3h2h 7b8b 2h3h 8b7b 3h2h 7b8b 2h3h 8b7b 3h2h 7b8b 2h3h 8b7b 3h2h 7b8b 2h3h 8b7b 3h2h 7b8b 2h3h";

std::string keptRecordLine(int ply) {
    return std::string(KEPT_CYCLE[ply % 4]) + "\nT3      ,'000:00 \n";
}

SearchInfo keptView(int ply) {
    SearchInfo info;
    info.score.kind = ScoreKind::Centipawns;
    info.score.value = -40 - ply;
    info.depth = 22;
    info.seldepth = 30;
    info.nodes = 12345678;
    info.nps = 1500000;
    std::snprintf(info.pv, sizeof info.pv, "%s", KEPT_PV);
    return info;
}

// The whole game in a kept game, as the keeper holds it at its end.
std::unique_ptr<KeptGame> keptGame300() {
    auto game = std::make_unique<KeptGame>();
    std::snprintf(game->startTime, sizeof game->startTime, "2026/12/13 10:00:00");
    std::snprintf(game->blackName, sizeof game->blackName, "Player");
    std::snprintf(game->whiteName, sizeof game->whiteName, "Fairy-Stockfish 14");
    shogi::Board board = shogi::startPosition();
    for (int ply = 0; ply < KEPT_PLIES; ++ply) {
        KeptMove& move = game->moves[ply];
        move.move = shogi::parseCsaMove(board, KEPT_CYCLE[ply % 4]).move;
        shogi::applyMove(board, move.move);
        move.seconds = 3;
        move.byEngine = ply % 2 == 1;
        move.hasInfo = move.byEngine;
        move.info = keptView(ply);
    }
    game->plyCount = KEPT_PLIES;
    game->ending = GameEnding::Resigned;
    return game;
}

// One whole-file writer over the finished 300-ply game, into memory: the
// formatting alone.
void BM_writeKeptGame(benchmark::State& state) {
    using Writer = void (*)(const KeptGame&, TextSink&);
    constexpr Writer WRITERS[] = {writeKif, writeCsa, writeGamePage};
    Writer writer = WRITERS[state.range(0)];
    auto game = keptGame300();
    static char text[1 << 20];
    MemoryText memory{text, sizeof text};
    for (auto _ : state) {
        TextSink sink = memorySink(memory);
        writer(*game, sink);
        if (sink.failed) std::abort();
        benchmark::DoNotOptimize(memory.used);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * memory.used));
}
BENCHMARK(BM_writeKeptGame)->Arg(0)->Arg(1)->Arg(2)->ArgName("kif_csa_page");

// What each move costs the bridge with RECORD_FOLDER: set: a whole 300-ply
// game played into game.csa, the keeper reading it back and writing the
// three files (each to a temporary file renamed over the old one) after
// every move. The time per move is the game's time over its plies.
void BM_keepGamePerMove(benchmark::State& state) {
    auto keeper = std::make_unique<RecordKeeper>();
    KeeperSetup setup;
    setup.folder = "records";
    setup.playerName = "Player";
    startKeeping(*keeper, setup);
    std::string header = "'Fairy-Stockfish 14\n$START_TIME:2026/12/13 10:00:00\nPI\n+\n";
    for (auto _ : state) {
        std::FILE* record = std::fopen(GAME_RECORD_FILE, "wb");
        if (record == nullptr) std::abort();
        std::fputs(header.c_str(), record);
        shogi::Board board = shogi::startPosition();
        for (int ply = 0; ply < KEPT_PLIES; ++ply) {
            std::fputs(keptRecordLine(ply).c_str(), record);
            std::fflush(record);
            MoveReport report;
            report.ply = ply + 1;
            report.before = board;
            report.move = shogi::parseCsaMove(board, KEPT_CYCLE[ply % 4]).move;
            shogi::applyMove(board, report.move);
            report.hasInfo = true;
            report.info = keptView(ply);
            if (ply % 2 == 1) {
                keepEngineMove(*keeper, '-', &report);
            } else {
                keepGuiMove(*keeper, '+');
            }
        }
        std::fclose(record);
        keepNewGame(*keeper);
        state.PauseTiming();
        std::filesystem::remove_all("records");
        state.ResumeTiming();
    }
    state.counters["per_move"] =
        benchmark::Counter(KEPT_PLIES, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    std::remove(GAME_RECORD_FILE);
}
BENCHMARK(BM_keepGamePerMove)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // A scratch directory of our own, removed at the end.
    std::string base = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp";
    std::string directory = base + "/marvek-micro.XXXXXX";
    if (mkdtemp(directory.data()) == nullptr || chdir(directory.c_str()) != 0) {
        std::perror("marvek_micro_bench: scratch directory");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(COMMAND_FILE);
    if (chdir("/") != 0 || rmdir(directory.c_str()) != 0) std::perror("marvek_micro_bench: cleanup");
    return 0;
}
