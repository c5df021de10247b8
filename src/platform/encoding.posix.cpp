// Text encodings on POSIX systems (Linux): everything is UTF-8 already.
#include <cstring>

#include "platform/encoding.h"
#include "text/utf8.h"

namespace marvek::platform {
namespace {

std::size_t copyWhole(std::string_view text, char* out, std::size_t size) {
    std::size_t length = utf8Prefix(text, size - 1);
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
    return length;
}

}  // namespace

std::size_t ansiToUtf8(std::string_view ansi, char* out, std::size_t size) { return copyWhole(ansi, out, size); }

std::size_t utf8ToAnsi(std::string_view utf8, char* out, std::size_t size) { return copyWhole(utf8, out, size); }

}  // namespace marvek::platform
