// Acknowledges one message box of a program under Wine as a click on its OK
// button does, by a message to that very window, never by a key to whatever
// has the focus (which, once the box is gone, may be the next box).
//
//   marvek_ack_box.exe X11_WINDOW
//
// X11_WINDOW is the box's X window id, as scripts/windows/ack-box.sh found
// it; Wine keeps that id on each top-level window it shows, as the property
// "__wine_x11_whole_window". Exit status: 0 the OK button's command was
// posted to the box; 1 no window of this Wine session has that id; 2 usage.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct Search {
    std::uintptr_t x11Window;
    HWND found;
};

BOOL CALLBACK lookAt(HWND window, LPARAM parameter) {
    Search& search = *reinterpret_cast<Search*>(parameter);
    if (reinterpret_cast<std::uintptr_t>(GetPropW(window, L"__wine_x11_whole_window")) != search.x11Window) {
        return TRUE;
    }
    search.found = window;
    return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: marvek_ack_box.exe X11_WINDOW\n");
        return 2;
    }
    Search search = {static_cast<std::uintptr_t>(std::strtoull(argv[1], nullptr, 0)), nullptr};
    if (search.x11Window == 0) {
        std::fprintf(stderr, "marvek_ack_box.exe: \"%s\" is no X window id\n", argv[1]);
        return 2;
    }
    EnumWindows(lookAt, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) {
        std::fprintf(stderr, "marvek_ack_box.exe: no window of this Wine session is X window %s\n", argv[1]);
        return 1;
    }
    // What the OK button sends its box when clicked.
    HWND ok = GetDlgItem(search.found, IDOK);
    PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
    return 0;
}
