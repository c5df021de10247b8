/*
 * Builds the base name a kept game's files share: the start time's digits, then each player's
 * name. Each piece goes through NameOut, which tracks how many bytes are used, keeps the text
 * NUL-ended and stops short of splitting a UTF-8 character. Each player's name is first cut to
 * PLAYER_PART bytes, then checked character by character. Trailing dots and blanks are stripped at
 * the end.
 */
#include "records/record_name.h"

#include <cstring>
#include <string_view>

#include "text/utf8.h"

namespace marvek {
namespace {

// 112 / 3 gives each player's name at most 37 bytes.
constexpr std::size_t PLAYER_PART = RECORD_NAME_SIZE / 3;

bool refusedByWindows(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || std::strchr("\\/:*?\"<>|", c) != nullptr;
}

struct NameOut {
    char* text;
    std::size_t size;
    std::size_t used = 0;
};

// Appends `piece` as far as it fits whole characters.
void append(NameOut& name, std::string_view piece) {
    // When only the NUL still fits, nothing more is appended.
    if (name.used + 1 >= name.size) return;
    std::size_t length = utf8Prefix(piece, name.size - 1 - name.used);
    std::memcpy(name.text + name.used, piece.data(), length);
    name.used += length;
    name.text[name.used] = '\0';
}

// A player's name, cut to its part; what Windows or UTF-8 refuses is "_".
void appendPlayer(NameOut& name, std::string_view player) {
    // A name that is empty after the cut becomes "_", so the name never shows "__vs_".
    player = player.substr(0, utf8Prefix(player, PLAYER_PART));
    if (player.empty()) player = "_";
    for (std::size_t at = 0; at < player.size();) {
        std::size_t length = 1;
        while (at + length < player.size() && (static_cast<unsigned char>(player[at + length]) & 0xC0) == 0x80) ++length;
        std::string_view character = player.substr(at, length);
        // A refused or malformed character is replaced by a single "_", however many bytes it had.
        append(name, refusedByWindows(character[0]) || !isUtf8Text(character) ? "_" : character);
        at += length;
    }
}

}  // namespace

void keptGameName(const KeptGame& game, char* out, std::size_t size) {
    if (size == 0) return;
    out[0] = '\0';
    NameOut name{out, size};
    char stamp[KEPT_TIME_SIZE] = "";
    std::size_t used = 0;
    // Keeps digits, turns the blank into '-' and drops '/' and ':'. So "2026/12/13 10:00:00"
    // becomes "20261213-100000". A start time with no digits falls back to "game".
    for (const char* c = game.startTime; *c != '\0' && used + 1 < sizeof stamp; ++c) {
        if (*c >= '0' && *c <= '9') stamp[used++] = *c;
        if (*c == ' ') stamp[used++] = '-';
    }
    stamp[used] = '\0';
    append(name, used > 0 ? stamp : "game");
    append(name, "_");
    appendPlayer(name, game.blackName);
    append(name, "_vs_");
    appendPlayer(name, game.whiteName);
    // Windows drops a trailing dot or blank and would name another file.
    while (name.used > 0 && (out[name.used - 1] == '.' || out[name.used - 1] == ' ')) out[--name.used] = '\0';
}

}  // namespace marvek
