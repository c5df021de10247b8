/*
 * Reads a USI engine's option declarations into a fixed store and checks each configured
 * USI_OPTION line against them. addDeclaredOption copies each declaration's text into
 * DeclaredOptions::text and records the option's parts as 16-bit spans into that text, so the
 * store must stay put while options point into it. checkConfiguredOptions then runs each line
 * through splitConfiguredOption and checkOption. isSent decides whether the line is copied into
 * the sendable text, and describeOptionCheck turns any other verdict into words for the report
 * callback. All text output goes through Writer, which cuts at the buffer's end and keeps the
 * buffer terminated.
 */
#include "usi/options.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/memory.h"
#include "text/words.h"

namespace marvek {
namespace {

// Only space and tab separate words; any other character, a carriage return among them, stays part
// of a word.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A word of the declaration, by its place in the text.
struct Word {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The next word at or after `from`; begin == end when there is none.
Word wordAt(std::string_view text, std::size_t from) {
    while (from < text.size() && isBlank(text[from])) ++from;
    // From is first moved past blanks, so wordAt("  name x", 0) gives {2, 6}; past the end both
    // ends equal text.size().
    std::size_t end = from;
    while (end < text.size() && !isBlank(text[end])) ++end;
    return {from, end};
}

// The six words that begin a part of a declaration; matching is exact and case-sensitive.
bool isKeyword(std::string_view word) {
    return word == "name" || word == "type" || word == "default" || word == "min" || word == "max" || word == "var";
}

// Begin and end are offsets into one declaration, and base moves them into the whole store; the
// store is 24 KB, so the offsets fit in 16 bits.
TextSpan spanOf(std::size_t base, std::size_t begin, std::size_t end) {
    return {static_cast<std::uint16_t>(base + begin), static_cast<std::uint16_t>(end - begin)};
}

// An exact, case-sensitive match; any type word not listed here becomes Other.
UsiOptionType typeOf(std::string_view name) {
    if (name == "check") return UsiOptionType::Check;
    if (name == "spin") return UsiOptionType::Spin;
    if (name == "combo") return UsiOptionType::Combo;
    if (name == "button") return UsiOptionType::Button;
    if (name == "string") return UsiOptionType::String;
    if (name == "filename") return UsiOptionType::Filename;
    return UsiOptionType::Other;
}

// A whole number and nothing else: an optional sign and at most 18 digits,
// so that it fits any range an engine may declare.
bool readWholeNumber(std::string_view text, std::int64_t& number) {
    // The sign is noted before it is stripped, so "-20" reads 20 and becomes -20, "+5" reads 5,
    // and a lone sign fails because nothing is left.
    bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    // Eighteen nines is below INT64_MAX, so the loop cannot overflow.
    if (text.empty() || text.size() > 18) return false;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    number = negative ? -value : value;
    return true;
}

// ASCII letters only; every other byte is compared as it is.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// This bounds the rows below, which live on the stack, so longer names are cut rather than making
// the rows grow.
constexpr std::size_t MAX_COMPARED = 64;

// Letters added, dropped, changed or two of them swapped, ignoring case;
// names are compared by their first MAX_COMPARED letters.
int editDistance(std::string_view a, std::string_view b) {
    a = a.substr(0, std::min(a.size(), MAX_COMPARED));
    b = b.substr(0, std::min(b.size(), MAX_COMPARED));
    // Three rolling rows: the two rows before the current one are needed because a swap of two
    // letters looks back two rows.
    int rows[3][MAX_COMPARED + 1];
    int* beforeLast = rows[0];
    int* last = rows[1];
    int* current = rows[2];
    // Row zero: turning the empty front of a into the first j letters of b takes j additions.
    for (std::size_t j = 0; j <= b.size(); ++j) last[j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            int cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
            // Deletion, addition, or a change of letter (free when the letters match ignoring
            // case).
            int best = std::min(std::min(last[j] + 1, current[j - 1] + 1), last[j - 1] + cost);
            // Two neighbouring letters swapped cost one edit, so "Hsah" is 1 from "Hash" rather
            // than 2.
            if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1])) {
                best = std::min(best, beforeLast[j - 2] + 1);
            }
            current[j] = best;
        }
        // The oldest row is reused as the next current row; after the loop `last` holds the final
        // row, and when a is empty it is still row zero, giving b.size().
        int* spare = beforeLast;
        beforeLast = last;
        last = current;
        current = spare;
    }
    return last[b.size()];
}

