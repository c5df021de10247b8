// Stand-in for the GUI side of the bridge's mailbox files (command.g2b,
// command.b2g): sends one line, runs a script of sends and expectations, or
// plays a real game (selfplay, or a person at the terminal: match.h).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/file.h"
#include "common/portable.h"
#include "common/text.h"
#include "gui/match.h"
#include "gui/script.h"

namespace {

// Prints the reason and the usage to stderr; 2 is the exit status for any bad invocation.
int usage(const char* why) {
    std::fprintf(stderr,
                 "standin_gui: %s\n"
                 "usage: standin_gui [--dir DIR] [--timeout-ms MS] send LINE...\n"
                 "       standin_gui [--dir DIR] [--timeout-ms MS] script FILE|-\n"
                 "       standin_gui [--dir DIR] [--timeout-ms MS] selfplay [--think-ms N] [--max-moves N]\n"
                 "                   [--side +|-] [--skill -20..20]\n"
                 "       standin_gui [--dir DIR] [--timeout-ms MS] play [--side +|-]\n",
                 why);
    return 2;
}

int runScript(gui::Runner& r, const char* name) {
    std::string body;
    bool fromStdin = std::strcmp(name, "-") == 0;
    // "-" reads the script from stdin, which is then left open.
    std::FILE* f = fromStdin ? stdin : std::fopen(name, "rb");
    if (f == nullptr) return usage((std::string("cannot open script ") + name).c_str());
    bool ok = file::readStream(f, body);
    if (!fromStdin) std::fclose(f);
    if (!ok) return usage((std::string("cannot read script ") + name).c_str());

    // Check every line before running any, so a typo near the end does not
    // leave a half-played game behind.
    std::vector<gui::Step> steps;
    std::string_view rest = body;
    // Lines are numbered from 1 for the messages; a final newline ends the loop without an extra
    // empty step, as `rest` becomes empty.
    for (int lineNo = 1; !rest.empty(); ++lineNo) {
        std::size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
        gui::Step step;
        std::string why;
        if (!gui::parseStep(line, step, why))
            return usage((std::string(name) + " line " + std::to_string(lineNo) + ": " + why).c_str());
        step.lineNo = lineNo;
        steps.push_back(std::move(step));
    }
    return gui::runSteps(r, steps);
}

// Lets option parsing report through usage and still return false.
bool refuse(const char* why) {
    usage(why);
    return false;
}

// The options after "selfplay" or "play"; false after a usage message.
bool parseMatchOptions(int argc, char** argv, int i, bool selfplay, gui::MatchOptions& o) {
    // An option that needs a value matches only when one follows it; otherwise it falls through,
    // so a trailing "--side" is reported as an unknown option.
    for (; i < argc; ++i) {
        std::string_view a = argv[i];
        bool has_value = i + 1 < argc;
        if (a == "--side" && has_value) {
            std::string_view v = argv[++i];
            if (v != "+" && v != "-") return refuse("--side takes + or -");
            // o.side holds '+' or '-', checked just above.
            o.side = v[0];
        } else if (selfplay && a == "--think-ms" && has_value) {
            // --think-ms must be at least 1, while --max-moves may be 0.
            if (!text::parseInt(argv[++i], o.thinkMs) || o.thinkMs < 1) return refuse("bad --think-ms");
        } else if (selfplay && a == "--max-moves" && has_value) {
            if (!text::parseInt(argv[++i], o.maxPlies) || o.maxPlies < 0) return refuse("bad --max-moves");
        } else if (selfplay && a == "--skill" && has_value) {
            if (!text::parseInt(argv[++i], o.skill) || o.skill < -20 || o.skill > 20) return refuse("bad --skill");
        } else {
            return refuse((std::string("unknown option ") + std::string(a)).c_str());
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    portable::setBinaryStdio();
    gui::Runner r;
    int i = 1;
    // Global options come first; the first argument that is not one of them is taken as the
    // command.
    for (; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--dir" && i + 1 < argc) {
            r.dir = argv[++i];
        } else if (a == "--timeout-ms" && i + 1 < argc) {
            // A timeout of 0 is accepted.
            if (!text::parseInt(argv[++i], r.timeoutMs) || r.timeoutMs < 0) return usage("bad --timeout-ms");
        } else {
            break;
        }
    }
    if (i >= argc) return usage("no command");
    std::string_view command = argv[i++];
    if (command == "send") {
        if (i >= argc) return usage("send needs a line");
        std::string line = argv[i++];
        // The rest of the arguments are joined by single spaces: "send a b" sends "a b".
        for (; i < argc; ++i) line += std::string(" ") + argv[i];
        return gui::sendOnce(r, line);
    }
    if (command == "script") {
        // Exactly one argument after "script": none or two are refused.
        if (i + 1 != argc) return usage("script needs exactly one FILE or -");
        return runScript(r, argv[i]);
    }
    if (command == "selfplay" || command == "play") {
        gui::MatchOptions options;
        options.dir = r.dir;
        options.timeoutMs = r.timeoutMs;
        // The selfplay flag enables its extra options, so "play --think-ms 5" is refused as an
        // unknown option.
        if (!parseMatchOptions(argc, argv, i, command == "selfplay", options)) return 2;
        return command == "selfplay" ? gui::runSelfplay(options) : gui::runPlay(options);
    }
    return usage("unknown command");
}
