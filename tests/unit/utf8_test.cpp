/*
 * Tests the UTF-8 validator, the encoding sniffer and the prefix cutter. The validator and the
 * sniffer each keep a state struct fed in pieces. Every case is run both whole and one byte at a
 * time, so a character or mark split between reads must give the same answer as one call.
 * utf8Prefix is checked as a plain function of text and byte limit.
 */
#include "text/utf8.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace marvek {
namespace {

// "将棋" in UTF-8 and in Shift_JIS (code page 932).
const std::string SHOGI_UTF8 = "\xE5\xB0\x86\xE6\xA3\x8B";
const std::string SHOGI_SJIS = "\x8F\xAB\x8A\xFB";
// The UTF-8 byte order mark, called "the mark" in the case names below.
const std::string MARK = "\xEF\xBB\xBF";

TEST(Utf8, ValidTextAndEveryKindOfFault) {
    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"empty", "", true},
        {"ASCII", "USI_ENGINE:C:\\e.exe\r\n", true},
        {"Japanese", "C:\\" + SHOGI_UTF8 + " \xE3\x82\xA8\xE3\x83\xB3\xE3\x82\xB8\xE3\x83\xB3", true},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        {"the highest code point", "\xF4\x8F\xBF\xBF", true},
        {"Shift_JIS", SHOGI_SJIS, false},
        {"code page 1252", "caf\xE9", false},
        {"a lone continuation byte", "a\x80", false},
        {"overlong two bytes", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"overlong four bytes", "\xF0\x80\x80\xAF", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
        {"a byte never in UTF-8", "\xF8\x88\x80\x80\x80", false},
        {"a character cut at the end", SHOGI_UTF8.substr(0, 4), false},
        {"a character cut by ASCII", "\xE5\xB0" "a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Utf8Check whole;
        checkUtf8(whole, c.bytes);
        // endsAsUtf8 judges the whole input only once it has all been fed. A text cut
        // mid-character fails even though every byte before the cut fitted.
        EXPECT_EQ(endsAsUtf8(whole), c.valid);
        // Pieces that end anywhere give what the whole gives.
        Utf8Check pieces;
        // One-byte pieces make the check carry a partly read character across calls.
        for (char byte : c.bytes) checkUtf8(pieces, std::string_view(&byte, 1));
        EXPECT_EQ(endsAsUtf8(pieces), c.valid);
    }
}

TEST(Utf8, AFileFromAWindowsEditorIsToldByItsBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
    };
    const std::string path = "USI_ENGINE:C:\\" + SHOGI_UTF8 + "\\engine.exe\r\n";
    // A leading mark gives Utf8 even before invalid bytes. Without one, Utf8 needs valid UTF-8
    // with at least one non-ASCII byte, so ASCII and empty text give Ansi. A mark later in the
    // file counts as valid non-ASCII UTF-8, while a mark cut to two bytes is a broken sequence.
    const std::vector<Case> cases = {
        {"Notepad's UTF-8 with a mark", MARK + path, TextEncoding::Utf8},
        {"UTF-8 without a mark", path, TextEncoding::Utf8},
        {"Japanese far into the file", std::string(5000, '#') + "\n" + path, TextEncoding::Utf8},
        {"a mark before Shift_JIS: the mark wins", MARK + SHOGI_SJIS, TextEncoding::Utf8},
        {"the mark alone", MARK, TextEncoding::Utf8},
        {"Shift_JIS", "USI_ENGINE:C:\\" + SHOGI_SJIS + "\\engine.exe\r\n", TextEncoding::Ansi},
        {"UTF-8 and one byte of code page 1252", path + "# caf\xE9\n", TextEncoding::Ansi},
        {"ASCII", "PRIORITY:0\n", TextEncoding::Ansi},
        {"empty", "", TextEncoding::Ansi},
        {"a mark cut short", "\xEF\xBBPRIORITY:2\n", TextEncoding::Ansi},
        {"a mark not at the start", "#" + MARK + "\n", TextEncoding::Utf8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encodingOf(c.bytes), c.encoding);
        EncodingSniff sniff;
        for (char byte : c.bytes) sniffEncoding(sniff, std::string_view(&byte, 1));
        EXPECT_EQ(sniffedEncoding(sniff), c.encoding);
    }
}

// utf8Prefix returns the longest length up to the limit that ends between characters. Two 3-byte
// characters cut at 5 give 3, and at 2 give 0. Bytes that are not UTF-8 are cut at the limit
// itself.
TEST(Utf8, APrefixCutsNoCharacter) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::size_t length;
    };
    const std::string smile = "\xF0\x9F\x98\x80";
    const std::vector<Case> cases = {
        {"abc", 10, 3},           {"abc", 2, 2},
        {SHOGI_UTF8, 6, 6},       {SHOGI_UTF8, 5, 3},
        {SHOGI_UTF8, 4, 3},       {SHOGI_UTF8, 3, 3},
        {SHOGI_UTF8, 2, 0},       {"a" + smile, 4, 1},
        {"a" + smile + "b", 5, 5},
        // Not UTF-8: cut where asked.
        {"\x80\x80\x80\x80\x80", 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " at " + std::to_string(c.limit));
        EXPECT_EQ(utf8Prefix(c.text, c.limit), c.length);
    }
}

}  // namespace
}  // namespace marvek
