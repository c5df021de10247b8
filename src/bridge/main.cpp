// marvek: the console bridge between the VARNEL SHOGI GUI and the Bonanza
// engine. It takes no arguments; everything comes from marvek.cfg.
#include <memory>

#include "bridge/bridge.h"

int main() {
    // The context holds some 20 KB of buffers: keep it off the stack.
    auto context = std::make_unique<marvek::BridgeContext>();
    return marvek::runBridge(*context);
}
