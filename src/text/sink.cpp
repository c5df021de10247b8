/*
 * Gives TextSink two write functions behind one pointer: writeMemory appends into a MemoryText and
 * writeFile hands the bytes to fwrite. put and putFormat set failed whenever a piece is refused
 * and never clear it, so a writer can check once at its end.
 */
#include "text/sink.h"

#include <cstdarg>
#include <cstring>

namespace marvek {
namespace {

bool writeMemory(void* target, std::string_view bytes) {
    MemoryText& memory = *static_cast<MemoryText*>(target);
    // The >= keeps room for the NUL: with size 8 and used 5, at most 2 bytes fit, and a longer
    // piece is refused whole.
    if (memory.size == 0 || memory.used + bytes.size() >= memory.size) return false;
    std::memcpy(memory.text + memory.used, bytes.data(), bytes.size());
    memory.used += bytes.size();
    memory.text[memory.used] = '\0';
    return true;
}

bool writeFile(void* target, std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), static_cast<std::FILE*>(target)) == bytes.size();
}

}  // namespace

TextSink memorySink(MemoryText& memory) {
    // Starts the buffer empty, dropping anything written before.
    memory.used = 0;
    if (memory.size > 0) memory.text[0] = '\0';
    return {writeMemory, &memory, false};
}

TextSink fileSink(std::FILE* file) { return {writeFile, file, false}; }

void put(TextSink& sink, std::string_view bytes) {
    if (bytes.empty()) return;
    if (!sink.write(sink.target, bytes)) sink.failed = true;
}

void putFormat(TextSink& sink, const char* format, ...) {
    char piece[1024];
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(piece, sizeof piece, format, arguments);
    va_end(arguments);
    // A negative result or a piece of 1024 characters or more marks the sink failed and writes
    // nothing, rather than writing a cut piece.
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof piece) {
        sink.failed = true;
        return;
    }
    put(sink, std::string_view(piece, static_cast<std::size_t>(length)));
}

}  // namespace marvek
