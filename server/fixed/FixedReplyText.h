// Texts of the fixed-layout replies that need no engine: the render
// signature that names a rendered state, and the regular-expression
// rewrite of live markup.
#pragma once

#include <cstddef>

// Writes "p=%d;w=%d;h=%d;d=%d;l=%s;ltr=%d;a=%d" (position, view width and
// height, dither mode, lock, left to right as 1 or 0, auto crop) into out,
// cut to size - 1 characters; out is always NUL-terminated (size > 0).
void fixedRenderSignature(char* out, size_t size, int position, int width, int height, int dither,
                          const char* lock, bool leftToRight, int autoCrop);

// Every match of pattern in text replaced by replacement (GLib regular
// expressions, "\\0" ... back references). Returns a new g_malloc'd text
// and frees text, or text itself when the pattern does not compile or the
// replacement fails. Null text gives null.
char* regExReplace(const char* pattern, const char* replacement, char* text);
