// Font files compressed ahead of their records. A font that passes the
// build's font check is read and compressed (zlibcompress2) on a thread of
// its own while the text is parsed; the font record then takes that result
// instead of compressing the same bytes again. A result is found by the
// font's bytes, so a record only ever gets the compression of exactly what
// it would have compressed.
//
// Memory: at most kMaxPackedFonts fonts of up to kMaxPackAheadFontBytes
// each are kept.
// Thread safety: every function may be called from any thread.
#pragma once

#include <cstdint>

#include "Foundation/ZlibCompression.h"
#include "Unicode/String.h"

inline constexpr uint32_t kMaxPackedFonts = 64;
inline constexpr uint32_t kMaxPackAheadFontBytes = 32u << 20;

// MediaFileUtils::is_valid_font_file(path), asked once per path and build:
// both versions' style sheets name the same fonts.
[[nodiscard]] bool f_checked_font_file(const String& path);
// Starts compressing the regular file at path (once per path and build).
void f_pack_font_ahead(const String& path);
// zlibcompress2(out, out_size, bytes, n), from a compression made ahead
// when one of the same bytes was made, else done here.
[[nodiscard]] bool f_packed_font(ZlibBuffer& out, uint32_t& out_size, const unsigned char* bytes,
                                 uint32_t n);
// Waits for the compressions under way and forgets every kept one and
// every font check.
void f_forget_packed_fonts();
