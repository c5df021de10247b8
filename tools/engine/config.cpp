#include "engine/config.h"

#include "common/text.h"
#include "engine/csa_move.h"

namespace engine {

namespace {

bool setInt(int& field, std::string_view v, std::string& why) {
    // parseInt writes field only on success; a failure leaves it as it was.
    if (!text::parseInt(v, field)) {
        why = "not an integer";
        return false;
    }
    return true;
}

bool setBool(bool& field, std::string_view v, std::string& why) {
    // Only these eight exact, case-sensitive spellings are accepted. Environment values are not
    // trimmed, so " 1" from a variable fails.
    if (v == "1" || v == "yes" || v == "true" || v == "on") {
        field = true;
    } else if (v == "0" || v == "no" || v == "false" || v == "off") {
        field = false;
    } else {
        why = "not 0 or 1";
        return false;
    }
    return true;
}

// Splits on commas, trims each item and drops empty ones. For " 7776FU, =bestmove\sresign ,3c3d"
// the list becomes {"7776FU", "=bestmove resign", "3c3d"}. The old list is replaced only when
// every item passes, and an empty value sets an empty list.
bool setMoves(Config& c, std::string_view v, std::string& why) {
    std::vector<std::string> moves;
    while (!v.empty()) {
        std::size_t comma = v.find(',');
        std::string_view item = text::trim(v.substr(0, comma));
        // With no comma left, substr(0, npos) has already taken the rest, so v becomes empty and
        // the loop ends.
        v = comma == std::string_view::npos ? std::string_view{} : v.substr(comma + 1);
        if (item.empty()) continue;
        // The '=' test runs after trimming, so spaces at either end of a verbatim answer have to
        // be written as \s.
        if (item[0] == '=') {
            moves.push_back("=" + text::unescape(item.substr(1)));
            continue;
        }
        // Either notation is accepted here whatever the mode is.
        if (!isCsaMove(item) && !isUsiMove(item)) {
            why = "not a CSA or USI move: " + std::string(item);
            return false;
        }
        moves.emplace_back(item);
    }
    c.moves = std::move(moves);
    return true;
}

bool setDelivery(Config& c, std::string_view v, std::string& why) {
    if (v == "now") {
        c.moveDelivery = Delivery::Now;
    } else if (v == "with_pong") {
        c.moveDelivery = Delivery::WithPong;
    } else if (v.substr(0, 6) == "split:" && text::parseInt(v.substr(6), c.moveSplitAt)) {
        c.moveDelivery = Delivery::Split;
    } else {
        why = "expected now, with_pong or split:K";
        return false;
    }
    return true;
}

bool setEol(Config& c, std::string_view v, std::string& why) {
    if (v == "crlf") {
        c.eol = "\r\n";
    } else if (v == "lf") {
        c.eol = "\n";
    } else {
        why = "expected crlf or lf";
        return false;
    }
    return true;
}

bool setMode(Config& c, std::string_view v, std::string& why) {
    if (v == "scripted") {
        c.mode = Mode::Scripted;
    } else if (v == "play") {
        c.mode = Mode::Play;
    } else if (v == "usi") {
        c.mode = Mode::Usi;
    } else {
        why = "expected scripted, play or usi";
        return false;
    }
    return true;
}

// Works like setInt but also rejects negative numbers; zero passes. field is already written when
// the sign check fails, and setConfigKey's copy is what keeps the real setting intact.
bool setCount(int& field, std::string_view v, std::string& why) {
    if (!setInt(field, v, why)) return false;
    if (field >= 0) return true;
    why = "negative";
    return false;
}

// Items of a list that goes with moves=, item by item: an empty item stays
// ("2g2f,,8c8d"), for an answer without that part.
std::vector<std::string> itemsKeepingEmpty(std::string_view v) {
    // A trailing comma adds no item because the loop stops once v is empty: "a,b," gives
    // {"a","b"}, while ",a" gives {"","a"}, and an empty value gives no items.
    std::vector<std::string> items;
    while (!v.empty()) {
        std::size_t comma = v.find(',');
        items.emplace_back(text::trim(v.substr(0, comma)));
        v = comma == std::string_view::npos ? std::string_view{} : v.substr(comma + 1);
    }
    return items;
}

bool setPonderMoves(Config& c, std::string_view v, std::string& why) {
    std::vector<std::string> moves = itemsKeepingEmpty(v);
    for (const std::string& move : moves) {
        // Empty items are placeholders for answers without a ponder part. Every other item must be
        // USI-shaped, so CSA moves are refused here.
        if (!move.empty() && !isUsiMove(move)) {
            why = "not a USI move: " + move;
            return false;
        }
    }
    c.ponderMoves = std::move(moves);
    return true;
}

// Any words: an engine's info lines are what it makes of them.
bool setInfoLines(Config& c, std::string_view v, std::string&) {
    // Parsing cannot fail here, so the reason string is never touched.
    c.infoLines = itemsKeepingEmpty(v);
    return true;
}

bool setSkill(Config& c, std::string_view v, std::string& why) {
    if (!setInt(c.skill, v, why)) return false;
    // Both ends are included: 20 and -20 pass, while 21 fails after c.skill has already been
    // written on the copy.
    if (c.skill >= -20 && c.skill <= 20) return true;
    why = "expected -20 to 20";
    return false;
}

// usi_options: declarations separated by ";", each what follows "option
// name" ("MultiPV type spin default 1 min 1 max 500").
bool setUsiOptions(Config& c, std::string_view v, std::string&) {
    std::vector<std::string> options;
    while (!v.empty()) {
        std::size_t semicolon = v.find(';');
        std::string_view item = text::trim(v.substr(0, semicolon));
        v = semicolon == std::string_view::npos ? std::string_view{} : v.substr(semicolon + 1);
        // Empty declarations are dropped, so "a;;b" and "a;b;" give {"a","b"}.
        if (!item.empty()) options.emplace_back(item);
    }
    c.usiOptions = std::move(options);
    return true;
}

// A table entry: the key exactly as it is written in the file, and a setter that gets the config
// copy, the raw value and the reason string.
struct Key {
    const char* name;
    // A plain function pointer, which captureless lambdas convert to, and that lets KEYS be
    // constexpr.
    bool (*set)(Config&, std::string_view, std::string&);
};

// Text values go through text::unescape so "\n" and "\r" can be written.
constexpr Key KEYS[] = {
    {"banner", [](Config& c, std::string_view v, std::string& w) { return setBool(c.banner, v, w); }},
    {"eol", setEol},
    {"silent", [](Config& c, std::string_view v, std::string& w) { return setBool(c.silent, v, w); }},
    {"exit_after_pings", [](Config& c, std::string_view v, std::string& w) { return setInt(c.exitAfterPings, v, w); }},
    {"pong_text", [](Config& c, std::string_view v, std::string&) { c.pongText = text::unescape(v); return true; }},
    {"split_pong_at", [](Config& c, std::string_view v, std::string& w) { return setInt(c.splitPongAt, v, w); }},
    {"split_pause_ms", [](Config& c, std::string_view v, std::string& w) { return setInt(c.splitPauseMs, v, w); }},
    {"flood_bytes", [](Config& c, std::string_view v, std::string& w) { return setInt(c.floodBytes, v, w); }},
    {"stderr_text", [](Config& c, std::string_view v, std::string&) { c.stderrText = text::unescape(v); return true; }},
    {"stderr_flood_bytes", [](Config& c, std::string_view v, std::string& w) { return setInt(c.stderrFloodBytes, v, w); }},
    {"moves", setMoves},
    {"move_delivery", setDelivery},
    {"resign_after", [](Config& c, std::string_view v, std::string& w) { return setInt(c.resignAfter, v, w); }},
    {"record_end_after", [](Config& c, std::string_view v, std::string& w) { return setInt(c.recordEndAfter, v, w); }},
    {"marker", [](Config& c, std::string_view v, std::string&) { c.marker = text::unescape(v); return true; }},
    {"marker_pieces", [](Config& c, std::string_view v, std::string& w) { return setInt(c.markerPieces, v, w); }},
    {"start_time", [](Config& c, std::string_view v, std::string&) { c.startTime = std::string(v); return true; }},
    {"exit_after_gui_moves", [](Config& c, std::string_view v, std::string& w) { return setInt(c.exitAfterGuiMoves, v, w); }},
    {"exit_text", [](Config& c, std::string_view v, std::string&) { c.exitText = text::unescape(v); return true; }},
    {"flood_pong_every", [](Config& c, std::string_view v, std::string& w) { return setInt(c.floodPongEvery, v, w); }},
    {"flood_long_line", [](Config& c, std::string_view v, std::string& w) { return setBool(c.floodLongLine, v, w); }},
    {"exit_command_after_pings", [](Config& c, std::string_view v, std::string& w) { return setInt(c.exitCommandAfterPings, v, w); }},
    {"hang_after_pings", [](Config& c, std::string_view v, std::string& w) { return setInt(c.hangAfterPings, v, w); }},
    {"hang_after_gui_moves", [](Config& c, std::string_view v, std::string& w) { return setInt(c.hangAfterGuiMoves, v, w); }},
    {"ignore_end_of_input", [](Config& c, std::string_view v, std::string& w) { return setBool(c.ignoreEndOfInput, v, w); }},
    {"pong_delay_ms", [](Config& c, std::string_view v, std::string& w) { return setInt(c.pongDelayMs, v, w); }},
    {"mode", setMode},
    {"think_ms", [](Config& c, std::string_view v, std::string& w) { return setCount(c.thinkMs, v, w); }},
    {"skill", setSkill},
    {"usiok", [](Config& c, std::string_view v, std::string& w) { return setBool(c.usiok, v, w); }},
    {"win_after", [](Config& c, std::string_view v, std::string& w) { return setInt(c.winAfter, v, w); }},
    {"linger_ms", [](Config& c, std::string_view v, std::string& w) { return setInt(c.lingerMs, v, w); }},
    {"isready_after_search", [](Config& c, std::string_view v, std::string& w) { return setBool(c.isreadyAfterSearch, v, w); }},
    {"hang_on_isready_in_search", [](Config& c, std::string_view v, std::string& w) { return setBool(c.hangOnIsreadyInSearch, v, w); }},
    {"ready_load_ms", [](Config& c, std::string_view v, std::string& w) { return setCount(c.readyLoadMs, v, w); }},
    {"keepalive_ms", [](Config& c, std::string_view v, std::string& w) { return setCount(c.keepaliveMs, v, w); }},
    {"multipv_lines", [](Config& c, std::string_view v, std::string& w) { return setCount(c.multipvLines, v, w); }},
    {"multipv_line_bytes", [](Config& c, std::string_view v, std::string& w) { return setCount(c.multipvLineBytes, v, w); }},
    {"long_line_bytes", [](Config& c, std::string_view v, std::string& w) { return setCount(c.longLineBytes, v, w); }},
    {"binary_bytes", [](Config& c, std::string_view v, std::string& w) { return setCount(c.binaryBytes, v, w); }},
    {"ponder_moves", setPonderMoves},
    {"info_lines", setInfoLines},
    {"log_times", [](Config& c, std::string_view v, std::string& w) { return setBool(c.logTimes, v, w); }},
    // --- usi mode: declared options and their faults.
    {"usi_options", setUsiOptions},
    {"crash_on_bad_number", [](Config& c, std::string_view v, std::string& w) { return setBool(c.crashOnBadNumber, v, w); }},
    {"exit_on_isready", [](Config& c, std::string_view v, std::string& w) { return setBool(c.exitOnIsready, v, w); }},
    // How searches end (usi mode).
    {"slow_searches", [](Config& c, std::string_view v, std::string& w) { return setInt(c.slowSearches, v, w); }},
    {"silent_ponder_stop", [](Config& c, std::string_view v, std::string& w) { return setBool(c.silentPonderStop, v, w); }},
};

std::string envName(std::string_view key) {
    std::string name = "STANDIN_";
    // Only a to z are upper-cased and everything else is kept, so "split_pong_at" becomes
    // STANDIN_SPLIT_PONG_AT.
    for (char ch : key) name += (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
    return name;
}

}  // namespace

bool setConfigKey(Config& cfg, std::string_view key, std::string_view rawValue, std::string& why) {
    // Linear search with an exact, case-sensitive match, so "Banner" counts as an unknown key and
    // leaves cfg untouched.
    for (const Key& k : KEYS) {
        if (key != k.name) continue;
        // Work on a copy so a bad value leaves the setting untouched.
        Config next = cfg;
        if (!k.set(next, rawValue, why)) return false;
        // The copy replaces cfg only after the setter succeeds.
        cfg = std::move(next);
        return true;
    }
    why = "unknown key";
    return false;
}

Config loadConfig(std::string_view fileText, EnvLookup env, std::vector<std::string>& warnings) {
    Config cfg;
    int lineNo = 0;
    while (!fileText.empty()) {
        // Lines end at LF only. A CR before it, like any surrounding whitespace, is removed by the
        // trim below.
        std::size_t nl = fileText.find('\n');
        std::string_view line = fileText.substr(0, nl);
        fileText = nl == std::string_view::npos ? std::string_view{} : fileText.substr(nl + 1);
        // Blank and comment lines are counted too, so the number in a warning matches the line in
        // the file.
        ++lineNo;
        line = text::trim(line);
        // '#' starts a comment only at the start of a trimmed line, so "silent=1 # x" passes "1 #
        // x" as the value, which fails.
        if (line.empty() || line[0] == '#') continue;
        // The split is at the first '=' only, so "moves==bestmove\s7g7f" sets moves to the
        // verbatim answer "=bestmove\s7g7f".
        std::size_t eq = line.find('=');
        std::string why;
        if (eq == std::string_view::npos) {
            why = "no '='";
        } else if (setConfigKey(cfg, text::trim(line.substr(0, eq)), text::trim(line.substr(eq + 1)), why)) {
            continue;
        }
        warnings.push_back("standin.cfg line " + std::to_string(lineNo) + ": " + why + ": " + std::string(line));
    }
    // Without a lookup function, only the file applies.
    if (env == nullptr) return cfg;
    // Environment values are taken verbatim (no trimming) so spaces can be
    // tested without escapes.
    for (const Key& k : KEYS) {
        std::string name = envName(k.name);
        const char* value = env(name.c_str());
        if (value == nullptr) continue;
        std::string why;
        // A rejected value becomes a warning that names the variable, for example "STANDIN_SKILL:
        // expected -20 to 20: 30", and the value from the file stays.
        if (!setConfigKey(cfg, k.name, value, why)) warnings.push_back(name + ": " + why + ": " + value);
    }
    return cfg;
}

}  // namespace engine