// Appends to a text cut at its buffer's end.
struct Writer {
    // The caller's buffer; `size` counts the byte kept for the terminating zero.
    char* text;
    std::size_t size;
    std::size_t used = 0;

    void put(std::string_view piece) {
        for (char c : piece) {
            // One byte is kept back for the terminator; once the buffer is full the rest of the
            // piece is dropped silently.
            if (used + 1 >= size) break;
            text[used++] = c;
        }
        // The terminator is written even for an empty piece, so put("") turns any buffer into an
        // empty string; with size 0 nothing is written at all.
        if (size > 0) text[used] = '\0';
    }
    void number(std::int64_t value) {
        // 24 bytes hold any int64 in decimal, with its sign and terminator.
        char digits[24];
        std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
        put(digits);
    }
};

// The declared "var uci var usi" is written as "uci, usi"; the loop ends at the first empty
// choice.
void putChoices(Writer& out, std::string_view choices) {
    bool first = true;
    for (std::string_view choice = nextChoice(choices); !choice.empty(); choice = nextChoice(choices)) {
        out.put(first ? "" : ", ");
        out.put(choice);
        first = false;
    }
}

void putRange(Writer& out, const DeclaredOption& option) {
    out.put("from ");
    out.number(option.min);
    out.put(" to ");
    out.number(option.max);
}

}  // namespace

// A span is read against the store's text; a default span gives an empty view.
std::string_view textOf(const DeclaredOptions& declared, TextSpan span) {
    return std::string_view(declared.text + span.at, span.length);
}

bool addDeclaredOption(DeclaredOptions& declared, std::string_view rest) {
    // A refused declaration marks the store full, so names later not found in it are not reported
    // as undeclared.
    if (declared.count >= MAX_DECLARED_OPTIONS || declared.used + rest.size() > sizeof declared.text) {
        declared.full = true;
        return false;
    }
    // The text is kept as it came, and the option's parts are spans of it.
    const std::size_t base = declared.used;
    // The text is copied before it is parsed, but `used` only moves forward once the option is
    // kept, so a rejected declaration's bytes are overwritten by the next one.
    std::memcpy(declared.text + base, rest.data(), rest.size());
    std::string_view text(declared.text + base, rest.size());
    DeclaredOption option;
    bool hasName = false;
    bool hasType = false;
    std::int64_t min = 0;
    std::int64_t max = 0;
    bool hasMin = false;
    bool hasMax = false;
    Word word = wordAt(text, 0);
    while (word.begin < word.end) {
        std::string_view keyword = text.substr(word.begin, word.end - word.begin);
        // A value runs up to the next keyword: names and values may hold blanks.
        Word valueEnd = wordAt(text, word.end);
        std::size_t valueBegin = valueEnd.begin;
        std::size_t valueLast = valueBegin;
        while (valueEnd.begin < valueEnd.end) {
            std::string_view next = text.substr(valueEnd.begin, valueEnd.end - valueEnd.begin);
            // A keyword ends a value, except after "name", where only "type" does: in "name Use
            // default Book type check" the name is "Use default Book".
            if (isKeyword(next) && !(keyword == "name" && next != "type")) break;
            valueLast = valueEnd.end;
            valueEnd = wordAt(text, valueEnd.end);
        }
        std::string_view value = text.substr(valueBegin, valueLast - valueBegin);
        if (keyword == "name" && !value.empty()) {
            option.name = spanOf(base, valueBegin, valueLast);
            hasName = true;
        } else if (keyword == "type" && !value.empty()) {
            // Only the first word after "type" is the type; any further words in the value are
            // ignored.
            Word typeWord = wordAt(text, valueBegin);
            option.typeName = spanOf(base, typeWord.begin, typeWord.end);
            option.type = typeOf(text.substr(typeWord.begin, typeWord.end - typeWord.begin));
            hasType = true;
        } else if (keyword == "default") {
            option.hasDefault = true;
            option.defaultValue = spanOf(base, valueBegin, valueLast);
        } else if (keyword == "min") {
            // Min and max that are not whole numbers leave no range; when a keyword repeats, the
            // last one wins.
            hasMin = readWholeNumber(value, min);
        } else if (keyword == "max") {
            hasMax = readWholeNumber(value, max);
        } else if (keyword == "var") {
            // The choices span begins at the first "var" word itself and is stretched to the end
            // of each later var's value, so it covers "var a var b" and anything declared between
            // the vars.
            std::size_t first = option.choices.length == 0 ? word.begin : option.choices.at - base;
            option.choices = spanOf(base, first, valueLast);
        }
        // The word that ended the value is read next as a keyword.
        word = valueEnd;
    }
    // Without both a name and a type nothing is stored and count stays as it was.
    if (!hasName || !hasType) return false;
    option.hasRange = hasMin && hasMax;
    option.min = min;
    option.max = max;
    declared.options[declared.count++] = option;
    declared.used += rest.size();
    return true;
}

