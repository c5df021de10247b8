// Shows what a program's console output looks like on a real console: run
// in a console of its own (wineconsole under Wine), it starts the program
// there, waits for it, and saves what the console's screen then holds, line
// by line, in UTF-8, so a test can compare the characters shown.
//
//   marvek_console_screen.exe SCREEN_FILE PROGRAM [ARGUMENT]...
//
// Exit status: the program's, or 100 when this console or the program
// cannot be used.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::wstring commandLineOf(int argc, wchar_t** argv) {
    std::wstring line;
    for (int i = 2; i < argc; ++i) {
        if (!line.empty()) line += L' ';
        line += L'"';
        line += argv[i];
        line += L'"';
    }
    return line;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: marvek_console_screen.exe SCREEN_FILE PROGRAM [ARGUMENT]...\n");
        return 100;
    }
    HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (screen == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen, &info)) return 100;

    std::wstring commandLine = commandLineOf(argc, argv);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &created)) {
        return 100;
    }
    WaitForSingleObject(created.hProcess, INFINITE);
    DWORD status = 100;
    GetExitCodeProcess(created.hProcess, &status);
    CloseHandle(created.hThread);
    CloseHandle(created.hProcess);

    if (!GetConsoleScreenBufferInfo(screen, &info)) return 100;
    std::wstring shown;
    for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
        std::wstring line(static_cast<std::size_t>(info.dwSize.X), L' ');
        DWORD read = 0;
        COORD at = {0, row};
        ReadConsoleOutputCharacterW(screen, line.data(), static_cast<DWORD>(line.size()), at, &read);
        line.resize(read);
        line.erase(line.find_last_not_of(L' ') + 1);
        shown += line + L"\n";
    }
    int bytes = WideCharToMultiByte(CP_UTF8, 0, shown.data(), static_cast<int>(shown.size()), nullptr, 0, nullptr,
                                    nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, shown.data(), static_cast<int>(shown.size()), utf8.data(), bytes, nullptr, nullptr);
    std::FILE* file = _wfopen(argv[1], L"wb");
    if (file == nullptr) return 100;
    std::fwrite(utf8.data(), 1, utf8.size(), file);
    std::fclose(file);
    return static_cast<int>(status);
}
