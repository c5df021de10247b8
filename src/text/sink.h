// Where a writer of a whole text (a record, a page) puts its bytes: a
// bounded buffer in memory (tests, fuzz targets) or an open file. A writer
// writes through the sink and never asks which; a failed or full sink keeps
// `failed` set, and what was cut is never half a character of the caller's
// pieces: a piece that does not fit is left out whole.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

namespace marvek {

struct TextSink {
    // Takes the bytes whole or not at all; false when it cannot.
    bool (*write)(void* target, std::string_view bytes) = nullptr;
    void* target = nullptr;
    bool failed = false;
};

// A buffer in memory; `text` stays NUL-ended.
struct MemoryText {
    char* text = nullptr;
    std::size_t size = 0;  // capacity, the NUL included
    std::size_t used = 0;
};
TextSink memorySink(MemoryText& memory);

// An open file (written as binary: the writer gives the line ends).
TextSink fileSink(std::FILE* file);

void put(TextSink& sink, std::string_view bytes);
void putFormat(TextSink& sink, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace marvek
