/*
 * Keeps the game as it is played, in three files: .kifu, .csa and .html. Each engine or GUI move
 * re-reads the engine's game record file and rewrites all three files, but only when the ply
 * count, the count of engine views or the ending has changed since the last write. RecordKeeper
 * holds the per-game state: on/open/moved/gaveUp, the chosen name and the written* marks.
 * startKeeping must come first and calls beginGame. keepEngineMove and keepGuiMove follow for each
 * move, then endKeptGame. keepNewGame closes the current game as Abandoned before resetting. A
 * failure to make the folder or write a file stops keeping until the next game.
 */
#include "records/keeper.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

#include "exchange/game_record.h"
#include "platform/file.h"
#include "records/csa_writer.h"
#include "records/kif_writer.h"
#include "records/page.h"
#include "records/record_reader.h"
#include "text/sink.h"

namespace marvek {
namespace {

// The old engine's record names it on its first line; when it does not.
constexpr const char* OLD_ENGINE_NAME = "Bonanza";
// A path in the folder: the folder, a separator, a name with its suffix,
// an extension and ".tmp".
constexpr std::size_t PATH_SIZE = LINE_BUFFER_SIZE + RECORD_NAME_SIZE + 32;

// The keeper's one way to the console.
__attribute__((format(printf, 1, 2))) void tellConsole(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    // Flushed at once so warnings show even though stderr may be redirected to a buffered file.
    std::fflush(stderr);
}

void copyText(char* out, std::size_t size, const char* text) { std::snprintf(out, size, "%s", text); }

void localNow(char* out, std::size_t size) {
    std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    // On any failure the text is left empty, which callers treat as no time.
    if (local == nullptr || std::strftime(out, size, "%Y/%m/%d %H:%M:%S", local) == 0) out[0] = '\0';
}

void describePath(const char* path, char* out, std::size_t size) {
    // Falls back to the path as given when it cannot be made absolute.
    if (!platform::fullPath(path, out, size)) copyText(out, size, path);
}

void pathInFolder(const RecordKeeper& keeper, const char* name, const char* extension, char* out) {
    std::snprintf(out, PATH_SIZE, "%s/%s%s", keeper.folder, name, extension);
}

constexpr const char* EXTENSIONS[] = {".kifu", ".csa", ".html"};

bool anyFileNamed(const RecordKeeper& keeper, const char* name) {
    char path[PATH_SIZE];
    for (const char* extension : EXTENSIONS) {
        pathInFolder(keeper, name, extension, path);
        // A name counts as taken if any one of the three extensions exists for it.
        if (platform::pathExists(path)) return true;
    }
    return false;
}

// The game's name, with "-2", "-3" ... when an earlier game's files have it.
void chooseName(RecordKeeper& keeper) {
    char base[RECORD_NAME_SIZE];
    keptGameName(keeper.game, base, sizeof base);
    copyText(keeper.name, sizeof keeper.name, base);
    // Example: with "base.kifu" already present, the name tried next is "base-2", then "base-3".
    // The loop stops trying at "-999".
    for (int suffix = 2; anyFileNamed(keeper, keeper.name) && suffix < 1000; ++suffix) {
        char number[8];
        std::snprintf(number, sizeof number, "-%d", suffix % 1000);
        std::snprintf(keeper.name, sizeof keeper.name, "%.*s%s", static_cast<int>(RECORD_NAME_SIZE), base, number);
    }
}

void giveUp(RecordKeeper& keeper, const char* what, const char* path) {
    char full[PATH_SIZE];
    describePath(path, full, sizeof full);
    tellConsole("WARNING: the game cannot be kept: %s %s; this game goes on but is not kept. Make the folder "
                "writable (or free space on its disk), or set RECORD_FOLDER: in marvek.cfg to a folder you can "
                "write\n",
                full, what);
    // Checked by bringUpToDate, so nothing more is written for this game. Only beginGame clears
    // it.
    keeper.gaveUp = true;
}

std::size_t readRecordFile(RecordKeeper& keeper) {
    std::FILE* file = platform::openSharedFile(GAME_RECORD_FILE, platform::FileMode::Read);
    if (file == nullptr) return 0;
    // Unbuffered, since the whole file is taken by one fread into recordBytes. Bytes beyond that
    // buffer's size are not read.
    std::setvbuf(file, nullptr, _IONBF, 0);
    std::size_t length = std::fread(keeper.recordBytes, 1, sizeof keeper.recordBytes, file);
    std::fclose(file);
    // A file that cannot be opened reads as zero bytes, so the reader gets an empty record.
    return length;
}

// The names and who played what, from the GUI's side.
void fillPlayers(RecordKeeper& keeper, const RecordHeader& header) {
    KeptGame& game = keeper.game;
    const char* engine = header.engineName[0] != '\0' ? header.engineName : OLD_ENGINE_NAME;
    bool guiBlack = keeper.guiSide == shogi::Side::Black;
    copyText(game.blackName, sizeof game.blackName, guiBlack ? keeper.playerName : engine);
    copyText(game.whiteName, sizeof game.whiteName, guiBlack ? engine : keeper.playerName);
    // A move is the engine's exactly when its side differs from the GUI's.
    for (int ply = 0; ply < game.plyCount; ++ply) game.moves[ply].byEngine = game.moves[ply].move.side != keeper.guiSide;
    if (header.startTime[0] != '\0') copyText(game.startTime, sizeof game.startTime, header.startTime);
    // The header's start time wins. Otherwise an earlier one is kept, and only failing both is the
    // current time taken.
    if (game.startTime[0] == '\0') localNow(game.startTime, sizeof game.startTime);
}

// Reads game.csa and writes the files when anything changed. With
// `ending`, the game ends here: as the record shows, else as `ending`.
void bringUpToDate(RecordKeeper& keeper, bool ends, GameEnding ending) {
    if (!keeper.on || !keeper.open) return;
    KeptGame& game = keeper.game;
    RecordHeader header;
    RecordReading reading = readGameRecord(std::string_view(keeper.recordBytes, readRecordFile(keeper)), game, header);
    // The bad-line warning is given once per game, however often the record is re-read.
    if (reading.badLine != 0 && !keeper.recordWarned) {
        char path[PATH_SIZE];
        describePath(GAME_RECORD_FILE, path, sizeof path);
        tellConsole("WARNING: %s line %d: %s, so the kept game stops before it; the game record is written by the "
                    "engine: look at that line if the engine's record looks wrong\n",
                    path, reading.badLine, reading.reason);
        keeper.recordWarned = true;
    }
    if (ends) {
        keeper.open = false;
        // An ending read from the record is kept. Only when the record shows none is the given
        // ending used, with the GUI's side counted as the loser.
        if (game.ending == GameEnding::None) {
            game.ending = ending;
            game.loser = keeper.guiSide;
        }
    }
    // The end time is stamped once, at the first update that sees an ending.
    if (game.ending != GameEnding::None && game.endTime[0] == '\0') localNow(game.endTime, sizeof game.endTime);
    // A game without a move is no game to keep.
    if (keeper.gaveUp || !keeper.moved || game.plyCount == 0) return;
    // writtenPlies starts at -1 after beginGame, so the first game with moves always passes this
    // check and is written.
    if (game.plyCount == keeper.writtenPlies && keeper.views == keeper.writtenViews && game.ending == keeper.writtenEnding) {
        return;
    }
    fillPlayers(keeper, header);
    // The folder is made and the name chosen once per game, on its first write. Later writes reuse
    // the same files.
    if (keeper.name[0] == '\0') {
        if (!platform::makeDirectories(keeper.folder)) {
            giveUp(keeper, "cannot be made as a folder (a file may have its name, or its parent is read-only)",
                   keeper.folder);
            return;
        }
        chooseName(keeper);
    }
    char failed[PATH_SIZE];
    if (!writeKeptFiles(keeper, failed, sizeof failed)) {
        giveUp(keeper, "cannot be written", failed);
        return;
    }
    keeper.writtenPlies = game.plyCount;
    keeper.writtenViews = keeper.views;
    keeper.writtenEnding = game.ending;
}

void beginGame(RecordKeeper& keeper) {
    // A game is open only while keeping is on. Clearing hasInfo on every slot keeps views from an
    // earlier game out of this one.
    keeper.open = keeper.on;
    keeper.gaveUp = false;
    keeper.moved = false;
    keeper.recordWarned = false;
    keeper.guiSideKnown = false;
    keeper.guiSide = shogi::Side::Black;
    keeper.name[0] = '\0';
    keeper.writtenPlies = -1;
    keeper.writtenViews = 0;
    keeper.writtenEnding = GameEnding::None;
    keeper.views = 0;
    KeptGame& game = keeper.game;
    game.startTime[0] = '\0';
    game.endTime[0] = '\0';
    game.plyCount = 0;
    game.ending = GameEnding::None;
    for (KeptMove& move : game.moves) move.hasInfo = false;
}

using FileWriter = void (*)(const KeptGame&, TextSink&);

bool writeFile(const KeptGame& game, FileWriter writer, const char* path, const char* temporary) {
    std::FILE* file = platform::openSharedFile(temporary, platform::FileMode::Write);
    if (file == nullptr) return false;
    // A buffer of our own: the C library would otherwise allocate one.
    char buffer[8192];
    std::setvbuf(file, buffer, _IOFBF, sizeof buffer);
    TextSink sink = fileSink(file);
    writer(game, sink);
    // sink.failed and fflush are both checked before fclose, so a write error in the buffered data
    // counts as failure. fclose runs either way, which also releases the local buffer before
    // returning.
    bool written = !sink.failed && std::fflush(file) == 0;
    written = std::fclose(file) == 0 && written;
    // The real file is replaced only by a complete temporary file. On any failure the temporary is
    // removed and the old file stays.
    if (written && platform::replaceFile(temporary, path)) return true;
    platform::removeFile(temporary);
    return false;
}

}  // namespace

bool writeKeptFiles(RecordKeeper& keeper, char* failed, std::size_t size) {
    // The order here must match EXTENSIONS, which gives each writer its file.
    static constexpr FileWriter WRITERS[] = {writeKif, writeCsa, writeGamePage};
    for (std::size_t index = 0; index < 3; ++index) {
        char path[PATH_SIZE];
        char temporary[PATH_SIZE + 4];
        pathInFolder(keeper, keeper.name, EXTENSIONS[index], path);
        std::snprintf(temporary, sizeof temporary, "%s.tmp", path);
        // Stops at the first failure, leaving files already replaced in place. `failed` gets that
        // file's temporary path for the warning.
        if (!writeFile(keeper.game, WRITERS[index], path, temporary)) {
            copyText(failed, size, temporary);
            return false;
        }
    }
    return true;
}

void startKeeping(RecordKeeper& keeper, const KeeperSetup& setup) {
    // An empty folder turns keeping off for every game.
    keeper.on = setup.folder[0] != '\0';
    copyText(keeper.folder, sizeof keeper.folder, setup.folder);
    copyText(keeper.playerName, sizeof keeper.playerName, setup.playerName);
    keeper.game.timeKnown = setup.timeKnown;
    keeper.game.mainSeconds = setup.mainSeconds;
    keeper.game.byoyomiSeconds = setup.byoyomiSeconds;
    beginGame(keeper);
}

void noteGuiSide(RecordKeeper& keeper, char sign) {
    // The first valid sign decides the GUI's side for the game. Later signs are ignored.
    if (keeper.guiSideKnown || (sign != '+' && sign != '-')) return;
    keeper.guiSideKnown = true;
    keeper.guiSide = sign == '+' ? shogi::Side::Black : shogi::Side::White;
}

void keepEngineMove(RecordKeeper& keeper, char sign, const MoveReport* report) {
    if (!keeper.open) return;
    keeper.moved = true;
    // The engine plays the other side, so its sign is flipped to give the GUI's.
    if (sign == '+' || sign == '-') noteGuiSide(keeper, sign == '+' ? '-' : '+');
    // A view for ply n is stored in slot n-1. Plies outside 1..KEPT_MAX_PLIES are dropped.
    if (report != nullptr && report->hasInfo && report->ply >= 1 && report->ply <= KEPT_MAX_PLIES) {
        KeptMove& move = keeper.game.moves[report->ply - 1];
        move.hasInfo = true;
        move.info = report->info;
        // Counting views forces a rewrite when a move's view arrives after the move itself was
        // written.
        ++keeper.views;
    }
    bringUpToDate(keeper, false, GameEnding::None);
}

void keepGuiMove(RecordKeeper& keeper, char sign) {
    noteGuiSide(keeper, sign);
    // A move after the game was closed leaves nothing to write.
    keeper.moved = keeper.open;
    bringUpToDate(keeper, false, GameEnding::None);
}

void endKeptGame(RecordKeeper& keeper, GameEnding ending) { bringUpToDate(keeper, true, ending); }

void keepNewGame(RecordKeeper& keeper) {
    // The ending is used only if the record shows none. Abandoned appears as %CHUDAN in CSA.
    endKeptGame(keeper, GameEnding::Abandoned);
    beginGame(keeper);
}

}  // namespace marvek
