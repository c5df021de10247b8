// standin_page: a kept game's page without the bridge. `play` plays a real
// game against fairy-stockfish and writes its game sheet (game_sheet.h);
// `html` writes the page of a sheet with the bridge's own page writer.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "common/file.h"
#include "common/text.h"
#include "page/game_sheet.h"
#include "page/play.h"
#include "records/page.h"

namespace {

// Prints the reason and the usage text to stderr and returns 2, so a caller can end main with
// `return usage(...)`; 2 stays apart from the 1 used when a read, a play or a write fails.
int usage(const std::string& why) {
    std::fprintf(stderr,
                 "standin_page: %s\n"
                 "usage: standin_page play [--engine-side +|-] [--think-ms N] [--player-think-ms N]\n"
                 "                         [--player-skill -20..20] [--player-name NAME] [--max-plies N] SHEET\n"
                 "       standin_page html SHEET PAGE\n",
                 why.c_str());
    return 2;
}

// Returns true only when every byte was written and fclose also succeeded, since a buffered write
// can fail only at close.
bool writeWhole(const char* path, const std::string& bytes) {
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// The sheet is read whole and parsed before the page file is opened, so a sheet that fails to
// parse never creates or truncates the page. Each failing step prints one stderr line and returns
// 1.
int html(const char* sheetPath, const char* pagePath) {
    std::string text;
    std::FILE* in = std::fopen(sheetPath, "rb");
    if (in == nullptr || !file::readStream(in, text)) {
        if (in != nullptr) std::fclose(in);
        std::fprintf(stderr, "standin_page: cannot read %s\n", sheetPath);
        return 1;
    }
    std::fclose(in);
    // A fresh KeptGame, as readGameSheet requires of the game it fills.
    auto game = std::make_unique<marvek::KeptGame>();
    const page::SheetResult read = page::readGameSheet(text, *game);
    if (!read.ok) {
        std::fprintf(stderr, "standin_page: %s %s\n", sheetPath, read.error.c_str());
        return 1;
    }
    std::FILE* out = std::fopen(pagePath, "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "standin_page: cannot write %s\n", pagePath);
        return 1;
    }
    marvek::TextSink sink = marvek::fileSink(out);
    marvek::writeGamePage(*game, sink);
    // Both checks are needed: a failed write inside writeGamePage shows only through the sink's
    // flag, and buffered bytes may fail only at fclose.
    if (std::fclose(out) != 0 || sink.failed) {
        std::fprintf(stderr, "standin_page: writing %s failed\n", pagePath);
        return 1;
    }
    return 0;
}

// Arguments start at argv[2], after "play". A flag takes the next argument only when there is one,
// so a flag left last without a value falls through to "unknown option". The first bare argument
// not starting with '-' is the sheet path, and a second one is refused.
int play(int argc, char** argv) {
    page::PlayOptions o;
    const char* sheetPath = nullptr;
    for (int i = 2; i < argc; ++i) {
        const std::string_view a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--engine-side" && hasValue) {
            const std::string_view v = argv[++i];
            if (v != "+" && v != "-") return usage("--engine-side takes + or -");
            o.engineSide = v[0];
        } else if (a == "--think-ms" && hasValue) {
            if (!text::parseInt(argv[++i], o.thinkMs) || o.thinkMs < 1) return usage("bad --think-ms");
        } else if (a == "--player-think-ms" && hasValue) {
            if (!text::parseInt(argv[++i], o.playerThinkMs) || o.playerThinkMs < 1) return usage("bad --player-think-ms");
        } else if (a == "--player-skill" && hasValue) {
            if (!text::parseInt(argv[++i], o.playerSkill) || o.playerSkill < -20 || o.playerSkill > 20) {
                return usage("bad --player-skill");
            }
            // A skill also renames the player, e.g. --player-skill -5 gives "Fairy-Stockfish
            // (Skill Level -5)". A later --player-name replaces that name, and an earlier one is
            // overwritten by it.
            o.playerName = "Fairy-Stockfish (Skill Level " + std::to_string(o.playerSkill) + ")";
        } else if (a == "--player-name" && hasValue) {
            o.playerName = argv[++i];
        } else if (a == "--max-plies" && hasValue) {
            if (!text::parseInt(argv[++i], o.maxPlies) || o.maxPlies < 1) return usage("bad --max-plies");
        } else if (sheetPath == nullptr && !a.empty() && a[0] != '-') {
            sheetPath = argv[i];
        } else {
            return usage("unknown option " + std::string(a));
        }
    }
    if (sheetPath == nullptr) return usage("play needs the sheet to write");
    std::string sheet;
    std::string error;
    // The sheet goes to disk only after the whole game has been played, so a failure mid-game
    // leaves no file.
    if (!page::playGame(o, sheet, error)) {
        std::fprintf(stderr, "standin_page: %s\n", error.c_str());
        return 1;
    }
    if (!writeWhole(sheetPath, sheet)) {
        std::fprintf(stderr, "standin_page: cannot write %s\n", sheetPath);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // "play" parses its own arguments; "html" needs exactly a sheet path and a page path; anything
    // else prints the usage.
    if (argc >= 2 && std::strcmp(argv[1], "play") == 0) return play(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "html") == 0) return html(argv[2], argv[3]);
    return usage("expected play or html");
}
