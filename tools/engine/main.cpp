// Stand-in for the shogi engine "bonanza.exe csa_shogi": speaks the engine's
// pipe dialect, writes game.csa like it, and misbehaves on request
// (standin.cfg / STANDIN_* variables) so the bridge can be tested.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "common/file.h"
#include "common/portable.h"
#include "engine/config.h"
#include "engine/session.h"

namespace {

void writeArgs(int argc, char** argv) {
    std::FILE* f = std::fopen("standin.args", "wb");
    if (f == nullptr) return;
    for (int i = 0; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
}

const char* getEnv(const char* name) { return std::getenv(name); }

}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    portable::setBinaryStdio();
    writeArgs(argc, argv);

    engine::Session s;
    std::vector<std::string> warnings;
    s.cfg = engine::loadConfig(file::readWhole("standin.cfg"), getEnv, warnings);
    for (const std::string& w : warnings) std::fprintf(stderr, "standin_engine: %s\n", w.c_str());

    engine::sessionStart(s);

    // Append mode: a test may restart the engine in the same directory and
    // still see everything the bridge ever sent.
    std::FILE* received = std::fopen("standin.received", "ab");
    // log_times: each whole line as "MS LINE", MS the time of the read that
    // completed it since this engine started, so that a test can tell when
    // the engine was sent what (and that nothing came meanwhile).
    std::FILE* timed = s.cfg.logTimes ? std::fopen("standin.timed", "ab") : nullptr;
    std::string pending;
    char buf[4096];
    while (!s.quit) {
        long n = portable::readFd(0, buf, sizeof buf);
        if (n <= 0) break;
        if (received != nullptr) {
            std::fwrite(buf, 1, static_cast<std::size_t>(n), received);
            std::fflush(received);
        }
        pending.append(buf, static_cast<std::size_t>(n));
        // Every line this read completed, before any is handled: handling
        // may hang for good.
        if (timed != nullptr) {
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
            for (std::size_t at = 0, nl; (nl = pending.find('\n', at)) != std::string::npos; at = nl + 1) {
                std::string_view line(pending.data() + at, nl - at);
                if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
                std::fprintf(timed, "%lld %.*s\n", static_cast<long long>(ms.count()), static_cast<int>(line.size()),
                             line.data());
            }
            std::fflush(timed);
        }
        std::size_t start = 0;
        for (std::size_t nl; !s.quit && (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1) {
            std::string_view line(pending.data() + start, nl - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            engine::handleLine(s, line);
        }
        pending.erase(0, start);
    }
    // An unterminated last line is not a command: the real engine waits for
    // the line end too.
    engine::sessionFinish(s);
    if (received != nullptr) std::fclose(received);
    if (timed != nullptr) std::fclose(timed);
    if (s.cfg.ignoreEndOfInput && !s.quit) engine::hangForever();
    // An engine slow to end, or one that never does within a test's time.
    if (s.cfg.lingerMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(s.cfg.lingerMs));
    return 0;
}
