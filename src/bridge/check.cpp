// marvek --check: the set-up looked at as a run would start it, without a
// GUI or a game, and without touching any file: no transcript, no mailbox
// reset, no game record.
#include <cstdio>

#include "bridge/bridge.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/notice.h"

namespace marvek {

int runCheck(BridgeContext& context) {
    // Its report on stdout and the warnings on stderr reach a shared console,
    // or one file, in the order written.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    char start[LINE_BUFFER_SIZE];
    if (!platform::fullPath(".", start, sizeof start)) std::snprintf(start, sizeof start, ".");
    platform::tellConsole(stdout, "marvek --check: the set-up in %s, looked at as a run would start it\n", start);
    std::fflush(stdout);
    enterEngineDirectory();
    setDefaultSettings(context.settings);
    readSettings(context.settings);
    chooseEngineDialect(context);
    std::fflush(stderr);
    EngineCheck result;
    // The transcript stays closed: its link writes nothing.
    context.dialect->check(context.session, engineLink(context), context.settings, result);
    std::fflush(stderr);
    if (!result.works) {
        platform::tellConsole(stdout, "marvek --check: the set-up does not work: %s\n", result.summary);
    } else if (result.warnings > 0) {
        platform::tellConsole(stdout, "marvek --check: the set-up works, but see the warning%s above: %s\n",
                    result.warnings == 1 ? "" : "s", result.summary);
    } else {
        platform::tellConsole(stdout, "marvek --check: the set-up works: %s\n", result.summary);
    }
    std::fflush(stdout);
    platform::holdOwnConsole();
    return result.works ? EXIT_OK : EXIT_CHECK_FAILED;
}

}  // namespace marvek
