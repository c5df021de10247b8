// A notice the user must acknowledge.
#pragma once

namespace marvek::platform {

// A modal notice: shows caption and text and waits until the user
// acknowledges it. Console output is flushed first so the notice comes
// after everything already printed.
void showNotice(const char* text, const char* caption);

}  // namespace marvek::platform