// `rest` must begin with "var"; otherwise it is emptied and an empty choice ends the caller's
// loop.
std::string_view nextChoice(std::string_view& rest) {
    Word word = wordAt(rest, 0);
    if (word.begin == word.end || rest.substr(word.begin, word.end - word.begin) != "var") {
        rest = {};
        return {};
    }
    std::size_t valueBegin = wordAt(rest, word.end).begin;
    std::size_t valueLast = valueBegin;
    Word next = wordAt(rest, valueBegin);
    // A choice runs to the next "var", so it may hold blanks: "var Two Kings var Z" gives "Two
    // Kings"; "var var x" gives an empty first choice, which stops the caller's loop there.
    while (next.begin < next.end && rest.substr(next.begin, next.end - next.begin) != "var") {
        valueLast = next.end;
        next = wordAt(rest, next.end);
    }
    std::string_view choice = rest.substr(valueBegin, valueLast - valueBegin);
    // When no "var" is left, next.begin is the text's end and rest becomes empty.
    rest = rest.substr(next.begin);
    return choice;
}

// Exact and case-sensitive; with duplicate names the first declared one is found.
const DeclaredOption* findDeclaredOption(const DeclaredOptions& declared, std::string_view name) {
    for (int i = 0; i < declared.count; ++i) {
        if (textOf(declared, declared.options[i].name) == name) return &declared.options[i];
    }
    return nullptr;
}

// With equal distances the earliest declared option is kept, as only a strictly smaller distance
// replaces it.
const DeclaredOption* closestDeclaredOption(const DeclaredOptions& declared, std::string_view name) {
    const DeclaredOption* closest = nullptr;
    int closestDistance = 0;
    for (int i = 0; i < declared.count; ++i) {
        int distance = editDistance(name, textOf(declared, declared.options[i].name));
        if (closest == nullptr || distance < closestDistance) {
            closest = &declared.options[i];
            closestDistance = distance;
        }
    }
    // A slip is a letter or two, a few more in a long name; beyond that the
    // nearest name is no better a guess than any other.
    int tolerated = static_cast<int>(name.size() / 4);
    // A quarter of the name's length, clamped to 1..3: "Threds" (6 letters) allows 1 edit, an
    // 11-letter name 2, and any name of 16 letters or more 3.
    tolerated = tolerated < 1 ? 1 : (tolerated > 3 ? 3 : tolerated);
    return closest != nullptr && closestDistance <= tolerated ? closest : nullptr;
}

// Only these two reach the engine; every other verdict, MissingEquals included, keeps the line
// back.
bool isSent(OptionVerdict verdict) { return verdict == OptionVerdict::Fine || verdict == OptionVerdict::NotDeclared; }

OptionLimits machineOptionLimits() {
    OptionLimits limits;
    // Integer division rounds the bytes down to whole megabytes.
    limits.memoryMegabytes = static_cast<std::int64_t>(platform::physicalMemoryBytes() / (1024 * 1024));
    return limits;
}

// The split is at the first '=', so the value may itself hold '='; "Hash=" gives an empty value
// with hasValue true, and "Clear Hash" gives a name alone.
ConfiguredOption splitConfiguredOption(std::string_view line) {
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return {line, {}, false};
    return {line.substr(0, equals), line.substr(equals + 1), true};
}

