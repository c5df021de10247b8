// The engine's output, cut into reads wherever the pipe cuts it, through the
// three filters the bridge applies to each read: the move relay, the
// transcript filter and the pong test. Each result is checked against what
// the whole output says, read in one piece.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bonanza/output.h"
#include "support.h"

using namespace marvek;
using marvek::fuzz::check;

namespace {

struct MoveLine {
    std::size_t lineFeedAt;  // where in the output the line ends
    std::string text;        // after the line's first "move", up to the LF
};

// Every complete line holding "move" with a move text the reply can carry:
// not only CRs, no NUL, and short enough for the sign and the NUL beside it.
std::vector<MoveLine> relayableMoveLines(std::string_view output) {
    std::vector<MoveLine> lines;
    for (std::size_t start = 0, lineFeed; (lineFeed = output.find('\n', start)) != std::string_view::npos;
         start = lineFeed + 1) {
        std::string_view line = output.substr(start, lineFeed - start);
        std::size_t word = line.find("move");
        if (word == std::string_view::npos) continue;
        std::string_view text = line.substr(word + 4);
        if (text.find_first_not_of('\r') == std::string_view::npos) continue;
        if (text.size() > LINE_BUFFER_SIZE - 2 || text.find('\0') != std::string_view::npos) continue;
        lines.push_back({lineFeed, std::string(text)});
    }
    return lines;
}

// The output with every heartbeat answer ("pong\r\n" or "pong\n") taken
// out, left to right; text that only forms one after a removal stays.
std::string withoutPongLines(std::string_view output) {
    std::string kept;
    std::size_t from = 0;
    for (std::size_t at; (at = output.find("pong", from)) != std::string_view::npos;) {
        std::string_view rest = output.substr(at + 4);
        std::size_t end = rest.starts_with("\r\n") ? 2 : rest.starts_with("\n") ? 1 : 0;
        if (end == 0) {
            from = at + 1;
            continue;
        }
        kept.append(output.substr(0, at));
        output.remove_prefix(at + 4 + end);
        from = 0;
    }
    kept.append(output);
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const char sideMark = input.ConsumeBool() ? '+' : '-';
    const char engineSign = sideMark == '+' ? '-' : '+';
    // The reads: never empty (an empty read is no output), never more than
    // the bridge asks for.
    std::vector<std::string> reads;
    while (input.remaining_bytes() > 0) {
        std::size_t length = input.ConsumeIntegralInRange<std::size_t>(1, LINE_BUFFER_SIZE);
        std::string read = input.ConsumeBytesAsString(length);
        if (read.empty()) break;
        reads.push_back(std::move(read));
    }
    std::string output;
    for (const std::string& read : reads) output += read;
    const std::vector<MoveLine> moveLines = relayableMoveLines(output);

    MoveLineCarry moveCarry;
    TranscriptCarry transcriptCarry;
    PongTail pongTail;
    std::string transcript;
    std::size_t readStart = 0;
    std::size_t nextMoveLine = 0;
    std::size_t pongsSearchedFrom = 0;
    for (const std::string& read : reads) {
        const std::size_t readEnd = readStart + read.size();

        // The reply is the first move line this read completes, whole.
        char outgoing[LINE_BUFFER_SIZE] = "untouched";
        int found = extractEngineMove(outgoing, read, sideMark, moveCarry);
        while (nextMoveLine < moveLines.size() && moveLines[nextMoveLine].lineFeedAt < readStart) ++nextMoveLine;
        bool completes = nextMoveLine < moveLines.size() && moveLines[nextMoveLine].lineFeedAt < readEnd;
        check(found == (completes ? 1 : 0), "a read relays exactly when it completes a move line", output);
        if (completes) {
            std::string expected = engineSign + moveLines[nextMoveLine].text;
            check(outgoing == expected, "the reply is the sign and the whole move text", outgoing);
        } else {
            check(std::string_view(outgoing) == "untouched", "no reply leaves the buffer alone");
        }

        char kept[TRANSCRIPT_BUFFER_SIZE];
        std::size_t count = stripPongLines(read, kept, transcriptCarry);
        check(count < TRANSCRIPT_BUFFER_SIZE && kept[count] == '\0', "the transcript text is terminated");
        transcript.append(kept, count);

        // A pong is heard in the read where its last byte arrives.
        bool ends = false;
        for (std::size_t at; (at = output.find("pong", pongsSearchedFrom)) != std::string::npos && at + 3 < readEnd;) {
            ends = ends || at + 3 >= readStart;
            pongsSearchedFrom = at + 1;
        }
        check(holdsPong(read, pongTail) == ends, "a pong is heard in the read that completes it", output);
        readStart = readEnd;
    }
    transcript.append(transcriptCarry.text, transcriptCarry.length);
    check(transcript == withoutPongLines(output), "the transcript is the output less its pong lines", output);
    return 0;
}
