// Which programs the tests run, and through what: the bridge, the stand-in
// engine and the stand-in GUI of this build by default, or others named in
// the environment, so that the same tests run against the Linux build and
// against marvek.exe under Wine:
//   MARVEK_E2E_LAUNCHER  the program that runs them all (e.g. "wine";
//                        empty or unset: they run as they are)
//   MARVEK_E2E_BRIDGE, MARVEK_E2E_ENGINE, MARVEK_E2E_GUI
//   MARVEK_E2E_PLATFORM  "linux" (the default) or "windows"
#pragma once

#include <string>

namespace marvek::test {

struct Launch {
    std::string launcher;
    std::string bridge;
    std::string engine;
    std::string gui;
    std::string platform;
};

// Read from the environment once, on the first call.
const Launch& launch();

// The programs under test are Windows programs.
bool onWindows();

}  // namespace marvek::test
