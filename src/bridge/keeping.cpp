// The record folder set up from marvek.cfg.
#include <cstdio>
#include <string_view>

#include "bridge/bridge.h"
#include "platform/file.h"
#include "text/format.h"
#include "text/words.h"
#include "usi/game.h"

namespace marvek {

void startRecordKeeping(BridgeContext& context) {
    const BridgeSettings& settings = context.settings;
    char folder[LINE_BUFFER_SIZE] = "";
    if (settings.recordFolder[0] != '\0') {
        // The bridge works one level below the start directory, as the
        // path of marvek.cfg says.
        bool absolute = platform::isAbsolutePath(settings.recordFolder);
        formatInto(folder, sizeof folder, "%s%s", absolute ? "" : "../", settings.recordFolder);
    }
    KeeperSetup setup;
    setup.folder = folder;
    setup.playerName = settings.playerName;
    // "limit time A B" of the command block, as the engine is told it.
    TimeControl timeControl;
    for (std::string_view rest = settings.initCommand; !rest.empty();) {
        if (parseLimitTime(nextTextLine(rest), timeControl)) setup.timeKnown = true;
    }
    setup.mainSeconds = timeControl.mainMs / 1000;
    setup.byoyomiSeconds = timeControl.byoyomiMs / 1000;
    startKeeping(context.keeper, setup);
}

}  // namespace marvek
