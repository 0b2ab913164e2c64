// AppendText: the framework's fixed text buffers (the two statistics texts) grow by appending
// pieces whose length the framework does not control, such as an adapter's description.
#pragma once

#include <cstddef>
#include <cstring>

// Appends within the buffer: a piece that does not fit is cut, never written past the end, and the
// buffer stays zero-terminated.
inline void AppendText(char* buffer, size_t size, const char* text) {
  size_t used = std::strlen(buffer);
  while (*text && used + 1 < size) buffer[used++] = *text++;
  buffer[used] = '\0';
}
