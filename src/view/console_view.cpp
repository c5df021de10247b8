#include "view/console_view.h"

#include <cstring>

#include "platform/console.h"
#include "view/thinking_text.h"

namespace marvek::view {
namespace {

// A return, blanks over the `columns` that stood (a console may show a
// character narrower than counted, never wider), and a return.
std::size_t putBlanks(char* out, int columns) {
    if (columns > STATUS_COLUMNS) columns = STATUS_COLUMNS;
    out[0] = '\r';
    std::memset(out + 1, ' ', static_cast<std::size_t>(columns));
    out[columns + 1] = '\r';
    return static_cast<std::size_t>(columns) + 2;
}

}  // namespace

void startConsoleView(ConsoleView& view, std::FILE* stream, bool console) {
    view = ConsoleView{};
    view.stream = stream;
    view.statusAllowed = stream != nullptr && console;
}

void showMoveLine(ConsoleView& view, const MoveReport& report) {
    if (view.stream == nullptr) return;
    clearStatusLine(view);
    char line[VIEW_LINE_SIZE];
    formatMoveLine(report, line, sizeof line - 1);
    std::size_t length = std::strlen(line);
    line[length] = '\n';
    showConsoleText(view.stream, std::string_view(line, length + 1));
}

bool statusDue(const ConsoleView& view, std::int64_t nowMs) {
    return view.statusColumns == 0 || nowMs - view.statusDrawnMs >= STATUS_REFRESH_MS;
}

// The cursor stays at the end of the line, where the next status line
// starts by blanking it. One write: the console never shows it half done.
void showStatusLine(ConsoleView& view, const ThinkingNow& now, std::int64_t nowMs) {
    if (!view.statusAllowed) return;
    char line[STATUS_COLUMNS + 2 + VIEW_LINE_SIZE];
    std::size_t used = view.statusColumns > 0 ? putBlanks(line, view.statusColumns) : 0;
    formatStatusLine(now, nowMs, line + used, VIEW_LINE_SIZE);
    int columns = consoleColumns(line + used);
    showConsoleText(view.stream, std::string_view(line, used + std::strlen(line + used)));
    view.statusColumns = columns > 0 ? columns : 1;
    view.statusDrawnMs = nowMs;
}

void clearStatusLine(ConsoleView& view) {
    if (view.statusColumns == 0) return;
    char blanks[STATUS_COLUMNS + 2];
    showConsoleText(view.stream, std::string_view(blanks, putBlanks(blanks, view.statusColumns)));
    view.statusColumns = 0;
}

void showConsoleText(std::FILE* stream, std::string_view text) {
    platform::writeConsole(stream, text);
    std::fflush(stream);
}

}  // namespace marvek::view