namespace {

OptionCheck verdictFor(OptionVerdict verdict, const DeclaredOption* option) {
    OptionCheck check;
    check.verdict = verdict;
    check.option = option;
    return check;
}

// A spin's value: a whole number within the range it is held to.
OptionCheck checkNumber(OptionCheck check, std::string_view value) {
    std::int64_t number = 0;
    if (!readWholeNumber(value, number)) {
        check.verdict = OptionVerdict::NotANumber;
    } else if (check.hasRange && (number < check.min || number > check.max)) {
        check.verdict = OptionVerdict::OutOfRange;
    }
    return check;
}

// USI_Hash: megabytes, at least 1 and no more than the machine has (nor than
// the engine declares, where it does).
OptionCheck checkHash(const DeclaredOption* option, std::string_view value, const OptionLimits& limits) {
    // With no declared range the bound is 1 up; a declared range replaces it, its minimum raised
    // to at least 1.
    OptionCheck check = verdictFor(OptionVerdict::Fine, option);
    check.hasRange = true;
    check.min = 1;
    check.max = INT64_MAX;
    if (option != nullptr && option->hasRange) {
        check.min = std::max<std::int64_t>(option->min, 1);
        check.max = option->max;
    }
    // A known memory size lowers the maximum only when it is not above it: a declared maximum of
    // 33554432 on a 16384 MB machine becomes 16384 with maxIsMemory, while a declared maximum of
    // 1024 stays.
    if (limits.memoryMegabytes > 0 && limits.memoryMegabytes <= check.max) {
        check.max = limits.memoryMegabytes;
        check.maxIsMemory = true;
    }
    return checkNumber(check, value);
}

// "Hash 64" for "Hash=64": the longest front part of the name, up to a
// blank, that names an option taking a value.
std::size_t declaredBeforeBlank(const DeclaredOptions& declared, std::string_view name) {
    // Fronts are tried from the longest: for "Skill Level 5" the first tried is "Skill Level";
    // blank > 0 stops before a leading blank.
    for (std::size_t blank = name.rfind(' '); blank != std::string_view::npos && blank > 0;
         blank = name.rfind(' ', blank - 1)) {
        std::string_view front = name.substr(0, blank);
        while (!front.empty() && isBlank(front.back())) front.remove_suffix(1);
        const DeclaredOption* option = findDeclaredOption(declared, front);
        // A button takes no value, so a button's name is not taken as the front of a name and
        // value.
        if (option != nullptr && option->type != UsiOptionType::Button) return front.size();
    }
    return 0;
}

}  // namespace

OptionCheck checkOption(const DeclaredOptions& declared, const ConfiguredOption& configured,
                        const OptionLimits& limits) {
    const DeclaredOption* option = findDeclaredOption(declared, configured.name);
    // The GUI's own options are checked by name before looking at what the engine declared.
    const bool hash = configured.name == "USI_Hash";
    const bool ponder = configured.name == "USI_Ponder";
    if ((hash || ponder) && !configured.hasValue) return verdictFor(OptionVerdict::NoValue, option);
    if (hash) return checkHash(option, configured.value, limits);
    if (ponder) {
        bool fine = configured.value == "true" || configured.value == "false";
        return verdictFor(fine ? OptionVerdict::Fine : OptionVerdict::NotTrueOrFalse, option);
    }
    if (option == nullptr) {
        if (!configured.hasValue) {
            // Only a line without '=' can be a name and value split by a blank; the front part's
            // option and length go with the verdict.
            if (std::size_t length = declaredBeforeBlank(declared, configured.name); length > 0) {
                OptionCheck check = verdictFor(OptionVerdict::MissingEquals,
                                               findDeclaredOption(declared, configured.name.substr(0, length)));
                check.nameLength = length;
                return check;
            }
        }
        // When the store is full the name may be among the declarations left out, so it passes as
        // Fine; the nearest name is still attached.
        return verdictFor(declared.full ? OptionVerdict::Fine : OptionVerdict::NotDeclared,
                          closestDeclaredOption(declared, configured.name));
    }
    // Buttons are settled before the value test: a button alone is Fine, and one with a value
    // (even an empty one) is ButtonValue.
    if (option->type == UsiOptionType::Button) {
        return verdictFor(configured.hasValue ? OptionVerdict::ButtonValue : OptionVerdict::Fine, option);
    }
    if (!configured.hasValue) return verdictFor(OptionVerdict::NoValue, option);
    switch (option->type) {
        case UsiOptionType::Spin: {
            OptionCheck check = verdictFor(OptionVerdict::Fine, option);
            check.hasRange = option->hasRange;
            check.min = option->min;
            check.max = option->max;
            return checkNumber(check, configured.value);
        }
        case UsiOptionType::Check: {
            bool fine = configured.value == "true" || configured.value == "false";
            return verdictFor(fine ? OptionVerdict::Fine : OptionVerdict::NotTrueOrFalse, option);
        }
        case UsiOptionType::Combo: {
            // The value must match one choice exactly, case included.
            std::string_view choices = textOf(declared, option->choices);
            for (std::string_view choice = nextChoice(choices); !choice.empty(); choice = nextChoice(choices)) {
                if (choice == configured.value) return verdictFor(OptionVerdict::Fine, option);
            }
            return verdictFor(OptionVerdict::NotAChoice, option);
        }
        // String, Filename and Other take any value, an empty one included.
        default:
            return verdictFor(OptionVerdict::Fine, option);
    }
}

