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
    None,  // blank line or comment
    Send,
    SendRaw,
    Expect,
    ExpectUnchanged,
    ExpectGone,
    ExpectFile,
    WaitFile,
    Sleep,
    Timeout,
};

struct Step {
    StepKind kind = StepKind::None;
    std::string file;  // relative to the directory
    std::string text;  // escapes already resolved where the step allows them
    int ms = 0;
    int lineNo = 0;
    std::string source;  // the script line, for messages
};

// False with a reason when the line is not a valid step.
bool parseStep(std::string_view line, Step& out, std::string& why);

struct Runner {
    std::filesystem::path dir = ".";
    int timeoutMs = 10000;
    FileState baseline;       // command.b2g as last seen by the script
    std::string outstanding;  // last line sent, for progress messages
    std::FILE* out = stdout;  // step log
    std::FILE* progress = stderr;
};

// Runs the steps in order; 0 when all pass, 1 at the first failure.
int runSteps(Runner& r, const std::vector<Step>& steps);

// "standin_gui send LINE": sends and prints the reply. 0, or 1 on timeout.
int sendOnce(Runner& r, std::string_view line);

}  // namespace gui
