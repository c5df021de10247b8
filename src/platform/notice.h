// A notice the user must acknowledge.
#pragma once

namespace marvek::platform {

// A modal notice: shows caption and text and waits until the user
// acknowledges it. Console output is flushed first so the notice comes
// after everything already printed.
void showNotice(const char* text, const char* caption);

// A failed engine start, told where the console may close with the bridge
// before its error line is read (Windows: a box captioned "ERROR", like the
// no-response notice); elsewhere the console's line is enough.
void showStartFailure(const char* text);

// Keeps a console window that is the bridge's alone (opened for it by
// Explorer or a shortcut, so it would close at once) until Enter is pressed.
void holdOwnConsole();

}  // namespace marvek::platform
