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

// True for a path that names its place whatever the current directory
// ("/home/...", "C:\...", "\\server\share").
bool isAbsolutePath(const char* path);

// True when a file or a directory has this name.
bool pathExists(const char* path);

// Makes the directory and those missing above it; true when it is there as
// a directory afterwards.
bool makeDirectories(const char* path);

// Puts the file `from` in the place of `to` in one step, replacing what was
// there: a reader of `to` sees the old file or the new one, never a part.
bool replaceFile(const char* from, const char* to);

}  // namespace marvek::platform
