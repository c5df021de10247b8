// The options a USI engine declares in its answer to "usi", and the check of
// marvek.cfg's USI_OPTION lines against them. A USI engine is free to ignore
// a "setoption" it does not know, and most do so without a word, so a typo
// in marvek.cfg would otherwise only show as an engine that plays not quite
// as configured.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace marvek {

enum class UsiOptionType { Check, Spin, Combo, Button, String, Filename, Other };

// A piece of DeclaredOptions::text.
struct TextSpan {
    std::uint16_t at = 0;
    std::uint16_t length = 0;
};

// One "option name <name> type <type> [default <v>] [min <n>] [max <n>]
// [var <v>]..." line.
struct DeclaredOption {
    TextSpan name;
    TextSpan typeName;  // as the engine wrote it
    UsiOptionType type = UsiOptionType::Other;
    bool hasDefault = false;
    TextSpan defaultValue;
    bool hasRange = false;  // both "min" and "max" were given as whole numbers
    std::int64_t min = 0;
    std::int64_t max = 0;
    TextSpan choices;  // "var a var b ...", as declared
};

// Room for the option sets of real engines (fairy-stockfish declares 26,
// among them a combo of some 90 variants in 1.5 KB; the largest engines
// declare well under a hundred).
inline constexpr int MAX_DECLARED_OPTIONS = 160;
inline constexpr std::size_t DECLARED_OPTIONS_TEXT_SIZE = 24 * 1024;

struct DeclaredOptions {
    DeclaredOption options[MAX_DECLARED_OPTIONS];
    int count = 0;
    bool full = false;  // some were left out for want of room; names not found are then not reported
    char text[DECLARED_OPTIONS_TEXT_SIZE];
    std::size_t used = 0;
};

// Takes one declaration: `rest` is what follows the word "option". False
// when it names no option or no type (it is then not kept).
bool addDeclaredOption(DeclaredOptions& declared, std::string_view rest);

std::string_view textOf(const DeclaredOptions& declared, TextSpan span);

// The choices of a combo, one at a time: the next one off the front of
// `rest`, which starts as textOf(option.choices). Empty when none is left.
std::string_view nextChoice(std::string_view& rest);

// The option of exactly this name; null when the engine declares none.
const DeclaredOption* findDeclaredOption(const DeclaredOptions& declared, std::string_view name);

// The declared option whose name is nearest to `name` (ignoring case, by
// letters added, dropped or changed), if it is near enough to be a likely
// slip of the keyboard; null otherwise.
const DeclaredOption* closestDeclaredOption(const DeclaredOptions& declared, std::string_view name);

enum class OptionVerdict {
    Fine,
    NotDeclared,     // no option of this name: sent all the same, as an engine may take one it does not declare
    NotANumber,      // a spin takes a whole number
    OutOfRange,
    NotAChoice,
    NotTrueOrFalse,
    NoValue,         // only a button goes without a value
    ButtonValue,     // a button takes none
    MissingEquals,   // "Hash 64": a declared option and a value, with a blank for the "="
};

// Only an option the engine can take as it is goes to it: a value it cannot
// read may make it crash or hang while it loads, or be dropped without a
// word, the engine then keeping its default.
bool isSent(OptionVerdict verdict);

// What the bridge knows of the machine, for the GUI's own options.
struct OptionLimits {
    std::int64_t memoryMegabytes = 0;  // USI_Hash asks for at most this; 0: unknown, no bound
};

// The machine's own limits.
OptionLimits machineOptionLimits();

// A USI_OPTION line as marvek.cfg gives it: "name=value", or "name" alone
// for a button.
struct ConfiguredOption {
    std::string_view name;
    std::string_view value;
    bool hasValue = false;
};

ConfiguredOption splitConfiguredOption(std::string_view line);

struct OptionCheck {
    OptionVerdict verdict = OptionVerdict::Fine;
    const DeclaredOption* option = nullptr;  // the declared option, or for NotDeclared the closest (may be null)
    // The whole numbers the value was held to: the declared range, and for
    // USI_Hash at least 1 and at most the machine's memory.
    bool hasRange = false;
    std::int64_t min = 0;
    std::int64_t max = 0;
    bool maxIsMemory = false;
    std::size_t nameLength = 0;  // MissingEquals: the part of the line that names the option
};

// USI_Hash is checked as a whole number of megabytes the machine has and
// USI_Ponder as true or false, whether the engine declares them or not:
// they are the GUI's own options, which an engine may take undeclared.
OptionCheck checkOption(const DeclaredOptions& declared, const ConfiguredOption& option, const OptionLimits& limits);

// What checkOption found wrong, in words that say what the engine accepts
// instead ("the engine has no such option; did you mean Skill Level?") and
// whether the line is sent, and if not, what the engine keeps; empty for
// Fine. Cut to fit `size`.
void describeOptionCheck(const DeclaredOptions& declared, const ConfiguredOption& option, const OptionCheck& check,
                         char* text, std::size_t size);

// The declaration as a person reads it: "spin, default 20, from -20 to 20",
// "combo, default usi, choices uci usi ucci xboard". Cut to fit `size`.
void describeDeclaredOption(const DeclaredOptions& declared, const DeclaredOption& option, char* text,
                            std::size_t size);

// Each USI_OPTION of marvek.cfg (`options`: "name=value\n" or "name\n"
// lines) against what the engine declared: calls report(option line,
// finding) for each one that is not fine, and copies into `sendable` the
// lines that are sent, in file order. Returns how many were not fine.
int checkConfiguredOptions(const DeclaredOptions& declared, const char* options, const OptionLimits& limits,
                           void (*report)(std::string_view option, const char* finding), char* sendable,
                           std::size_t size);

}  // namespace marvek
