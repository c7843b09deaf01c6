// Printing of the margin scripts: numbers always with a decimal point,
// whatever numeric locale the process or the thread runs under.
#pragma once

// format printed into a new 2048-byte buffer from the GLib allocator (the
// caller frees it with g_free; a longer text is cut at 2047 bytes), with the
// calling thread's numeric locale set to POSIX for the call only. In the
// viewer's build, null when the buffer cannot be allocated.
[[gnu::format(printf, 1, 2)]] char* formatMarginScript(const char* format, ...);
