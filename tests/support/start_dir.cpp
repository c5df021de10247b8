/*
 * Builds a start directory in a fresh temporary folder: root, its bonanza subfolder, optional
 * config files and an optional copy of the engine. removeStartDir deletes the tree and ignores
 * errors.
 */
#include "support/start_dir.h"

#include "support/launch.h"
#include "support/temp_dir.h"
#include "support/whole_file.h"

namespace marvek::test {

StartDir makeStartDir(std::string_view config, std::string_view engineConfig, bool withEngine) {
    StartDir dir;
    dir.root = makeTempDir("marvek-e2e");
    dir.engineDir = dir.root / "bonanza";
    std::filesystem::create_directory(dir.engineDir);
    if (!config.empty()) writeFile(dir.root / "marvek.cfg", config);
    if (!engineConfig.empty()) writeFile(dir.engineDir / "standin.cfg", engineConfig);
    // copy_file throws on failure, such as a missing launch().engine, so a broken setup stops
    // here.
    if (withEngine) std::filesystem::copy_file(launch().engine, dir.engineDir / "bonanza.exe");
    return dir;
}

void removeStartDir(const StartDir& dir) {
    std::error_code ignored;
    std::filesystem::remove_all(dir.root, ignored);
}

}  // namespace marvek::test
