// UTF-8, UTF-16 and the ANSI code page on Windows.
#include <cstring>

#include "platform/encoding.h"
#include "platform/wide.win32.h"

namespace marvek::platform {
namespace {

// The longest text converted at once: a line of the bridge and more.
constexpr int MOST_UNITS = 8192;

// The bytes that `units` UTF-16 units take in the code page.
int convertedLength(const wchar_t* wide, int units, unsigned codePage) {
    return WideCharToMultiByte(codePage, 0, wide, units, nullptr, 0, nullptr, nullptr);
}

}  // namespace

bool toWide(std::string_view utf8, wchar_t* wide, std::size_t count) {
    wide[0] = L'\0';
    if (utf8.empty()) return true;
    // No text of the bridge comes near this; Windows takes lengths as int.
    if (utf8.size() >= static_cast<std::size_t>(MOST_UNITS) * 4) return false;
    int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide,
                                    static_cast<int>(count - 1));
    if (units <= 0) {
        wide[0] = L'\0';
        return false;
    }
    wide[units] = L'\0';
    return true;
}

bool fromWide(const wchar_t* wide, char* utf8, std::size_t size) {
    utf8[0] = '\0';
    if (wide[0] == L'\0') return true;
    int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, static_cast<int>(size), nullptr, nullptr);
    if (length <= 0) {
        utf8[0] = '\0';
        return false;
    }
    return true;
}

std::size_t convertCodePage(std::string_view text, unsigned fromCodePage, unsigned toCodePage, char* out,
                            std::size_t size) {
    out[0] = '\0';
    if (text.empty() || size < 2) return 0;
    wchar_t wide[MOST_UNITS];
    const std::size_t taken = text.size() < MOST_UNITS ? text.size() : MOST_UNITS;
    int units = MultiByteToWideChar(fromCodePage, 0, text.data(), static_cast<int>(taken), wide, MOST_UNITS);
    if (units <= 0) return 0;
    // The most units whose conversion fits, found by halving; a surrogate
    // pair stays whole.
    const int room = static_cast<int>(size - 1);
    int fits = 0;
    int tooMany = units + 1;
    if (convertedLength(wide, units, toCodePage) <= room) fits = units;
    while (fits != units && tooMany - fits > 1) {
        int middle = fits + (tooMany - fits) / 2;
        if (convertedLength(wide, middle, toCodePage) <= room) {
            fits = middle;
        } else {
            tooMany = middle;
        }
    }
    if (fits > 0 && fits < units && wide[fits - 1] >= 0xD800 && wide[fits - 1] <= 0xDBFF) --fits;
    int length = fits == 0 ? 0 : WideCharToMultiByte(toCodePage, 0, wide, fits, out, room, nullptr, nullptr);
    if (length < 0) length = 0;
    out[length] = '\0';
    return static_cast<std::size_t>(length);
}

namespace {

// ASCII is the same in every code page Windows uses, and most text is
// ASCII: it is copied as it is, also when it is longer than a conversion
// takes at once.
std::size_t convertUnlessAscii(std::string_view text, unsigned fromCodePage, unsigned toCodePage, char* out,
                               std::size_t size) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return convertCodePage(text, fromCodePage, toCodePage, out, size);
    }
    std::size_t length = text.size() < size ? text.size() : size - 1;
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
    return length;
}

}  // namespace

std::size_t ansiToUtf8(std::string_view ansi, char* out, std::size_t size) {
    return convertUnlessAscii(ansi, CP_ACP, CP_UTF8, out, size);
}

std::size_t utf8ToAnsi(std::string_view utf8, char* out, std::size_t size) {
    return convertUnlessAscii(utf8, CP_UTF8, CP_ACP, out, size);
}

}  // namespace marvek::platform
