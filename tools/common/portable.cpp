/*
 * Wraps the few operating-system calls the tools need: binary stdio, raw descriptor reads and
 * writes, read pipes and the descriptor behind a stream. At compile time each call picks either
 * the Windows CRT underscore function or the POSIX one.
 */
#include "common/portable.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <cerrno>
#include <unistd.h>
#endif

namespace portable {

void setBinaryStdio() {
#ifdef _WIN32
    // Descriptors 0, 1 and 2 are stdin, stdout and stderr.
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
    _setmode(2, _O_BINARY);
#endif
}

long readFd(int fd, char* buf, std::size_t size) {
#ifdef _WIN32
    // _read takes an unsigned int count, so a larger size is capped at 0x7fffffff and the caller
    // gets a short read.
    unsigned int n = size > 0x7fffffffu ? 0x7fffffffu : static_cast<unsigned int>(size);
    return _read(fd, buf, n);
#else
    for (;;) {
        ssize_t n = ::read(fd, buf, size);
        // A read interrupted by a signal is retried instead of being reported as -1.
        if (n < 0 && errno == EINTR) continue;
        return static_cast<long>(n);
    }
#endif
}

bool writeFd(int fd, const char* data, std::size_t size) {
    // Partial writes move data forward and shrink size until nothing is left; a count of zero or
    // less ends the loop with false.
    while (size > 0) {
#ifdef _WIN32
        unsigned int chunk = size > 0x7fffffffu ? 0x7fffffffu : static_cast<unsigned int>(size);
        int n = _write(fd, data, chunk);
        if (n <= 0) return false;
#else
        ssize_t n = ::write(fd, data, size);
        // A write interrupted by a signal is tried again with the same data and size.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
#endif
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::FILE* openReadPipe(const char* command) {
#ifdef _WIN32
    return _popen(command, "rb");
#else
    return ::popen(command, "r");
#endif
}

int closePipe(std::FILE* pipe) {
#ifdef _WIN32
    return _pclose(pipe);
#else
    return ::pclose(pipe);
#endif
}

int fileFd(std::FILE* f) {
#ifdef _WIN32
    return _fileno(f);
#else
    return ::fileno(f);
#endif
}

}  // namespace portable
