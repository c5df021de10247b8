// Settings of the stand-in engine: standin.cfg in the current directory
// (key=value per line, '#' comments), each key overridable by the
// environment variable STANDIN_<KEY in upper case>.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Delivery { now, with_pong, split };

// scripted: the engine's moves come from moves=; play: it thinks with
// fairy-stockfish (Linux builds only).
enum class Mode { scripted, play };

struct Config {
    bool banner = true;
    std::string eol = "\r\n";
    bool silent = false;
    int exit_after_pings = -1;  // -1: never
    std::string pong_text = "pong";
    int split_pong_at = 0;  // 0: pong answer in one write
    int split_pause_ms = 300;
    int flood_bytes = 0;
    std::string stderr_text;  // empty: nothing on stderr per ping
    int stderr_flood_bytes = 0;
    std::vector<std::string> moves;
    Delivery move_delivery = Delivery::now;
    int move_split_at = 0;
    int resign_after = -1;      // -1: never
    int record_end_after = -1;  // -1: never
    std::string marker = "TORYO";
    int marker_pieces = 0;  // 0: marker line in one write
    std::string start_time;  // empty: the clock; else "yyyy/mm/dd hh:mm:ss"
    // Faults for the bridge's fault and soak tests.
    int exit_after_gui_moves = -1;      // exit on reading the N-th GUI move, unanswered
    std::string exit_text;              // written (no eol) just before an exit_after_* exit
    int flood_pong_every = 0;           // a pong inside the flood after every N bytes
    bool flood_long_line = false;       // the flood is one "move..." line, its pongs bare words
    int exit_command_after_pings = -1;  // after the N-th pong, "/EXIT" into command.g2b
    int hang_after_pings = -1;          // after the N-th pong, stop reading and writing but stay alive
    int hang_after_gui_moves = -1;      // the same on reading the N-th GUI move of a game, unanswered
    bool ignore_end_of_input = false;   // stay alive at the end of input instead of exiting
    int pong_delay_ms = 0;              // answer every ping this much later
    Mode mode = Mode::scripted;
    int think_ms = 0;  // play mode: at most this per move; 0: as "limit time" says
    int skill = 20;    // play mode: fairy-stockfish "Skill Level", -20 (weakest) to 20
};

// Returns the value of an environment variable, or nullptr.
using EnvLookup = const char* (*)(const char* name);

// Applies the file text, then the environment. Problems (unknown key, bad
// value) are appended to warnings and the setting keeps its previous value.
Config load_config(std::string_view file_text, EnvLookup env, std::vector<std::string>& warnings);

// Sets one key from its raw value; false with a reason for a bad key/value.
bool set_config_key(Config& cfg, std::string_view key, std::string_view raw_value, std::string& why);

}  // namespace engine
