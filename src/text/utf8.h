// UTF-8, the encoding of marvek's text inside, and how a file written on
// Windows tells which encoding it is in.
#pragma once

#include <cstddef>
#include <string_view>

namespace marvek {

// A check of bytes, which may come in pieces, for valid UTF-8: no stray or
// missing continuation byte, no overlong form, no surrogate, nothing above
// U+10FFFF.
struct Utf8Check {
    bool valid = true;
    bool beyondAscii = false;       // a byte of 0x80 or more was seen
    int pending = 0;                // continuation bytes still owed
    unsigned char low = 0x80;       // the range the next continuation byte
    unsigned char high = 0xBF;      // must lie in
};
void checkUtf8(Utf8Check& check, std::string_view bytes);
// True when every byte fed so far is valid UTF-8 and no character is cut.
bool endsAsUtf8(const Utf8Check& check);

// The encodings a text file from a Windows user's editor comes in.
enum class TextEncoding { Utf8, Ansi };

// The encoding of a text file, told from its bytes, which may come in
// pieces: a UTF-8 byte-order mark (Notepad), or valid UTF-8 with a byte
// beyond ASCII, is UTF-8; anything else was written in the system's ANSI
// code page (plain ASCII reads the same either way).
struct EncodingSniff {
    Utf8Check utf8;
    std::size_t seen = 0;  // bytes fed so far, up to the mark's length
    bool mark = true;      // the bytes seen so far begin a byte-order mark
};
void sniffEncoding(EncodingSniff& sniff, std::string_view bytes);
TextEncoding sniffedEncoding(const EncodingSniff& sniff);
// The same for bytes all in memory.
TextEncoding encodingOf(std::string_view bytes);

// The length of the longest start of text, at most `limit` bytes, that
// cuts no UTF-8 character (bytes that are not UTF-8 are taken as they are).
std::size_t utf8Prefix(std::string_view text, std::size_t limit);

// True when `text` is valid UTF-8 with no control character: a name that
// can go into a file name and a record as it is.
bool isUtf8Text(std::string_view text);

inline constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";

}  // namespace marvek
