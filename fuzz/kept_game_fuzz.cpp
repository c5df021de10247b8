// game.csa of any bytes read back into a kept game, and the kept game
// written as KIF and CSA with the engine's views (scores and lines of any
// bytes) and named for its files. Nothing may crash or overrun; the name is
// safe on Windows; the CSA written reads back to the same game.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "records/csa_writer.h"
#include "records/kif_writer.h"
#include "records/record_name.h"
#include "records/record_reader.h"
#include "support.h"
#include "text/utf8.h"

using namespace marvek;
using marvek::fuzz::check;

namespace {

// Runs the writer into one static 4 MB buffer shared by every call, so the used bytes are copied
// into a string before the next call overwrites them; a sink that reports failure fails the input.
std::string written(const KeptGame& game, void (*writer)(const KeptGame&, TextSink&)) {
    static char text[4 << 20];
    MemoryText memory{text, sizeof text};
    TextSink sink = memorySink(memory);
    writer(game, sink);
    check(!sink.failed, "a kept game fits four megabytes");
    return std::string(text, memory.used);
}

// A name passes only with no byte below 0x20 and none of the characters Windows forbids in file
// names, not empty, not ending in a dot or space, valid UTF-8, and shorter than RECORD_NAME_SIZE
// so its NUL fits.
bool safeName(std::string_view name) {
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || std::strchr("\\/:*?\"<>|", c) != nullptr) return false;
    }
    return !name.empty() && name.back() != '.' && name.back() != ' ' && isUtf8Text(name) &&
           name.size() < RECORD_NAME_SIZE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Both games are allocated once and reset to KeptGame{} for each input before anything is read
    // into them.
    static auto game = std::make_unique<KeptGame>();
    static auto again = std::make_unique<KeptGame>();
    FuzzedDataProvider input(data, size);
    std::string record = input.ConsumeRandomLengthString(20000);
    *game = KeptGame{};
    RecordHeader header;
    RecordReading reading = readGameRecord(record, *game, header);
    check(game->plyCount >= 0 && game->plyCount <= KEPT_MAX_PLIES, "the plies fit the kept game", record);
    // A reading is refused exactly when badLine is nonzero, and a refusal must then carry a
    // non-empty reason.
    check((reading.badLine == 0) == (reading.reason[0] == '\0'), "a refusal has its reason", record);
    check(header.engineName[0] == '\0' || isUtf8Text(header.engineName), "the engine's name is UTF-8", record);

    // The "%s" form copies each text only up to its field's size and always terminates it, cutting
    // longer text.
    std::snprintf(game->startTime, sizeof game->startTime, "%s", header.startTime);
    // A player's name as PLAYER_NAME: takes it: UTF-8 text, no control character.
    std::string player = input.ConsumeRandomLengthString(200);
    // Text that is not valid UTF-8 becomes an empty name instead of being passed on.
    std::snprintf(game->blackName, sizeof game->blackName, "%s", isUtf8Text(player) ? player.c_str() : "");
    std::snprintf(game->whiteName, sizeof game->whiteName, "%s", header.engineName);
    // Views are drawn only while input lasts; later plies stay as the reading left them.
    for (int ply = 0; ply < game->plyCount && input.remaining_bytes() > 0; ++ply) {
        KeptMove& move = game->moves[ply];
        move.byEngine = input.ConsumeBool();
        move.hasInfo = input.ConsumeBool();
        move.info.score.kind = input.PickValueInArray({ScoreKind::None, ScoreKind::Centipawns, ScoreKind::Mate});
        move.info.score.value = input.ConsumeIntegral<std::int64_t>();
        move.info.score.mateLengthKnown = input.ConsumeBool();
        move.info.depth = input.ConsumeIntegral<int>();
        move.info.nodes = input.ConsumeIntegral<std::int64_t>();
        std::snprintf(move.info.pv, sizeof move.info.pv, "%s", input.ConsumeRandomLengthString(PV_TEXT_SIZE).c_str());
    }
    char name[RECORD_NAME_SIZE];
    keptGameName(*game, name, sizeof name);
    check(safeName(name), "the name is safe on Windows", name);

    // The KIF text is only checked to fit; the CSA text is read back into the second game and
    // compared.
    written(*game, writeKif);
    std::string csa = written(*game, writeCsa);
    *again = KeptGame{};
    RecordHeader reread;
    RecordReading back = readGameRecord(csa, *again, reread);
    check(back.badLine == 0 && again->plyCount == game->plyCount && again->ending == game->ending,
          "the CSA written reads back to the same game", csa);
    // Moves compare by squares, piece and seconds only; the views drawn above are not compared.
    for (int ply = 0; ply < game->plyCount; ++ply) {
        const shogi::Move& a = game->moves[ply].move;
        const shogi::Move& b = again->moves[ply].move;
        check(a.from.file == b.from.file && a.from.rank == b.from.rank && a.to.file == b.to.file &&
                  a.to.rank == b.to.rank && a.piece == b.piece && again->moves[ply].seconds == game->moves[ply].seconds,
              "each move and its time read back", csa);
    }
    return 0;
}
