#include "text/utf8.h"

namespace marvek {

void checkUtf8(Utf8Check& check, std::string_view bytes) {
    for (char c : bytes) {
        if (!check.valid) return;
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) check.beyondAscii = true;
        if (check.pending > 0) {
            if (byte < check.low || byte > check.high) {
                check.valid = false;
                return;
            }
            --check.pending;
            check.low = 0x80;
            check.high = 0xBF;
            continue;
        }
        if (byte < 0x80) continue;
        // The lead byte sets how many bytes follow and, where some second
        // bytes would make an overlong form, a surrogate or a code point
        // beyond U+10FFFF, the narrower range of the second.
        if (byte >= 0xC2 && byte <= 0xDF) {
            check.pending = 1;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            check.pending = 2;
            if (byte == 0xE0) check.low = 0xA0;
            if (byte == 0xED) check.high = 0x9F;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            check.pending = 3;
            if (byte == 0xF0) check.low = 0x90;
            if (byte == 0xF4) check.high = 0x8F;
        } else {
            check.valid = false;
        }
    }
}

bool endsAsUtf8(const Utf8Check& check) { return check.valid && check.pending == 0; }

void sniffEncoding(EncodingSniff& sniff, std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size() && sniff.seen < UTF8_BYTE_ORDER_MARK.size(); ++i, ++sniff.seen) {
        sniff.mark = sniff.mark && bytes[i] == UTF8_BYTE_ORDER_MARK[sniff.seen];
    }
    checkUtf8(sniff.utf8, bytes);
}

TextEncoding sniffedEncoding(const EncodingSniff& sniff) {
    bool marked = sniff.mark && sniff.seen == UTF8_BYTE_ORDER_MARK.size();
    return marked || (sniff.utf8.beyondAscii && endsAsUtf8(sniff.utf8)) ? TextEncoding::Utf8 : TextEncoding::Ansi;
}

TextEncoding encodingOf(std::string_view bytes) {
    EncodingSniff sniff;
    sniffEncoding(sniff, bytes);
    return sniffedEncoding(sniff);
}

std::size_t utf8Prefix(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text.size();
    // Back over at most three continuation bytes to the start of the
    // character that the limit would cut.
    std::size_t end = limit;
    for (int back = 0; back < 3 && end > 0; ++back) {
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80) return end;
        --end;
    }
    return (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 ? end : limit;
}

bool isUtf8Text(std::string_view text) {
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
    }
    Utf8Check check;
    checkUtf8(check, text);
    return endsAsUtf8(check);
}

}  // namespace marvek
