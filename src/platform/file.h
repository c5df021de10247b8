// Files, the current directory and full paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace marvek::platform {

enum class FileMode { Read, Write };

// Opens a file as a binary stream that other programs may read and write at
// the same time, and that no child process inherits. Write creates the file
// or cuts it to zero length. Null when the file cannot be opened. On POSIX a
// directory opens for reading; fileLength tells it apart.
std::FILE* openSharedFile(const char* path, FileMode mode);

// The length in bytes of an open file, asked of the system without moving
// through the file; -1 for anything but a regular file (a directory).
std::int64_t fileLength(std::FILE* file);

// Removes a file by name, never a directory; false when it cannot (also
// when it is missing).
bool removeFile(const char* path);

// The character the system writes between directories ('\\' on Windows).
char directorySeparator();

// Makes path the current directory; false when it cannot.
bool changeDirectory(const char* path);

// The full path of a path relative to the current directory, which need not
// exist, for messages that tell a user where a file is; false when it cannot
// be made.
bool fullPath(const char* path, char* buffer, std::size_t size);

}  // namespace marvek::platform
