/*
 * Formats the render signature and rewrites markup with a GLib regular expression.
 */
#include "server/fixed/FixedReplyText.h"

#include <glib.h>

#include <cstdio>

void fixedRenderSignature(char* out, size_t size, int position, int width, int height, int dither,
                          const char* lock, bool leftToRight, int autoCrop) {
  if (!out || size == 0) return;
  // snprintf cuts a longer text and always terminates it.
  std::snprintf(out, size, "p=%d;w=%d;h=%d;d=%d;l=%s;ltr=%d;a=%d", position, width, height, dither,
                lock ? lock : "", leftToRight ? 1 : 0, autoCrop);
}

// Frees text only on success, so the caller must go on with the returned pointer and drop the old
// one. The text has to come from GLib's allocator, because g_free releases it.
char* regExReplace(const char* pattern, const char* replacement, char* text) {
  if (!text || !pattern || !replacement) return text;
  GRegex* regex = g_regex_new(pattern, static_cast<GRegexCompileFlags>(0),
                              static_cast<GRegexMatchFlags>(0), nullptr);
  if (!regex) return text;
  char* out =
      g_regex_replace(regex, text, -1, 0, replacement, static_cast<GRegexMatchFlags>(0), nullptr);
  g_regex_unref(regex);
  if (!out) return text;
  g_free(text);
  return out;
}
