/*
 * Brings a USI engine up in two steps that must run in order. awaitUsiok sends "usi" and reads
 * until "usiok" within a fixed deadline; takeHelloLine collects the id lines, the options and the
 * first and last non-blank lines. awaitReadyok then sends "isready" and waits as long as the
 * engine keeps printing. Both share the caller's LineCarry, write every line to the transcript and
 * flush it after each read. describeStartFailure turns their result into words.
 */
#include "usi/handshake.h"

#include <algorithm>
#include <cstdio>

#include "platform/clock.h"
#include "text/format.h"
#include "text/words.h"

namespace marvek {
namespace {

void copyLine(char* target, std::size_t size, std::string_view line) {
    // Copies at most size - 1 characters by length, since the view is not NUL-terminated; size
    // must be at least 1.
    formatInto(target, size, "%.*s", static_cast<int>(std::min(line.size(), size - 1)), line.data());
}

void takeHelloLine(UsiHello& hello, std::string_view line, bool& usiok) {
    // Every whole line counts, blank ones too, so any output at all turns a timeout from Silent
    // into NoUsiok.
    ++hello.lines;
    std::string_view rest;
    std::string_view word = firstWord(line, rest);
    // Only lines with a word are kept as the first and last lines.
    if (!word.empty()) {
        if (hello.firstLine[0] == '\0') copyLine(hello.firstLine, sizeof hello.firstLine, line);
        copyLine(hello.lastLine, sizeof hello.lastLine, line);
    }
    std::string_view after;
    if (word == "id") {
        std::string_view kind = firstWord(rest, after);
        // `after` is the rest of the line behind "name", so a name of several words is kept whole.
        if (kind == "name") copyLine(hello.name, sizeof hello.name, after);
        if (kind == "author") copyLine(hello.author, sizeof hello.author, after);
    } else if (word == "option") {
        addDeclaredOption(hello.options, rest);
    } else if (word == "usiok") {
        usiok = true;
    }
}

}  // namespace

UsiStartFailure awaitUsiok(EngineLink link, LineCarry& lines, UsiHello& hello) {
    char chunk[LINE_BUFFER_SIZE + 1];
    sendToEngine(link.channel, "usi\n");
    const std::int64_t start = platform::monotonicMilliseconds();
    bool usiok = false;
    for (;;) {
        // The deadline runs from the sending of "usi" and does not move, so the engine gets 10 s
        // in all however much it prints.
        std::int64_t left = start + USI_HANDSHAKE_MS - platform::monotonicMilliseconds();
        // A time-out with no whole line taken counts as Silent.
        if (left <= 0) return hello.lines == 0 ? UsiStartFailure::Silent : UsiStartFailure::NoUsiok;
        bool ended = false;
        std::size_t count = readFromEngineWithin(link.channel, chunk, static_cast<int>(left), ended);
        forEachLine(lines, std::string_view(chunk, count), [&](const EngineLine& piece) {
            appendEngineLine(link.transcript, piece.raw);
            // Pieces go to the transcript raw. A piece is parsed only once it is a whole line, and
            // lines after "usiok" in the same read are logged but not parsed.
            if (piece.whole && !usiok) takeHelloLine(hello, piece.line, usiok);
        });
        flushTranscript(link.transcript);
        hello.elapsedMs = platform::monotonicMilliseconds() - start;
        // "usiok" is tested before the end of the output, so an engine that answered and then
        // ended in the same read counts as answered.
        if (usiok) return UsiStartFailure::None;
        if (ended) return UsiStartFailure::EndedBeforeUsiok;
    }
}

UsiStartFailure awaitReadyok(EngineLink link, LineCarry& lines, UsiLoad& load) {
    char chunk[LINE_BUFFER_SIZE + 1];
    sendToEngine(link.channel, "isready\n");
    const std::int64_t start = platform::monotonicMilliseconds();
    std::int64_t heard = start;
    bool readyok = false;
    for (;;) {
        // The deadline slides. Each read with output moves `heard`, so an engine printing every 59
        // s may load for any time, while 60 s of silence ends the wait.
        std::int64_t left = heard + USI_READY_SILENCE_MS - platform::monotonicMilliseconds();
        if (left <= 0) return UsiStartFailure::NoReadyok;
        bool ended = false;
        std::size_t count = readFromEngineWithin(link.channel, chunk, static_cast<int>(left), ended);
        // Any bytes count as output here, even part of a line.
        if (count > 0) heard = platform::monotonicMilliseconds();
        forEachLine(lines, std::string_view(chunk, count), [&](const EngineLine& piece) {
            std::string_view rest;
            std::string_view word = piece.whole ? firstWord(piece.line, rest) : std::string_view{};
            // Only a line that is "readyok" alone counts; the early return keeps it out of the
            // transcript.
            if (!readyok && word == "readyok" && rest.empty()) {
                readyok = true;
                return;
            }
            appendEngineLine(link.transcript, piece.raw);
            // After "readyok", the lines still reach the transcript but are not counted or shown.
            if (readyok || !piece.whole) return;
            ++load.lines;
            // Blank lines are counted but neither kept nor shown.
            if (word.empty()) return;
            copyLine(load.lastLine, sizeof load.lastLine, piece.line);
            if (load.show != nullptr) load.show(piece.line);
        });
        flushTranscript(link.transcript);
        load.elapsedMs = platform::monotonicMilliseconds() - start;
        // As with "usiok", the answer wins over an end of output in the same read.
        if (readyok) return UsiStartFailure::None;
        if (ended) return UsiStartFailure::EndedBeforeReadyok;
    }
}

void describeStartFailure(UsiStartFailure failure, const UsiHello& hello, const UsiLoad& load, char* text,
                          std::size_t size) {
    // 10000 ms becomes 10, the whole seconds named in the messages.
    constexpr int HANDSHAKE_S = USI_HANDSHAKE_MS / 1000;
    switch (failure) {
        case UsiStartFailure::None:
            formatInto(text, size, "started");
            break;
        case UsiStartFailure::Silent:
            formatInto(text, size, "did not answer \"usi\" within %d s: it printed nothing, so it is no USI engine "
                          "or it hangs", HANDSHAKE_S);
            break;
        case UsiStartFailure::NoUsiok:
            formatInto(text, size, "did not answer \"usi\" with \"usiok\" within %d s: it printed %d line%s (the "
                          "first: \"%s\"), so it is no USI engine or not in its USI mode", HANDSHAKE_S, hello.lines,
                          hello.lines == 1 ? "" : "s", hello.firstLine);
            break;
        case UsiStartFailure::EndedBeforeUsiok:
            // An empty lastLine means that the engine printed no line with a word.
            if (hello.lastLine[0] == '\0') {
                formatInto(text, size, "ended without answering \"usi\" with \"usiok\"; it printed nothing");
            } else {
                formatInto(text, size, "ended without answering \"usi\" with \"usiok\"; its last words: \"%s\"",
                              hello.lastLine);
            }
            break;
        case UsiStartFailure::NoReadyok:
            formatInto(text, size, "answered \"usi\", but not \"isready\" with \"readyok\": it printed nothing for "
                       "%lld s, so it hangs while loading", static_cast<long long>(USI_READY_SILENCE_MS / 1000));
            break;
        case UsiStartFailure::EndedBeforeReadyok:
            if (load.lastLine[0] == '\0') {
                formatInto(text, size, "answered \"usi\", but ended before it was ready (\"readyok\")");
            } else {
                formatInto(text, size, "answered \"usi\", but ended before it was ready (\"readyok\"); its last "
                           "words: \"%s\"", load.lastLine);
            }
            break;
    }
}

}  // namespace marvek
