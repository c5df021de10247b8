// Messages formatted into the bridge's fixed buffers. A message built of
// paths and of what an engine said can outgrow any buffer; it is then cut
// at the buffer's end, which is better than no message.
#pragma once

#include <cstddef>

namespace marvek {

void formatInto(char* out, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace marvek
