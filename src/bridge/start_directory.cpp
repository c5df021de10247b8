// The start directory and the engine directory below it.
#include <cstdio>

#include "bridge/bridge.h"
#include "platform/console.h"
#include "platform/file.h"

namespace marvek {
namespace {

// The full path for a message; the path as given when there is none.
void describePath(const char* path, char* buffer, std::size_t size) {
    if (!platform::fullPath(path, buffer, size)) std::snprintf(buffer, size, "%s", path);
}

}  // namespace

// A bridge placed inside the engine's own folder finds no "bonanza" below it
// and works from where it is: its settings and transcript are then one level
// up, beside that folder. Say so and where, since it may also be a mistake.
void enterEngineDirectory() {
    if (platform::changeDirectory(ENGINE_DIRECTORY)) return;
    char engineDirectory[LINE_BUFFER_SIZE];
    char config[LINE_BUFFER_SIZE];
    char transcript[LINE_BUFFER_SIZE];
    describePath(ENGINE_DIRECTORY, engineDirectory, sizeof engineDirectory);
    describePath(DEFAULT_CONFIG_PATH, config, sizeof config);
    describePath(TRANSCRIPT_PATH, transcript, sizeof transcript);
    platform::tellConsole(stderr,
                 "WARNING: no engine directory %s; working in the current directory, so the settings are "
                 "read from %s and the transcript is written to %s. For the usual layout start the bridge "
                 "in the directory that holds marvek.cfg and bonanza/.\n",
                 engineDirectory, config, transcript);
}

}  // namespace marvek
