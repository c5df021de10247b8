// Scripted GUI: a list of steps run against the mailbox files.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "gui/mailbox.h"

namespace gui {

enum class StepKind {
    none,  // blank line or comment
    send,
    send_raw,
    expect,
    expect_unchanged,
    expect_gone,
    expect_file,
    wait_file,
    sleep,
    timeout,
};

struct Step {
    StepKind kind = StepKind::none;
    std::string file;  // relative to the directory
    std::string text;  // escapes already resolved where the step allows them
    int ms = 0;
    int line_no = 0;
    std::string source;  // the script line, for messages
};

// False with a reason when the line is not a valid step.
bool parse_step(std::string_view line, Step& out, std::string& why);

struct Runner {
    std::filesystem::path dir = ".";
    int timeout_ms = 10000;
    FileState baseline;        // command.b2g as last seen by the script
    std::string outstanding;   // last line sent, for progress messages
    std::FILE* out = stdout;   // step log
    std::FILE* progress = stderr;
};

// Runs the steps in order; 0 when all pass, 1 at the first failure.
int run_steps(Runner& r, const std::vector<Step>& steps);

// "standin_gui send LINE": sends and prints the reply. 0, or 1 on timeout.
int send_once(Runner& r, std::string_view line);

}  // namespace gui
