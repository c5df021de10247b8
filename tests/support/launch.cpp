/*
 * Resolves the programs under test from environment variables, with build-time defaults, and keeps
 * them in one function-local static returned by reference.
 */
#include "support/launch.h"

#include <cstdlib>

namespace marvek::test {
namespace {

std::string fromEnvironment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    // Only an unset variable gets the fallback; a variable set to an empty string stays empty.
    return value != nullptr ? value : fallback;
}

}  // namespace

const Launch& launch() {
    // Built on the first call only, so later changes to the environment are not seen.
    static const Launch settings = {
        fromEnvironment("MARVEK_E2E_LAUNCHER", ""),
        fromEnvironment("MARVEK_E2E_BRIDGE", MARVEK_E2E_DEFAULT_BRIDGE),
        fromEnvironment("MARVEK_E2E_ENGINE", MARVEK_E2E_DEFAULT_ENGINE),
        fromEnvironment("MARVEK_E2E_GUI", MARVEK_E2E_DEFAULT_GUI),
        fromEnvironment("MARVEK_E2E_PLATFORM", "linux"),
    };
    return settings;
}

bool onWindows() { return launch().platform == "windows"; }

}  // namespace marvek::test
