// A start directory as the GUI's folder looks to the bridge: marvek.cfg
// beside a bonanza/ folder that holds the stand-in engine as bonanza.exe
// (the engine of launch.h) and the stand-in's own settings.
#pragma once

#include <filesystem>
#include <string_view>

namespace marvek::test {

struct StartDir {
    std::filesystem::path root;
    std::filesystem::path engineDir;  // root / "bonanza"
};

// A fresh start directory; an empty config or engineConfig writes no
// marvek.cfg or standin.cfg, and withEngine false leaves bonanza/ without
// bonanza.exe.
StartDir makeStartDir(std::string_view config, std::string_view engineConfig, bool withEngine = true);

// Removes it with all it holds.
void removeStartDir(const StartDir& dir);

}  // namespace marvek::test
