// The bridge run in a start directory (POSIX), its console output kept in
// files there.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/start_dir.h"

namespace marvek::test {

struct BridgeRun {
    StartDir dir;
    Process process;
    std::filesystem::path stdoutPath;
    std::filesystem::path stderrPath;
};

// Starts the bridge in dir.root with no arguments, as the GUI does; with
// combinedOutput both streams go into one file in the order written.
BridgeRun startBridge(const StartDir& dir, bool combinedOutput = false);

// The same, started in another directory (e.g. the engine directory itself)
// and with arguments; the output still goes into dir.root.
BridgeRun startBridgeIn(const StartDir& dir, const std::filesystem::path& directory,
                        const std::vector<std::string>& arguments);

// The same with another copy of the bridge's program, started in dir.root
// (a copy placed elsewhere finds what lies beside it).
BridgeRun startBridgeAs(const StartDir& dir, const std::filesystem::path& bridge,
                        const std::vector<std::string>& arguments);

}  // namespace marvek::test
