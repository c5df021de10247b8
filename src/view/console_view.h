// The console's thinking view: a line after each engine move, and while
// the engine thinks a status line rewritten in place (only on a console or
// terminal, never into a redirected stream). The text comes from
// view/thinking_text.h; this is the edge that writes it. Everything goes
// through showConsoleText.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "engine/report.h"

namespace marvek::view {

// The status line is rewritten at most this often.
inline constexpr std::int64_t STATUS_REFRESH_MS = 250;

struct ConsoleView {
    std::FILE* stream = nullptr;  // null: nothing is shown (SHOW_THINKING:0)
    bool statusAllowed = false;   // the stream is a console: a status line may stand on it
    int statusColumns = 0;        // the status line standing on it now, in columns (0: none)
    std::int64_t statusDrawnMs = 0;
};

// The view on `stream` (null: off); `console`: the stream is a console or
// terminal, where the status line may be rewritten in place.
void startConsoleView(ConsoleView& view, std::FILE* stream, bool console);

// The line after an engine move, the status line cleared first.
void showMoveLine(ConsoleView& view, const MoveReport& report);

// Whether the status line is to be drawn now: none stands, or it stood
// STATUS_REFRESH_MS.
bool statusDue(const ConsoleView& view, std::int64_t nowMs);

// Draws the status line over the one standing, if the view has one.
void showStatusLine(ConsoleView& view, const ThinkingNow& now, std::int64_t nowMs);

// Clears the status line, if one stands, so that the next text starts on an
// empty line.
void clearStatusLine(ConsoleView& view);

// Every text of the view goes to the console through here: the console's
// Unicode writer, so that the Japanese moves show right on any Windows
// console and stay UTF-8 when redirected.
void showConsoleText(std::FILE* stream, std::string_view text);

}  // namespace marvek::view
