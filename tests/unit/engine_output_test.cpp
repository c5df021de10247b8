/*
 * Tests the scanning of the old engine's output, fed chunk by chunk as reads deliver it.
 * extractEngineMove turns a completed "move" line into the GUI's reply with the sign opposite
 * sideMark, carrying a partial line in MoveLineCarry. stripPongLines takes "pong" answers out of
 * text bound for the transcript, holding back in TranscriptCarry a tail that may still become one.
 * holdsPong reports a pong once across reads through PongTail. Each carry must last across the
 * calls for one stream, and results must not depend on where reads are cut.
 */
#include "bonanza/output.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace marvek::test {
namespace {

// Feeds the chunks in order and collects every reply written.
std::vector<std::string> relay(const std::vector<std::string>& chunks, char sideMark = '+') {
    // One carry lasts across all chunks, so a move line split between reads is joined before it is
    // judged.
    MoveLineCarry carry;
    std::vector<std::string> replies;
    for (const std::string& chunk : chunks) {
        // The sentinel shows that a call finding no move leaves the output buffer as it was.
        char outgoing[LINE_BUFFER_SIZE] = "untouched";
        int found = extractEngineMove(outgoing, chunk, sideMark, carry);
        if (found == 1) {
            replies.emplace_back(outgoing);
        } else {
            EXPECT_STREQ(outgoing, "untouched");
        }
    }
    return replies;
}

using Replies = std::vector<std::string>;

TEST(ExtractEngineMove, RelaysTheFirstCompletedMoveLineWithTheEnginesSign) {
    // Only LF ends a line, so the CR before it stays in the reply; once a move is relayed, a
    // second line in the same chunk is not.
    EXPECT_EQ(relay({"move3334FU\r\ninfo tt 000:01\r\n"}, '+'), Replies{"-3334FU\r"});
    EXPECT_EQ(relay({"move3334FU\r\n"}, '-'), Replies{"+3334FU\r"});
    EXPECT_EQ(relay({"move3334FU\nmove8384FU\n"}), Replies{"-3334FU"});
    // Text after the first "move" is taken whatever precedes it; a line without "move" gives
    // nothing, even one holding a signed move.
    EXPECT_EQ(relay({"pong\r\nremove12 x\r\n"}), Replies{"-12 x\r"});  // inside a word
    EXPECT_EQ(relay({"info+0.00 -9394FU\r\nstatsatu=4\r\n"}), Replies{});
    // A second move line begun in one chunk and ended in the next is its own.
    EXPECT_EQ(relay({"move1\nmove2", "\n"}), (Replies{"-1", "-2"}));
}

TEST(ExtractEngineMove, NeverRelaysATruncatedMoveOrASignAlone) {
    EXPECT_EQ(relay({"move"}), Replies{});
    EXPECT_EQ(relay({"move\r\n", "move\n"}), Replies{});
    EXPECT_EQ(relay({"move33"}), Replies{});  // no LF ever came
    // An overlong line is dropped whole rather than cut, and its LF resets the carry so the next
    // line relays.
    std::string huge = "move" + std::string(LINE_BUFFER_SIZE, '7');
    EXPECT_EQ(relay({huge, huge, "\nmove1\n"}), Replies{"-1"});
    // Found by fuzzing: a NUL in the move text cut the reply short ("-33").
    using namespace std::string_literals;
    // The s literal keeps the NUL inside the string; such a move text gives no reply at all.
    EXPECT_EQ(relay({"move33\0" "34FU\r\n"s}), Replies{});
    EXPECT_EQ(relay({"move33", "\0" "34FU\r\n"s, "move1\n"}), Replies{"-1"});
}

TEST(ExtractEngineMove, SameReplyWhereverTheReadsAreCut) {
    const std::string output = "info+0.00 -3334FU\r\nmove3334FU\r\ninfo tt 000:01\r\npong\r\n";
    // Each pair of cuts, the second in steps of 3, must yield the one reply, never the info line's
    // "-3334FU".
    for (std::size_t first = 0; first <= output.size(); ++first) {
        for (std::size_t second = first; second <= output.size(); second += 3) {
            Replies replies = relay({output.substr(0, first), output.substr(first, second - first),
                                     output.substr(second)});
            EXPECT_EQ(replies, Replies{"-3334FU\r"}) << "cut at " << first << " and " << second;
        }
    }
}

std::string strip(const std::vector<std::string>& chunks) {
    TranscriptCarry carry;
    std::string kept;
    for (const std::string& chunk : chunks) {
        char transcript[TRANSCRIPT_BUFFER_SIZE];
        std::size_t count = stripPongLines(chunk, transcript, carry);
        EXPECT_EQ(transcript[count], '\0');
        kept.append(transcript, count);
    }
    // Text still held in the carry is added at the end, since it counts as kept.
    return kept + std::string(carry.text, carry.length);
}

TEST(StripPongLines, TakesOutEveryAnswerEndedByCrLfOrLfAndNothingElse) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"pong\r\n", ""},
        {"pong\r\npong\r\n", ""},
        {"Bonanza\r\npong\r\nmove3334FU\r\n", "Bonanza\r\nmove3334FU\r\n"},
        // An engine built for Linux ends its lines with LF alone.
        {"pong\n", ""},
        {"pong\npong\r\npong\n", ""},
        {"Bonanza\npong\nmove3334FU\n", "Bonanza\nmove3334FU\n"},
        {"pong\r", "pong\r"},  // cut off at the end of the output: stays
        {"pong\r\r\n", "pong\r\r\n"},
        {"pong \n", "pong \n"},
        {"PONG\r\n", "PONG\r\n"},
        {"ppong\n", "p"},
        // Engine text that only forms an answer once an answer is taken out
        // is engine text, not an answer: it stays.
        {"popong\r\nng\r\n", "pong\r\n"},
        {"popong\nng\n", "pong\n"},
    };
    for (const auto& [output, expected] : cases) EXPECT_EQ(strip({output}), expected) << output;
}

