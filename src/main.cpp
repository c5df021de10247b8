// marvek: the console bridge between the VARNEL SHOGI GUI and the Bonanza
// engine. The GUI starts it without arguments; everything comes from
// marvek.cfg. Only --help, --version and --check are answered, for a person
// at the console; any other argument is ignored.
#include <cstdio>
#include <memory>
#include <string_view>

#include "bridge/bridge.h"
#include "platform/console.h"
#include "platform/file.h"

namespace {

constexpr const char* USAGE =
    "marvek " MARVEK_VERSION ": the console bridge between the shogi GUI VARNEL SHOGI and the engine Bonanza.\n"
    "\n"
    "Usage: marvek              run the bridge (the GUI starts it so, in its start directory)\n"
    "       marvek --check      check the set-up in the start directory: read marvek.cfg as a\n"
    "                           run would and try the engine it names, touching no file;\n"
    "                           exit status 0 when it works, 1 when it does not\n"
    "       marvek --help, -h   show this text\n"
    "       marvek --version    show the version\n"
    "Any other argument is ignored.\n"
    "\n"
    "The bridge moves into bonanza/ below the directory it is started in, starts the\n"
    "engine there as \"bonanza.exe csa_shogi\" and relays between the GUI's mailbox\n"
    "files and the engine's pipes until the GUI writes /EXIT.\n"
    "\n"
    "Start directory:\n"
    "  marvek.cfg             settings (optional, see below)\n"
    "  marvek.log             transcript of the engine's output (written)\n"
    "  bonanza/bonanza.exe    the engine\n"
    "  bonanza/command.g2b    one line from the GUI: /NEW, /MOVE, /EXIT, %TORYO or a move like +7776FU\n"
    "  bonanza/command.b2g    the bridge's reply: /READY, %TORYO or the engine's move\n"
    "  bonanza/game.csa       the engine's game record\n"
    "\n"
    "marvek.cfg, one setting per line; keys are case-sensitive and start the line:\n"
    "  PRIORITY:-15           the engine's priority (-15 idle ... 15 time-critical)\n"
    "  MONITOR_INTERVAL:1000  milliseconds between two polls of the mailbox\n"
    "  WAKE_ON_CHANGE:1       relay a GUI line or an engine move the moment it is written,\n"
    "                         not at the next poll (0 or absent: poll)\n"
    "  COMMAND_BEGIN:         the lines up to COMMAND_END: are sent to the engine on /NEW,\n"
    "  ...                    after \"new\"; a readable marvek.cfg replaces the default\n"
    "  COMMAND_END:           commands (book on, ponder off, limit time 0 1, resign 1500)\n"
    "  USI_ENGINE:<program>   a USI engine to start instead of bonanza.exe; a bare name is\n"
    "                         looked for in bonanza/, beside marvek, then on PATH\n"
    "  USI_OPTION:<name>=<value>  an option for it, one line each\n"
    "  SHOW_THINKING:0        show nothing of a USI engine's search on the console (1 or\n"
    "                         absent: a line after each of its moves, and a status line\n"
    "                         while it thinks)\n"
    "  RECORD_FOLDER:records  keep every game there (made if missing; relative to the\n"
    "                         start directory) as <start>_<black>_vs_<white>.kifu, .csa\n"
    "                         and .html, brought up to date after each move\n"
    "  PLAYER_NAME:<name>     the GUI's player in the kept games, UTF-8 (default: a\n"
    "                         neutral word for \"human\", never the account's name)\n"
    "Lines starting with # are comments. Without the file the defaults apply. A line\n"
    "that is probably a mistake is named in a warning on standard error.\n"
    "\n"
    "Exit status: 0 the GUI sent /EXIT, 1 the engine could not be started,\n"
    "2 the engine stopped answering.\n";

// The usage with the engine directory's paths written as the system writes
// them (bonanza\bonanza.exe on Windows).
void writeUsage() {
    constexpr std::string_view ENGINE_DIRECTORY = "bonanza/";
    const char separator[] = {marvek::platform::directorySeparator(), '\0'};
    std::string_view rest = USAGE;
    for (std::size_t at = rest.find(ENGINE_DIRECTORY); at != std::string_view::npos;
         at = rest.find(ENGINE_DIRECTORY)) {
        marvek::platform::writeConsole(stdout, rest.substr(0, at + ENGINE_DIRECTORY.size() - 1));
        marvek::platform::writeConsole(stdout, separator);
        rest.remove_prefix(at + ENGINE_DIRECTORY.size());
    }
    marvek::platform::writeConsole(stdout, rest);
}

// True when an argument asks for the usage or the version, which has then
// been printed: the bridge must not start (nor touch any file).
bool answeredArguments(int argc, char** argv) {
    bool help = false;
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument(argv[i]);
        help = help || argument == "--help" || argument == "-h";
        version = version || argument == "--version";
    }
    if (help) {
        writeUsage();
    } else if (version) {
        std::puts("marvek " MARVEK_VERSION);
    }
    return help || version;
}

bool asksForCheck(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--check") return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Standard error is unbuffered. Windows' C runtime flushes it after each
    // printf, but gives it a buffer of its own at its first fwrite (the
    // console writer's, when it is redirected), after which nothing
    // written there would show until the end: say it once for all.
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    if (answeredArguments(argc, argv)) return marvek::EXIT_OK;
    // The context holds some 20 KB of buffers: keep it off the stack.
    auto context = std::make_unique<marvek::BridgeContext>();
    if (asksForCheck(argc, argv)) return marvek::runCheck(*context);
    return marvek::runBridge(*context);
}
