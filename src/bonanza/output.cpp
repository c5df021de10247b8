#include "bonanza/output.h"

#include <algorithm>
#include <cstring>

namespace marvek {
namespace {

constexpr std::string_view MOVE_WORD = "move";
constexpr std::string_view PONG_WORD = "pong";
// The heartbeat's answer as a text-mode engine ends it on Windows, and as
// an engine built for Linux ends it.
constexpr std::string_view PONG_CRLF = "pong\r\n";
constexpr std::string_view PONG_LF = "pong\n";

// The length of the answer that text begins with, or 0.
std::size_t answerLength(std::string_view text) {
    if (text.starts_with(PONG_CRLF)) return PONG_CRLF.size();
    if (text.starts_with(PONG_LF)) return PONG_LF.size();
    return 0;
}

// True when text is not empty and could still grow into an answer.
bool beginsAnswer(std::string_view text) {
    return !text.empty() && text.size() < PONG_CRLF.size() &&
           (PONG_CRLF.starts_with(text) || PONG_LF.starts_with(text)) && answerLength(text) == 0;
}

// Remembers the line's last bytes (fewer than the word "move") so that a
// word cut by the chunk's end can still be found.
void keepLineTail(MoveLineCarry& carry, std::string_view piece) {
    char joined[2 * MOVE_WORD.size()];
    std::size_t kept = std::min(carry.length, MOVE_WORD.size() - 1);
    std::size_t added = std::min(piece.size(), MOVE_WORD.size() - 1);
    std::memcpy(joined, carry.text + carry.length - kept, kept);
    std::memcpy(joined + kept, piece.data() + piece.size() - added, added);
    std::size_t total = kept + added;
    std::size_t tail = std::min(total, MOVE_WORD.size() - 1);
    std::memcpy(carry.text, joined + total - tail, tail);
    carry.length = tail;
}

void appendMoveText(MoveLineCarry& carry, std::string_view piece) {
    // The reply needs room for the sign and the NUL besides the move text;
    // a NUL inside the text would cut the reply short, so such a move is
    // never relayed either.
    if (carry.tooLong || carry.length + piece.size() > LINE_BUFFER_SIZE - 2 ||
        piece.find('\0') != std::string_view::npos) {
        carry.tooLong = true;
        return;
    }
    std::memcpy(carry.text + carry.length, piece.data(), piece.size());
    carry.length += piece.size();
}

// Looks for "move" in the current line, given its carried tail and the next
// piece of it; on success starts the move text with what follows the word.
void findMoveWord(MoveLineCarry& carry, std::string_view piece) {
    char seam[2 * MOVE_WORD.size()];
    std::size_t front = std::min(piece.size(), MOVE_WORD.size() - 1);
    std::memcpy(seam, carry.text, carry.length);
    std::memcpy(seam + carry.length, piece.data(), front);
    std::string_view across(seam, carry.length + front);
    std::size_t at = across.find(MOVE_WORD);
    std::size_t textStart;
    if (at != std::string_view::npos) {
        textStart = at + MOVE_WORD.size() - carry.length;
    } else if ((at = piece.find(MOVE_WORD)) != std::string_view::npos) {
        textStart = at + MOVE_WORD.size();
    } else {
        keepLineTail(carry, piece);
        return;
    }
    carry.inMove = true;
    carry.tooLong = false;
    carry.length = 0;
    appendMoveText(carry, piece.substr(textStart));
}

// A line that ends right after "move" names no move: relaying it would hand
// the GUI a sign alone.
bool holdsMoveText(const MoveLineCarry& carry) {
    return std::string_view(carry.text, carry.length).find_first_not_of('\r') != std::string_view::npos;
}

}  // namespace

int extractEngineMove(char* outgoing, std::string_view chunk, char sideMark, MoveLineCarry& carry) {
    int found = 0;
    while (!chunk.empty()) {
        std::size_t lineFeed = chunk.find('\n');
        bool lineEnds = lineFeed != std::string_view::npos;
        std::string_view piece = chunk.substr(0, lineEnds ? lineFeed : chunk.size());
        chunk.remove_prefix(lineEnds ? lineFeed + 1 : chunk.size());

        if (carry.inMove) {
            appendMoveText(carry, piece);
        } else {
            findMoveWord(carry, piece);
        }
        if (!lineEnds) break;
        if (carry.inMove && !carry.tooLong && found == 0 && holdsMoveText(carry)) {
            outgoing[0] = sideMark == '+' ? '-' : '+';
            std::memcpy(outgoing + 1, carry.text, carry.length);
            outgoing[1 + carry.length] = '\0';
            found = 1;
        }
        carry.length = 0;
        carry.inMove = false;
        carry.tooLong = false;
    }
    return found;
}

std::size_t stripPongLines(std::string_view chunk, char* transcript, TranscriptCarry& carry) {
    std::size_t used = 0;
    auto take = [&](std::string_view bytes) {
        std::memcpy(transcript + used, bytes.data(), bytes.size());
        used += bytes.size();
    };
    // The carried bytes are a proper beginning of an answer; completing it
    // takes the rest of that line from the chunk.
    if (carry.length > 0) {
        char seam[sizeof carry.text + PONG_CRLF.size()];
        std::size_t added = std::min(chunk.size(), PONG_CRLF.size());
        std::memcpy(seam, carry.text, carry.length);
        std::memcpy(seam + carry.length, chunk.data(), added);
        std::string_view joined(seam, carry.length + added);
        if (std::size_t answer = answerLength(joined); answer > 0) {
            chunk.remove_prefix(answer - carry.length);
            carry.length = 0;
        } else if (beginsAnswer(joined)) {
            std::memcpy(carry.text, joined.data(), joined.size());
            carry.length = joined.size();
            transcript[0] = '\0';
            return 0;
        } else {
            take(std::string_view(carry.text, carry.length));
            carry.length = 0;
        }
    }
    std::size_t from = 0;
    for (std::size_t at; (at = chunk.find(PONG_WORD, from)) != std::string_view::npos;) {
        std::size_t answer = answerLength(chunk.substr(at));
        if (answer == 0) {
            from = at + 1;
            continue;
        }
        take(chunk.substr(0, at));
        chunk.remove_prefix(at + answer);
        from = 0;
    }
    // Hold back the longest end of the chunk that begins an answer.
    std::size_t hold = std::min(chunk.size(), sizeof carry.text);
    while (hold > 0 && !beginsAnswer(chunk.substr(chunk.size() - hold))) --hold;
    take(chunk.substr(0, chunk.size() - hold));
    std::memcpy(carry.text, chunk.data() + chunk.size() - hold, hold);
    carry.length = hold;
    transcript[used] = '\0';
    return used;
}

bool holdsPong(std::string_view chunk, PongTail& tail) {
    constexpr std::string_view PONG = PONG_WORD;
    char seam[2 * PONG.size()];
    std::size_t front = std::min(chunk.size(), PONG.size() - 1);
    std::memcpy(seam, tail.text, tail.length);
    std::memcpy(seam + tail.length, chunk.data(), front);
    bool heard = std::string_view(seam, tail.length + front).find(PONG) != std::string_view::npos ||
                 chunk.find(PONG) != std::string_view::npos;
    // Keep the last three bytes of everything read so far.
    char joined[2 * PONG.size()];
    std::size_t added = std::min(chunk.size(), PONG.size() - 1);
    std::memcpy(joined, tail.text, tail.length);
    std::memcpy(joined + tail.length, chunk.data() + chunk.size() - added, added);
    std::size_t total = tail.length + added;
    tail.length = std::min(total, PONG.size() - 1);
    std::memcpy(tail.text, joined + total - tail.length, tail.length);
    return heard;
}

}  // namespace marvek