TEST(StripPongLines, SameTranscriptWhereverTheReadsAreCut) {
    const std::string output = "pong\r\ninfo\r\npopong\r\nng\r\npong\npong\rx\npong\r\npon";
    const std::string expected = strip({output});
    // Traced: the pong lines go, "popong\r\nng\r\n" leaves "pong\r\n", "pong\rx\n" is no answer,
    // and the final "pon" comes back from the carry.
    EXPECT_EQ(expected, "info\r\npong\r\npong\rx\npon");
    for (std::size_t first = 0; first <= output.size(); ++first) {
        for (std::size_t second = first; second <= output.size(); ++second) {
            EXPECT_EQ(strip({output.substr(0, first), output.substr(first, second - first), output.substr(second)}),
                      expected)
                << "cut at " << first << " and " << second;
        }
    }
}

TEST(StripPongLines, HoldsBackOnlyWhatMayStillBecomeAnAnswer) {
    TranscriptCarry carry;
    char transcript[TRANSCRIPT_BUFFER_SIZE];
    EXPECT_EQ(std::string(transcript, stripPongLines("info\r\npon", transcript, carry)), "info\r\n");
    EXPECT_EQ(std::string(transcript, stripPongLines("x", transcript, carry)), "ponx");
    EXPECT_EQ(carry.length, 0u);
    EXPECT_EQ(std::string(transcript, stripPongLines("pong", transcript, carry)), "");
    EXPECT_EQ(std::string(transcript, stripPongLines("\r", transcript, carry)), "");
    EXPECT_EQ(std::string(transcript, stripPongLines("\n", transcript, carry)), "");
    EXPECT_EQ(carry.length, 0u);
    // Held "pong\r" followed by "p" can no longer be an answer, so it is released while the new
    // "pong\n" is taken out.
    EXPECT_EQ(std::string(transcript, stripPongLines("pong\r", transcript, carry)), "");
    EXPECT_EQ(std::string(transcript, stripPongLines("pong\n", transcript, carry)), "pong\r");
}

TEST(HoldsPong, HearsAPongCutByTheReadBoundaryExactlyOnce) {
    const std::string output = "info\r\npong\r\nmore";
    // Both calls share one tail, so a pong cut at any point is heard in exactly one of them.
    for (std::size_t cut = 0; cut <= output.size(); ++cut) {
        PongTail tail;
        int heard = holdsPong(output.substr(0, cut), tail) ? 1 : 0;
        heard += holdsPong(output.substr(cut), tail) ? 1 : 0;
        EXPECT_EQ(heard, 1) << "cut at " << cut;
    }
    PongTail tail;
    EXPECT_FALSE(holdsPong("po", tail));
    EXPECT_FALSE(holdsPong("x", tail));
    EXPECT_FALSE(holdsPong("ng", tail));  // the bytes in between broke it
}

}  // namespace
}  // namespace marvek::test
