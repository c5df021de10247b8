#include "engine/config.h"

#include "common/text.h"
#include "engine/csa_move.h"

namespace engine {

namespace {

bool set_int(int& field, std::string_view v, std::string& why) {
    if (!text::parse_int(v, field)) {
        why = "not an integer";
        return false;
    }
    return true;
}

bool set_bool(bool& field, std::string_view v, std::string& why) {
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

bool set_moves(Config& c, std::string_view v, std::string& why) {
    std::vector<std::string> moves;
    while (!v.empty()) {
        std::size_t comma = v.find(',');
        std::string_view item = text::trim(v.substr(0, comma));
        v = comma == std::string_view::npos ? std::string_view{} : v.substr(comma + 1);
        if (item.empty()) continue;
        if (!is_csa_move(item)) {
            why = "not a CSA move: " + std::string(item);
            return false;
        }
        moves.emplace_back(item);
    }
    c.moves = std::move(moves);
    return true;
}

bool set_delivery(Config& c, std::string_view v, std::string& why) {
    if (v == "now") {
        c.move_delivery = Delivery::now;
    } else if (v == "with_pong") {
        c.move_delivery = Delivery::with_pong;
    } else if (v.substr(0, 6) == "split:" && text::parse_int(v.substr(6), c.move_split_at)) {
        c.move_delivery = Delivery::split;
    } else {
        why = "expected now, with_pong or split:K";
        return false;
    }
    return true;
}

bool set_eol(Config& c, std::string_view v, std::string& why) {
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

bool set_mode(Config& c, std::string_view v, std::string& why) {
    if (v == "scripted") {
        c.mode = Mode::scripted;
    } else if (v == "play") {
        c.mode = Mode::play;
    } else {
        why = "expected scripted or play";
        return false;
    }
    return true;
}

bool set_think_ms(Config& c, std::string_view v, std::string& why) {
    if (!set_int(c.think_ms, v, why)) return false;
    if (c.think_ms >= 0) return true;
    why = "negative";
    return false;
}

bool set_skill(Config& c, std::string_view v, std::string& why) {
    if (!set_int(c.skill, v, why)) return false;
    if (c.skill >= -20 && c.skill <= 20) return true;
    why = "expected -20 to 20";
    return false;
}

struct Key {
    const char* name;
    bool (*set)(Config&, std::string_view, std::string&);
};

// Text values go through text::unescape so "\n" and "\r" can be written.
constexpr Key kKeys[] = {
    {"banner", [](Config& c, std::string_view v, std::string& w) { return set_bool(c.banner, v, w); }},
    {"eol", set_eol},
    {"silent", [](Config& c, std::string_view v, std::string& w) { return set_bool(c.silent, v, w); }},
    {"exit_after_pings", [](Config& c, std::string_view v, std::string& w) { return set_int(c.exit_after_pings, v, w); }},
    {"pong_text", [](Config& c, std::string_view v, std::string&) { c.pong_text = text::unescape(v); return true; }},
    {"split_pong_at", [](Config& c, std::string_view v, std::string& w) { return set_int(c.split_pong_at, v, w); }},
    {"split_pause_ms", [](Config& c, std::string_view v, std::string& w) { return set_int(c.split_pause_ms, v, w); }},
    {"flood_bytes", [](Config& c, std::string_view v, std::string& w) { return set_int(c.flood_bytes, v, w); }},
    {"stderr_text", [](Config& c, std::string_view v, std::string&) { c.stderr_text = text::unescape(v); return true; }},
    {"stderr_flood_bytes", [](Config& c, std::string_view v, std::string& w) { return set_int(c.stderr_flood_bytes, v, w); }},
    {"moves", set_moves},
    {"move_delivery", set_delivery},
    {"resign_after", [](Config& c, std::string_view v, std::string& w) { return set_int(c.resign_after, v, w); }},
    {"record_end_after", [](Config& c, std::string_view v, std::string& w) { return set_int(c.record_end_after, v, w); }},
    {"marker", [](Config& c, std::string_view v, std::string&) { c.marker = text::unescape(v); return true; }},
    {"marker_pieces", [](Config& c, std::string_view v, std::string& w) { return set_int(c.marker_pieces, v, w); }},
    {"start_time", [](Config& c, std::string_view v, std::string&) { c.start_time = std::string(v); return true; }},
    {"exit_after_gui_moves", [](Config& c, std::string_view v, std::string& w) { return set_int(c.exit_after_gui_moves, v, w); }},
    {"exit_text", [](Config& c, std::string_view v, std::string&) { c.exit_text = text::unescape(v); return true; }},
    {"flood_pong_every", [](Config& c, std::string_view v, std::string& w) { return set_int(c.flood_pong_every, v, w); }},
    {"flood_long_line", [](Config& c, std::string_view v, std::string& w) { return set_bool(c.flood_long_line, v, w); }},
    {"exit_command_after_pings", [](Config& c, std::string_view v, std::string& w) { return set_int(c.exit_command_after_pings, v, w); }},
    {"hang_after_pings", [](Config& c, std::string_view v, std::string& w) { return set_int(c.hang_after_pings, v, w); }},
    {"hang_after_gui_moves", [](Config& c, std::string_view v, std::string& w) { return set_int(c.hang_after_gui_moves, v, w); }},
    {"ignore_end_of_input", [](Config& c, std::string_view v, std::string& w) { return set_bool(c.ignore_end_of_input, v, w); }},
    {"pong_delay_ms", [](Config& c, std::string_view v, std::string& w) { return set_int(c.pong_delay_ms, v, w); }},
    {"mode", set_mode},
    {"think_ms", set_think_ms},
    {"skill", set_skill},
};

std::string env_name(std::string_view key) {
    std::string name = "STANDIN_";
    for (char ch : key) name += (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
    return name;
}

}  // namespace

bool set_config_key(Config& cfg, std::string_view key, std::string_view raw_value, std::string& why) {
    for (const Key& k : kKeys) {
        if (key != k.name) continue;
        // Work on a copy so a bad value leaves the setting untouched.
        Config next = cfg;
        if (!k.set(next, raw_value, why)) return false;
        cfg = std::move(next);
        return true;
    }
    why = "unknown key";
    return false;
}

Config load_config(std::string_view file_text, EnvLookup env, std::vector<std::string>& warnings) {
    Config cfg;
    int line_no = 0;
    while (!file_text.empty()) {
        std::size_t nl = file_text.find('\n');
        std::string_view line = file_text.substr(0, nl);
        file_text = nl == std::string_view::npos ? std::string_view{} : file_text.substr(nl + 1);
        ++line_no;
        line = text::trim(line);
        if (line.empty() || line[0] == '#') continue;
        std::size_t eq = line.find('=');
        std::string why;
        if (eq == std::string_view::npos) {
            why = "no '='";
        } else if (set_config_key(cfg, text::trim(line.substr(0, eq)), text::trim(line.substr(eq + 1)), why)) {
            continue;
        }
        warnings.push_back("standin.cfg line " + std::to_string(line_no) + ": " + why + ": " + std::string(line));
    }
    if (env == nullptr) return cfg;
    // Environment values are taken verbatim (no trimming) so spaces can be
    // tested without escapes.
    for (const Key& k : kKeys) {
        std::string name = env_name(k.name);
        const char* value = env(name.c_str());
        if (value == nullptr) continue;
        std::string why;
        if (!set_config_key(cfg, k.name, value, why)) warnings.push_back(name + ": " + why + ": " + value);
    }
    return cfg;
}

}  // namespace engine
