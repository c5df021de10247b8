#include "usi/command_block.h"

#include <algorithm>
#include <string_view>

#include "text/format.h"
#include "text/text_file.h"
#include "text/words.h"

namespace marvek {
namespace {

std::string_view upTo(std::string_view text, std::size_t limit) { return text.substr(0, std::min(text.size(), limit)); }

// What a line of the old engine's command block may mean to a user of a
// USI engine.
const char* hintFor(std::string_view command) {
    if (command == "book") return "; a USI engine's own book is set with USI_OPTION";
    if (command == "resign") return "; a USI engine resigns by its own rules, set with USI_OPTION where it has any";
    return "; a USI engine's own options are set with USI_OPTION";
}

// The lines "new" (which always leads) and blank ones mean nothing either
// way; the others are taken, or not.
bool isUsed(std::string_view line, TimeControl& timeControl, bool& ponder) {
    if (line.empty() || line == "new" || parseLimitTime(line, timeControl)) return true;
    if (line != "ponder on" && line != "ponder off") return false;
    ponder = line == "ponder on";
    return true;
}

}  // namespace

TimeControl readCommandBlock(const char* initCommand, bool& ponder) {
    TimeControl timeControl;
    ponder = false;
    for (std::string_view rest = initCommand; !rest.empty();) isUsed(nextTextLine(rest), timeControl, ponder);
    return timeControl;
}

int checkCommandBlock(const char* initCommand, void (*report)(const char* finding)) {
    TimeControl timeControl;
    bool ponder = false;
    int found = 0;
    char finding[LINE_BUFFER_SIZE];
    for (std::string_view rest = initCommand; !rest.empty();) {
        std::string_view line = nextTextLine(rest);
        if (isUsed(line, timeControl, ponder)) continue;
        std::string_view arguments;
        formatInto(finding, sizeof finding,
                   "\"%.*s\" in the command block is for bonanza.exe and is not sent to the USI engine (only "
                   "\"limit time A B\" and \"ponder on|off\" are used there)%s",
                   static_cast<int>(upTo(line, 200).size()), line.data(), hintFor(firstWord(line, arguments)));
        report(finding);
        ++found;
    }
    return found;
}

}  // namespace marvek
