// Loaded into the bridge with LD_PRELOAD by wake_test.cpp: makes one inotify
// call fail as the system does when its limits are reached, so that the
// bridge's way without the watch can be seen end to end.
//   MARVEK_TEST_INOTIFY_FAILS=init   inotify_init1 fails with EMFILE
//   MARVEK_TEST_INOTIFY_FAILS=watch  inotify_add_watch fails with ENOSPC
// Anything else passes the calls on to the C library.
#include <dlfcn.h>
#include <sys/inotify.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool fails(const char* call) {
    const char* which = std::getenv("MARVEK_TEST_INOTIFY_FAILS");
    return which != nullptr && std::strcmp(which, call) == 0;
}

}  // namespace

extern "C" int inotify_init1(int flags) {
    if (fails("init")) {
        errno = EMFILE;
        return -1;
    }
    using Call = int (*)(int);
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, "inotify_init1"))(flags);
}

extern "C" int inotify_add_watch(int descriptor, const char* path, std::uint32_t mask) {
    if (fails("watch")) {
        errno = ENOSPC;
        return -1;
    }
    using Call = int (*)(int, const char*, std::uint32_t);
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, "inotify_add_watch"))(descriptor, path, mask);
}
