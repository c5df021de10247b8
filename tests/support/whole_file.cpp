/*
 * Reads and writes whole files in binary mode; both writers share put, differing only in
 * truncating or appending.
 */
#include "support/whole_file.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace marvek::test {
namespace {

void put(const std::filesystem::path& path, std::string_view bytes, std::ios::openmode mode) {
    std::ofstream out(path, std::ios::binary | mode);
    if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Close is checked too, since buffered bytes may fail only when flushed; a failure in open,
    // write or close throws with the path.
    if (out) out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A stream that failed to open yields no characters, so the result is empty instead of an
    // error.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) { put(path, bytes, std::ios::trunc); }

void appendFile(const std::filesystem::path& path, std::string_view bytes) { put(path, bytes, std::ios::app); }

}  // namespace marvek::test
