// The console's thinking view, fed by the bridge: the dialect's report of
// each engine move becomes a line, and what it says is being thought now
// becomes the status line, refreshed from the cycle's waits. The status
// line stands only on a console; the bridge's own console text never lands
// on it: it is cleared before a GUI line is dispatched, before a notice of
// the dialect (through the transcript's tellUser) and when the engine stops
// thinking or its output ends.
#include <algorithm>

#include "bridge/bridge.h"
#include "platform/clock.h"
#include "platform/terminal.h"

namespace marvek {
namespace {

void clearBeforeTelling(void* view) { view::clearStatusLine(*static_cast<view::ConsoleView*>(view)); }

}  // namespace

void startThinkingView(BridgeContext& context) {
    std::FILE* stream = context.settings.showThinking ? stderr : nullptr;
    view::startConsoleView(context.view, stream, stream != nullptr && platform::isConsole(stream));
    if (!context.view.statusAllowed) return;
    context.transcript.beforeTelling = clearBeforeTelling;
    context.transcript.beforeTellingTarget = &context.view;
}

void refreshThinking(BridgeContext& context) {
    view::ConsoleView& view = context.view;
    if (!view.statusAllowed) return;
    ThinkingNow now;
    if (context.engineEnded || !context.dialect->thinking(context.session, now)) {
        view::clearStatusLine(view);
        return;
    }
    const std::int64_t at = platform::monotonicMilliseconds();
    if (view::statusDue(view, at)) view::showStatusLine(view, now, at);
}

int waitWithinRefresh(const BridgeContext& context, int waitMs) {
    const view::ConsoleView& view = context.view;
    if (view.statusColumns == 0 || waitMs <= 1) return waitMs;
    const std::int64_t due = view.statusDrawnMs + view::STATUS_REFRESH_MS - platform::monotonicMilliseconds();
    return static_cast<int>(std::clamp<std::int64_t>(due, 1, waitMs));
}

void clearThinking(BridgeContext& context) { view::clearStatusLine(context.view); }

}  // namespace marvek
