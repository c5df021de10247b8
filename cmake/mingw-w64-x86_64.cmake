# Cross-compiling marvek.exe for 64-bit Windows with MinGW-w64 on Debian.
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The -posix compilers: the -win32 variant lacks std::thread and std::mutex.
# 64-bit only: Debian's 64-bit Wine runs no 32-bit program and still exits 0.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MARVEK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MARVEK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MARVEK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${MARVEK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MARVEK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static runtime: the programs then import only KERNEL32, msvcrt and USER32,
# so no libstdc++/libgcc/libwinpthread DLL has to travel with marvek.exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# CTest (and gtest_discover_tests) run the Windows programs through Wine.
# Debian's "wine" starts 64-bit programs itself; wine64 is the fallback.
find_program(MARVEK_WINE NAMES wine wine64)
if(MARVEK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MARVEK_WINE})
endif()
