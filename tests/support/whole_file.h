// Whole files in bytes, exactly as on disk: no line-end translation on any
// platform, so a test sees the CR LF the bridge wrote and writes the bytes
// a GUI or an engine would.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace marvek::test {

// The file's bytes; empty when it cannot be opened, so a file that is not
// there yet reads as empty while a test polls for it.
std::string readFile(const std::filesystem::path& path);

// Replace the file's content, or add to its end. A file that cannot be
// written throws: the test then fails where its setup went wrong instead of
// later, on a file that is not what it thinks.
void writeFile(const std::filesystem::path& path, std::string_view bytes);
void appendFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace marvek::test