namespace {

// What the engine is left with when a line is not sent.
void putNotSent(Writer& out, const DeclaredOptions& declared, const ConfiguredOption& configured,
                const OptionCheck& check) {
    // A button comes first, then USI_Ponder, then a declared default; only then does the line fall
    // back to the engine's own default.
    if (check.verdict == OptionVerdict::ButtonValue) {
        out.put("; it is not sent, so the button is not pressed");
    } else if (configured.name == "USI_Ponder") {
        out.put("; it is not sent: \"ponder on\" or \"ponder off\" in the command block sets USI_Ponder");
    } else if (check.option != nullptr && check.option->hasDefault) {
        std::string_view value = textOf(declared, check.option->defaultValue);
        out.put("; it is not sent, so the engine keeps its default ");
        out.put(value.empty() ? "<empty>" : value);
    } else {
        out.put("; it is not sent, so the engine keeps its own default");
    }
}

// "Skill Level takes a whole number from -20 to 20"; for USI_Hash, megabytes.
void putNumberTaken(Writer& out, std::string_view name, const OptionCheck& check) {
    // Produces for example "USI_Hash takes a whole number of megabytes from 1 to 16384, the memory
    // of this machine".
    out.put(name);
    out.put(name == "USI_Hash" ? " takes a whole number of megabytes" : " takes a whole number");
    if (!check.hasRange) return;
    // A bound of INT64_MAX is the open upper end of USI_Hash, written as "from 1 up".
    if (check.max == INT64_MAX) {
        out.put(" from ");
        out.number(check.min);
        out.put(" up");
        return;
    }
    out.put(" from ");
    out.number(check.min);
    out.put(" to ");
    out.number(check.max);
    if (check.maxIsMemory) out.put(", the memory of this machine");
}

// "\"abc\" is " and what it is.
void putValueIs(Writer& out, const ConfiguredOption& configured, std::string_view what) {
    out.put("\"");
    out.put(configured.value);
    out.put("\" is ");
    out.put(what);
}

// NotDeclared only comes when the store is not full, so this list holds every kept declaration,
// joined as "A, B and C".
void putNotDeclared(Writer& out, const DeclaredOptions& declared, const OptionCheck& check) {
    out.put("the engine has no such option; ");
    if (check.option != nullptr) {
        out.put("did you mean ");
        out.put(textOf(declared, check.option->name));
        out.put("?");
    } else {
        out.put("it declares ");
        for (int i = 0; i < declared.count; ++i) {
            out.put(i == 0 ? "" : (i + 1 == declared.count ? " and " : ", "));
            out.put(textOf(declared, declared.options[i].name));
        }
        if (declared.count == 0) out.put("none");
    }
    // The closing words hold for both branches, since NotDeclared is a sent verdict.
    out.put(" (it is sent all the same, as an engine may take an option it does not declare)");
}

}  // namespace

