/*
 * Three ways to start the bridge, each filling a BridgeRun with the start directory, its output
 * file paths under dir.root and the Process from startProcess. They differ in the program started
 * (launch().bridge or a given copy), the working directory, and whether arguments follow. The
 * caller waits for or kills run.process, then reads the files.
 */
#include "support/bridge_run.h"

#include "support/launch.h"

namespace marvek::test {

BridgeRun startBridge(const StartDir& dir, bool combinedOutput) {
    BridgeRun run;
    run.dir = dir;
    run.stdoutPath = dir.root / "stdout.txt";
    // With combinedOutput both paths are equal, which startProcess takes as the sign to send
    // stderr into the stdout file.
    run.stderrPath = combinedOutput ? run.stdoutPath : dir.root / "stderr.txt";
    run.process = startProcess({launch().bridge}, dir.root, run.stdoutPath, run.stderrPath);
    return run;
}

BridgeRun startBridgeIn(const StartDir& dir, const std::filesystem::path& directory,
                        const std::vector<std::string>& arguments) {
    BridgeRun run;
    run.dir = dir;
    run.stdoutPath = dir.root / "stdout.txt";
    run.stderrPath = dir.root / "stderr.txt";
    std::vector<std::string> command = {launch().bridge};
    command.insert(command.end(), arguments.begin(), arguments.end());
    run.process = startProcess(command, directory, run.stdoutPath, run.stderrPath);
    return run;
}

BridgeRun startBridgeAs(const StartDir& dir, const std::filesystem::path& bridge,
                        const std::vector<std::string>& arguments) {
    BridgeRun run;
    run.dir = dir;
    run.stdoutPath = dir.root / "stdout.txt";
    run.stderrPath = dir.root / "stderr.txt";
    std::vector<std::string> command = {bridge.string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    run.process = startProcess(command, dir.root, run.stdoutPath, run.stderrPath);
    return run;
}

}  // namespace marvek::test
