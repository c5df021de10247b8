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

int run_script(gui::Runner& r, const char* name) {
    std::string body;
    bool from_stdin = std::strcmp(name, "-") == 0;
    std::FILE* f = from_stdin ? stdin : std::fopen(name, "rb");
    if (f == nullptr) return usage((std::string("cannot open script ") + name).c_str());
    bool ok = file::read_stream(f, body);
    if (!from_stdin) std::fclose(f);
    if (!ok) return usage((std::string("cannot read script ") + name).c_str());

    // Check every line before running any, so a typo near the end does not
    // leave a half-played game behind.
    std::vector<gui::Step> steps;
    std::string_view rest = body;
    for (int line_no = 1; !rest.empty(); ++line_no) {
        std::size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
        gui::Step step;
        std::string why;
        if (!gui::parse_step(line, step, why))
            return usage((std::string(name) + " line " + std::to_string(line_no) + ": " + why).c_str());
        step.line_no = line_no;
        steps.push_back(std::move(step));
    }
    return gui::run_steps(r, steps);
}

bool refuse(const char* why) {
    usage(why);
    return false;
}

// The options after "selfplay" or "play"; false after a usage message.
bool parse_match_options(int argc, char** argv, int i, bool selfplay, gui::MatchOptions& o) {
    for (; i < argc; ++i) {
        std::string_view a = argv[i];
        bool has_value = i + 1 < argc;
        if (a == "--side" && has_value) {
            std::string_view v = argv[++i];
            if (v != "+" && v != "-") return refuse("--side takes + or -");
            o.side = v[0];
        } else if (selfplay && a == "--think-ms" && has_value) {
            if (!text::parse_int(argv[++i], o.think_ms) || o.think_ms < 1) return refuse("bad --think-ms");
        } else if (selfplay && a == "--max-moves" && has_value) {
            if (!text::parse_int(argv[++i], o.max_plies) || o.max_plies < 0) return refuse("bad --max-moves");
        } else if (selfplay && a == "--skill" && has_value) {
            if (!text::parse_int(argv[++i], o.skill) || o.skill < -20 || o.skill > 20)
                return refuse("bad --skill");
        } else {
            return refuse((std::string("unknown option ") + std::string(a)).c_str());
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    portable::set_binary_stdio();
    gui::Runner r;
    int i = 1;
    for (; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--dir" && i + 1 < argc) {
            r.dir = argv[++i];
        } else if (a == "--timeout-ms" && i + 1 < argc) {
            if (!text::parse_int(argv[++i], r.timeout_ms) || r.timeout_ms < 0) return usage("bad --timeout-ms");
        } else {
            break;
        }
    }
    if (i >= argc) return usage("no command");
    std::string_view command = argv[i++];
    if (command == "send") {
        if (i >= argc) return usage("send needs a line");
        std::string line = argv[i++];
        for (; i < argc; ++i) line += std::string(" ") + argv[i];
        return gui::send_once(r, line);
    }
    if (command == "script") {
        if (i + 1 != argc) return usage("script needs exactly one FILE or -");
        return run_script(r, argv[i]);
    }
    if (command == "selfplay" || command == "play") {
        gui::MatchOptions options;
        options.dir = r.dir;
        options.timeout_ms = r.timeout_ms;
        if (!parse_match_options(argc, argv, i, command == "selfplay", options)) return 2;
        return command == "selfplay" ? gui::run_selfplay(options) : gui::run_play(options);
    }
    return usage("unknown command");
}