void describeOptionCheck(const DeclaredOptions& declared, const ConfiguredOption& configured,
                         const OptionCheck& check, char* text, std::size_t size) {
    Writer out{text, size};
    // Leaves an empty string, which is what a Fine verdict returns.
    out.put("");
    std::string_view name = configured.name;
    switch (check.verdict) {
        case OptionVerdict::Fine:
            return;
        case OptionVerdict::NotDeclared:
            putNotDeclared(out, declared, check);
            // No putNotSent here: an undeclared option is sent.
            return;
        case OptionVerdict::MissingEquals: {
            // For "Hash 64" with nameLength 4 the value is "64", suggested as USI_OPTION:Hash=64.
            std::string_view value = name.substr(check.nameLength);
            while (!value.empty() && isBlank(value.front())) value.remove_prefix(1);
            out.put("there is no \"=\" between the name and the value (did you mean USI_OPTION:");
            out.put(name.substr(0, check.nameLength));
            out.put("=");
            out.put(value);
            out.put("?)");
            break;
        }
        case OptionVerdict::NoValue:
            out.put("there is no \"=\" and no value, which only a button goes without; write USI_OPTION:");
            out.put(name);
            out.put("=<value>");
            if (check.option != nullptr) {
                // The declaration is described into its own buffer first, and is then cut again by
                // `out` to fit the caller's size.
                char description[256];
                describeDeclaredOption(declared, *check.option, description, sizeof description);
                out.put(" (");
                out.put(description);
                out.put(")");
            }
            break;
        case OptionVerdict::ButtonValue:
            out.put(name);
            out.put(" is a button, which takes no value: write USI_OPTION:");
            out.put(name);
            out.put(" to press it");
            break;
        case OptionVerdict::NotANumber:
        case OptionVerdict::OutOfRange:
            putValueIs(out, configured,
                       check.verdict == OptionVerdict::NotANumber ? "no whole number; " : "out of range; ");
            putNumberTaken(out, name, check);
            break;
        case OptionVerdict::NotTrueOrFalse:
            putValueIs(out, configured, "neither true nor false, which ");
            out.put(name);
            out.put(" takes");
            break;
        case OptionVerdict::NotAChoice:
            putValueIs(out, configured, "not one of the choices of ");
            out.put(name);
            out.put(": ");
            // Only a declared combo gets this verdict, so check.option is set here.
            putChoices(out, textOf(declared, check.option->choices));
            break;
    }
    // Every verdict that breaks out of the switch is one that is not sent, so it ends with what
    // the engine keeps.
    putNotSent(out, declared, configured, check);
}

void describeDeclaredOption(const DeclaredOptions& declared, const DeclaredOption& option, char* text,
                            std::size_t size) {
    Writer out{text, size};
    // The type is written as the engine spelled it, then each part that was declared; choices come
    // comma-joined.
    out.put(textOf(declared, option.typeName));
    if (option.hasDefault) {
        std::string_view value = textOf(declared, option.defaultValue);
        out.put(", default ");
        out.put(value.empty() ? "<empty>" : value);
    }
    if (option.hasRange) {
        out.put(", ");
        putRange(out, option);
    }
    if (option.choices.length > 0) {
        out.put(", choices ");
        putChoices(out, textOf(declared, option.choices));
    }
}

int checkConfiguredOptions(const DeclaredOptions& declared, const char* options, const OptionLimits& limits,
                           void (*report)(std::string_view option, const char* finding), char* sendable,
                           std::size_t size) {
    int found = 0;
    char finding[512];
    Writer sent{sendable, size};
    // The sendable text starts empty, so it stays a valid string even when no line is sent.
    sent.put("");
    for (std::string_view rest = options; !rest.empty();) {
        std::string_view line = nextTextLine(rest);
        // Empty lines are neither checked nor sent.
        if (line.empty()) continue;
        ConfiguredOption configured = splitConfiguredOption(line);
        OptionCheck check = checkOption(declared, configured, limits);
        if (isSent(check.verdict)) {
            // A sent line is copied whole, as configured, with its own line end.
            sent.put(line);
            sent.put("\n");
        }
        // A NotDeclared line has been sent above and is still reported here.
        if (check.verdict == OptionVerdict::Fine) continue;
        // The finding is cut to 512 bytes; found counts each reported line.
        describeOptionCheck(declared, configured, check, finding, sizeof finding);
        report(line, finding);
        ++found;
    }
    return found;
}

}  // namespace marvek
