// The options a USI engine declares, as real engines write them, and the
// check of marvek.cfg's USI_OPTION lines against them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "usi/options.h"

namespace marvek::test {
namespace {

// As fairy-stockfish 11.1 and gpsusi 0.7 declare them (the variant list cut).
constexpr const char* FAIRY_STOCKFISH[] = {
    "name Protocol type combo default usi var uci var usi var ucci var xboard",
    "name Debug Log File type string default ",
    "name Analysis Contempt type combo default Both var Both var Off var White var Black",
    "name Threads type spin default 1 min 1 max 512",
    "name Hash type spin default 16 min 1 max 131072",
    "name Clear Hash type button",
    "name Ponder type check default false",
    "name Skill Level type spin default 20 min -20 max 20",
    "name UCI_Variant type combo default shogi var 3check var shogi var xiangqi",
    "name SyzygyPath type string default <empty>",
};
// Declarations of a second engine. Its names are far from "Skill Level", so for that name the
// description lists all three options instead of suggesting one.
constexpr const char* GPSUSI[] = {
    "name LimitDepth type spin default 10 min 4 max 10",
    "name CSAFile type string default <empty>",
    "name Thread type spin default 2 min 1 max 2",
};

// Every line must be accepted. A rejected line fails the test, and the later lines are still
// added.
template <std::size_t N>
std::unique_ptr<DeclaredOptions> declare(const char* const (&lines)[N]) {
    auto declared = std::make_unique<DeclaredOptions>();
    for (const char* line : lines) EXPECT_TRUE(addDeclaredOption(*declared, line)) << line;
    return declared;
}

// A machine of 16000 MB.
constexpr OptionLimits MACHINE = {16000};

// Splits a configured line into name and value, then checks it against what was declared.
// MACHINE's 16000 MB is the default memory limit, so USI_Hash is bounded by it.
OptionCheck check(const DeclaredOptions& declared, std::string_view line, const OptionLimits& limits = MACHINE) {
    return checkOption(declared, splitConfiguredOption(line), limits);
}

// The description is given the same option and verdict that checkOption returns. The tables expect
// empty text for a Fine verdict.
std::string describe(const DeclaredOptions& declared, std::string_view line, const OptionLimits& limits = MACHINE) {
    char text[1024];
    ConfiguredOption option = splitConfiguredOption(line);
    describeOptionCheck(declared, option, checkOption(declared, option, limits), text, sizeof text);
    return text;
}

// Choices are held as a reference into the declared text and read back with textOf. nextChoice
// takes one choice off rest per call, and the loop ends on the first empty choice it returns.
std::vector<std::string> choicesOf(const DeclaredOptions& declared, const DeclaredOption& option) {
    std::vector<std::string> choices;
    std::string_view rest = textOf(declared, option.choices);
    for (std::string_view choice = nextChoice(rest); !choice.empty(); choice = nextChoice(rest)) {
        choices.emplace_back(choice);
    }
    return choices;
}

TEST(DeclaredOptionsTest, NamesWithBlanksTypesDefaultsRangesAndChoicesAreRead) {
    auto declared = declare(FAIRY_STOCKFISH);
    // All 10 lines of FAIRY_STOCKFISH are kept.
    ASSERT_EQ(declared->count, 10);
    struct Case {
        const char* name;
        UsiOptionType type;
        const char* description;
    };
    // A default given as nothing, like Debug Log File's trailing blank, is described as <empty>,
    // just like SyzygyPath's literal <empty>.
    const Case cases[] = {
        {"Protocol", UsiOptionType::Combo, "combo, default usi, choices uci, usi, ucci, xboard"},
        {"Debug Log File", UsiOptionType::String, "string, default <empty>"},
        {"Analysis Contempt", UsiOptionType::Combo, "combo, default Both, choices Both, Off, White, Black"},
        {"Clear Hash", UsiOptionType::Button, "button"},
        {"Ponder", UsiOptionType::Check, "check, default false"},
        {"Skill Level", UsiOptionType::Spin, "spin, default 20, from -20 to 20"},
        {"SyzygyPath", UsiOptionType::String, "string, default <empty>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DeclaredOption* option = findDeclaredOption(*declared, c.name);
        ASSERT_NE(option, nullptr);
        EXPECT_EQ(option->type, c.type);
        char text[256];
        describeDeclaredOption(*declared, *option, text, sizeof text);
        EXPECT_STREQ(text, c.description);
    }
    // Only the var words become choices. The default "shogi" is not added a second time, so shogi
    // appears once, in its var place.
    EXPECT_EQ(choicesOf(*declared, *findDeclaredOption(*declared, "UCI_Variant")),
              (std::vector<std::string>{"3check", "shogi", "xiangqi"}));
    // Names are matched exactly: a name is not found by a part of it.
    EXPECT_EQ(findDeclaredOption(*declared, "Hash")->type, UsiOptionType::Spin);
    EXPECT_EQ(findDeclaredOption(*declared, "Level"), nullptr);
    // Matching is case-sensitive: a name that differs only in case is not found.
    EXPECT_EQ(findDeclaredOption(*declared, "skill level"), nullptr);
}

TEST(DeclaredOptionsTest, ADeclarationWithoutNameOrTypeIsNotKeptAndARangeNeedsBothNumbers) {
    DeclaredOptions declared;
    EXPECT_FALSE(addDeclaredOption(declared, "name Lonely"));
    EXPECT_FALSE(addDeclaredOption(declared, "type spin default 1 min 0 max 2"));
    EXPECT_FALSE(addDeclaredOption(declared, ""));
    EXPECT_EQ(declared.count, 0);
    // "zero" is no number, so this declaration is kept without a range, and later Depth=100 is
    // taken.
    ASSERT_TRUE(addDeclaredOption(declared, "name Depth type spin default 3 min zero max 9"));
    ASSERT_TRUE(addDeclaredOption(declared, "name  Odd   Spacing  type   spin min 1 max 5"));
    EXPECT_FALSE(findDeclaredOption(declared, "Depth")->hasRange);
    // Any number is taken where the engine gives no range it means.
    EXPECT_EQ(check(declared, "Depth=100").verdict, OptionVerdict::Fine);
    // Blanks inside a name are kept as written, while the blanks around it are not. An option with
    // no default is still kept.
    const DeclaredOption* odd = findDeclaredOption(declared, "Odd   Spacing");
    ASSERT_NE(odd, nullptr);
    EXPECT_TRUE(odd->hasRange);
    EXPECT_EQ(odd->min, 1);
    EXPECT_EQ(odd->max, 5);
}

TEST(DeclaredOptionsTest, EachUsiOptionIsCheckedAgainstWhatTheEngineDeclares) {
    auto fairy = declare(FAIRY_STOCKFISH);
    auto gps = declare(GPSUSI);
    const std::string sentAllTheSame =
        " (it is sent all the same, as an engine may take an option it does not declare)";
    struct Case {
        const DeclaredOptions* declared;
        const char* line;  // as marvek.cfg gives it after "USI_OPTION:"
        OptionVerdict verdict;
        std::string description;  // empty for a fine one
    };
    // "+20" reads as 20. An empty value and "3.5" are no whole number, and so is a 20-digit Hash
    // value, which is reported as that rather than as out of range. Misspelt, transposed and
    // wrongly cased names get the closest declared name as a suggestion, and they are still sent.
    const Case cases[] = {
        {fairy.get(), "Skill Level=3", OptionVerdict::Fine, ""},
        {fairy.get(), "Skill Level=-20", OptionVerdict::Fine, ""},
        {fairy.get(), "Skill Level=+20", OptionVerdict::Fine, ""},
        {fairy.get(), "Skill Level=21", OptionVerdict::OutOfRange,
         "\"21\" is out of range; Skill Level takes a whole number from -20 to 20; it is not sent, so the engine "
         "keeps its default 20"},
        {fairy.get(), "Skill Level=-21", OptionVerdict::OutOfRange,
         "\"-21\" is out of range; Skill Level takes a whole number from -20 to 20; it is not sent, so the engine "
         "keeps its default 20"},
        {fairy.get(), "Skill Level=3.5", OptionVerdict::NotANumber,
         "\"3.5\" is no whole number; Skill Level takes a whole number from -20 to 20; it is not sent, so the "
         "engine keeps its default 20"},
        {fairy.get(), "Skill Level=", OptionVerdict::NotANumber,
         "\"\" is no whole number; Skill Level takes a whole number from -20 to 20; it is not sent, so the engine "
         "keeps its default 20"},
        {fairy.get(), "Hash=99999999999999999999", OptionVerdict::NotANumber,
         "\"99999999999999999999\" is no whole number; Hash takes a whole number from 1 to 131072; it is not sent, "
         "so the engine keeps its default 16"},
        {fairy.get(), "Skil Level=3", OptionVerdict::NotDeclared,
         "the engine has no such option; did you mean Skill Level?" + sentAllTheSame},
        {fairy.get(), "skill level=3", OptionVerdict::NotDeclared,
         "the engine has no such option; did you mean Skill Level?" + sentAllTheSame},
        {fairy.get(), "Hsah=64", OptionVerdict::NotDeclared,
         "the engine has no such option; did you mean Hash?" + sentAllTheSame},
        {fairy.get(), "Ponder=true", OptionVerdict::Fine, ""},
        {fairy.get(), "Ponder=yes", OptionVerdict::NotTrueOrFalse,
         "\"yes\" is neither true nor false, which Ponder takes; it is not sent, so the engine keeps its default "
         "false"},
        {fairy.get(), "Analysis Contempt=Off", OptionVerdict::Fine, ""},
        {fairy.get(), "Analysis Contempt=off", OptionVerdict::NotAChoice,
         "\"off\" is not one of the choices of Analysis Contempt: Both, Off, White, Black; it is not sent, so the "
         "engine keeps its default Both"},
        {fairy.get(), "Debug Log File=engine log.txt", OptionVerdict::Fine, ""},
        {fairy.get(), "Debug Log File=", OptionVerdict::Fine, ""},
        // A button is pressed by its name alone; every other option takes a value.
        {fairy.get(), "Clear Hash", OptionVerdict::Fine, ""},
        {fairy.get(), "Clear Hash=x", OptionVerdict::ButtonValue,
         "Clear Hash is a button, which takes no value: write USI_OPTION:Clear Hash to press it; it is not sent, so "
         "the button is not pressed"},
        {fairy.get(), "Clear Hash=", OptionVerdict::ButtonValue,
         "Clear Hash is a button, which takes no value: write USI_OPTION:Clear Hash to press it; it is not sent, so "
         "the button is not pressed"},
        {fairy.get(), "Threads", OptionVerdict::NoValue,
         "there is no \"=\" and no value, which only a button goes without; write USI_OPTION:Threads=<value> "
         "(spin, default 1, from 1 to 512); it is not sent, so the engine keeps its default 1"},
        {fairy.get(), "Skill Level 3", OptionVerdict::MissingEquals,
         "there is no \"=\" between the name and the value (did you mean USI_OPTION:Skill Level=3?); it is not "
         "sent, so the engine keeps its default 20"},
        {fairy.get(), "Clear Hsh", OptionVerdict::NotDeclared,
         "the engine has no such option; did you mean Clear Hash?" + sentAllTheSame},
        // The GUI's own options need no declaration, but their values are checked:
        // megabytes the machine has, true or false.
        {fairy.get(), "USI_Hash=4096", OptionVerdict::Fine, ""},
        {fairy.get(), "USI_Hash=16000", OptionVerdict::Fine, ""},
        {fairy.get(), "USI_Hash=0", OptionVerdict::OutOfRange,
         "\"0\" is out of range; USI_Hash takes a whole number of megabytes from 1 to 16000, the memory of this "
         "machine; it is not sent, so the engine keeps its own default"},
        {fairy.get(), "USI_Hash=40000000", OptionVerdict::OutOfRange,
         "\"40000000\" is out of range; USI_Hash takes a whole number of megabytes from 1 to 16000, the memory of "
         "this machine; it is not sent, so the engine keeps its own default"},
        {fairy.get(), "USI_Hash=1GB", OptionVerdict::NotANumber,
         "\"1GB\" is no whole number; USI_Hash takes a whole number of megabytes from 1 to 16000, the memory of "
         "this machine; it is not sent, so the engine keeps its own default"},
        {fairy.get(), "USI_Hash", OptionVerdict::NoValue,
         "there is no \"=\" and no value, which only a button goes without; write USI_OPTION:USI_Hash=<value>; it "
         "is not sent, so the engine keeps its own default"},
        {fairy.get(), "USI_Ponder=true", OptionVerdict::Fine, ""},
        {fairy.get(), "USI_Ponder=yes", OptionVerdict::NotTrueOrFalse,
         "\"yes\" is neither true nor false, which USI_Ponder takes; it is not sent: \"ponder on\" or \"ponder off\" "
         "in the command block sets USI_Ponder"},
        {gps.get(), "Threads=2", OptionVerdict::NotDeclared,
         "the engine has no such option; did you mean Thread?" + sentAllTheSame},
        {gps.get(), "Thread=3", OptionVerdict::OutOfRange,
         "\"3\" is out of range; Thread takes a whole number from 1 to 2; it is not sent, so the engine keeps its "
         "default 2"},
        // Nothing near: the engine's options are named instead.
        {gps.get(), "Skill Level=3", OptionVerdict::NotDeclared,
         "the engine has no such option; it declares LimitDepth, CSAFile and Thread" + sentAllTheSame},
    };
    // Both the verdict and the full message are checked for every row. SCOPED_TRACE names the
    // configured line on a failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(check(*c.declared, c.line).verdict, c.verdict);
        EXPECT_EQ(describe(*c.declared, c.line), c.description);
    }
}

TEST(DeclaredOptionsTest, UsiHashIsHeldToTheEnginesRangeAndTheMachinesMemory) {
    DeclaredOptions declared;
    // The engine declares USI_Hash itself, so its range joins the machine's memory as a limit, and
    // its default appears in the message.
    ASSERT_TRUE(addDeclaredOption(declared, "name USI_Hash type spin default 256 min 16 max 1024"));
    // The engine's range where it is narrower than the machine.
    EXPECT_EQ(describe(declared, "USI_Hash=8"),
              "\"8\" is out of range; USI_Hash takes a whole number of megabytes from 16 to 1024; it is not sent, so "
              "the engine keeps its default 256");
    // 1024 is the engine's max and lies well under MACHINE's 16000, so it passes.
    EXPECT_EQ(check(declared, "USI_Hash=1024").verdict, OptionVerdict::Fine);
    // The machine's memory where it is the narrower.
    EXPECT_EQ(describe(declared, "USI_Hash=1000", OptionLimits{512}),
              "\"1000\" is out of range; USI_Hash takes a whole number of megabytes from 16 to 512, the memory of "
              "this machine; it is not sent, so the engine keeps its default 256");
    // A machine that does not tell its memory bounds nothing but the engine.
    EXPECT_EQ(check(DeclaredOptions{}, "USI_Hash=40000000", OptionLimits{0}).verdict, OptionVerdict::Fine);
    // With a memory of 0 there is no upper bound, so 40000000 is fine. The lower bound stays 1, so
    // 0 is out of range and the message says "from 1 up".
    EXPECT_EQ(describe(DeclaredOptions{}, "USI_Hash=0", OptionLimits{0}),
              "\"0\" is out of range; USI_Hash takes a whole number of megabytes from 1 up; it is not sent, so the "
              "engine keeps its own default");
}

TEST(DeclaredOptionsTest, AnEngineWithMoreOptionsThanRoomHasNoNameReportedAsUnknown) {
    auto declared = std::make_unique<DeclaredOptions>();
    // Exactly MAX_DECLARED_OPTIONS declarations fit without setting full.
    for (int i = 0; i < MAX_DECLARED_OPTIONS; ++i) {
        ASSERT_TRUE(addDeclaredOption(*declared, "name Option" + std::to_string(i) + " type spin min 0 max 1"));
    }
    EXPECT_FALSE(declared->full);
    // One more declaration is refused and sets full. Any name the engine declared may then have
    // been dropped, so an unknown name like Late is Fine rather than NotDeclared.
    EXPECT_FALSE(addDeclaredOption(*declared, "name Late type check default true"));
    EXPECT_TRUE(declared->full);
    EXPECT_EQ(check(*declared, "Late=true").verdict, OptionVerdict::Fine);
    // What was kept is still checked.
    EXPECT_EQ(check(*declared, "Option7=2").verdict, OptionVerdict::OutOfRange);
}

// Shared by report and the test that uses it, and cleared at that test's start so that earlier
// findings do not carry over.
std::vector<std::string> reported;
void report(std::string_view option, const char* finding) {
    reported.push_back(std::string(option) + ": " + finding);
}

TEST(DeclaredOptionsTest, OnlyTheOptionsTheEngineCanTakeAreSentAndTheOthersReportedInFileOrder) {
    auto fairy = declare(FAIRY_STOCKFISH);
    reported.clear();
    char sendable[256];
    int count = checkConfiguredOptions(*fairy, "Skill Level=3\nThreadz=2\nUSI_Hash=0\nPonder=on\nClear Hash\n"
                                       "USI_Hash=64\n", MACHINE, report, sendable, sizeof sendable);
    // The count equals the number of findings reported, 3, while four lines go into sendable.
    EXPECT_EQ(count, 3);
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_TRUE(reported[0].starts_with("Threadz=2: the engine has no such option; did you mean Threads?"));
    EXPECT_TRUE(reported[1].starts_with("USI_Hash=0: \"0\" is out of range"));
    // Findings come in the order of the lines, each prefixed by the line as configured.
    EXPECT_TRUE(reported[2].starts_with("Ponder=on: \"on\" is neither true nor false"));
    // Undeclared names go as they are; values the engine could choke on do not.
    EXPECT_STREQ(sendable, "Skill Level=3\nThreadz=2\nClear Hash\nUSI_Hash=64\n");
}

}  // namespace
}  // namespace marvek::test
