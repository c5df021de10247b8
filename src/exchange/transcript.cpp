/*
 * Keeps the log's stream in a Transcript and writes it through writeText; each append does nothing
 * while the file is null, so callers need no check on whether openTranscript succeeded. tellUser
 * formats one line, lets the beforeTelling hook clear the console's status line, then writes it to
 * stderr and the log and flushes both.
 */
#include "exchange/transcript.h"

#include <cstdarg>

#include "platform/console.h"
#include "platform/file.h"
#include "text/text_file.h"

namespace marvek {

bool openTranscript(Transcript& transcript) {
    transcript.file = platform::openSharedFile(TRANSCRIPT_PATH, platform::FileMode::Write);
    return transcript.file != nullptr;
}

void closeTranscript(Transcript& transcript) {
    if (transcript.file == nullptr) return;
    std::fclose(transcript.file);
    transcript.file = nullptr;
}

void appendTranscript(Transcript& transcript, std::string_view text) {
    if (transcript.file != nullptr && !text.empty()) writeText(transcript.file, text);
}

void appendEngineLine(Transcript& transcript, std::string_view raw) {
    if (!raw.ends_with('\n')) return appendTranscript(transcript, raw);
    // The LF and at most one CR before it are cut, then a bare LF is appended for writeText to
    // make CR LF: "go\r\n" goes in as "go" and "\n".
    std::string_view text = raw.substr(0, raw.size() - 1);
    if (text.ends_with('\r')) text.remove_suffix(1);
    appendTranscript(transcript, text);
    appendTranscript(transcript, "\n");
}

void flushTranscript(Transcript& transcript) {
    if (transcript.file != nullptr) std::fflush(transcript.file);
}

void tellUser(Transcript& transcript, const char* format, ...) {
    char line[LINE_BUFFER_SIZE];
    va_list arguments;
    va_start(arguments, format);
    // A longer line is cut to LINE_BUFFER_SIZE - 1 characters.
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (transcript.beforeTelling != nullptr) transcript.beforeTelling(transcript.beforeTellingTarget);
    // Flushed: on Windows the C runtime may keep a redirected stderr's
    // fputs in its buffer until the bridge ends.
    platform::writeConsole(stderr, line);
    std::fflush(stderr);
    appendTranscript(transcript, line);
    flushTranscript(transcript);
}

}  // namespace marvek
