// Web font containers (WOFF and WOFF2) unpacked into the plain OpenType
// font they carry.
//
// fontconfig, FreeType and cairo open a WOFF or WOFF2 file as they open a
// TrueType one, but HarfBuzz shapes only plain OpenType: Pango set every
// character of a face loaded from a web font container as its missing-glyph
// box. Faces that books embed as WOFF or WOFF2 are therefore unpacked before
// they are handed to the font configuration.
//
// Failure: bytes that are not a web font, that FreeType cannot open, or
// whose tables together pass kMaxUnpackedFontBytes give false and an empty
// result. Nothing throws.
//
// Thread safety: the functions keep no state; any thread may call them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The most bytes an unpacked font may hold.
inline constexpr size_t kMaxUnpackedFontBytes = size_t{64} << 20;

// True when bytes begin with the signature of a WOFF or WOFF2 file.
bool is_web_font(std::string_view bytes);

// The first font of the WOFF or WOFF2 file in bytes as a plain OpenType
// (sfnt) file: its tables as FreeType decodes them, under a new table
// directory, with their checksums and the font's checksum adjustment.
bool unpack_web_font(std::string_view bytes, std::string& sfnt);

}  // namespace platform
