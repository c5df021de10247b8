// The only place that knows about the operating system. Everything else in
// tools/ uses the standard library plus these few calls.
#pragma once

#include <cstddef>
#include <cstdio>

namespace portable {

// Put stdin/stdout/stderr into binary mode so line ends are exactly what we
// write (no-op on POSIX; msvcrt would otherwise turn "\n" into "\r\n").
void setBinaryStdio();

// One read() on a file descriptor. Returns bytes read, 0 at end of input,
// -1 on error.
long readFd(int fd, char* buf, std::size_t size);

// Writes all bytes with as few write() calls as the OS allows (one for a
// blocking pipe), so "one write" in the stand-ins means one system call and
// not whatever stdio buffering would make of it. False on error.
bool writeFd(int fd, const char* data, std::size_t size);

// popen/pclose in binary mode, reading the command's stdout.
std::FILE* openReadPipe(const char* command);
int closePipe(std::FILE* pipe);

// The file descriptor behind a stdio stream.
int fileFd(std::FILE* f);

}  // namespace portable
