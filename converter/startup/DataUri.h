// Inline resources: "data:" URIs of HTML, SVG and CSS decoded into the
// bytes of the resource and a file extension, so that the caller can store
// them like a file.
//
// Thread safety: the functions keep no state; each String is used by one
// thread at a time. Messages go through the calling thread's Error record.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "Foundation/Error.h"
#include "Foundation/Memory.h"
#include "Unicode/String.h"

// Codes raised by f_decode_data_uri, each with the resource name as its
// parameter.
inline constexpr Error::EWarningCode kWarnBadDataUri = 14224;
inline constexpr Error::EErrorCode kErrDataUriMemory = 23015;

// Frees what f_alloc returned.
struct DataUriFree {
  void operator()(uint8_t* bytes) const { f_free(bytes); }
};
using DataUriBytes = std::unique_ptr<uint8_t[], DataUriFree>;

// Removes from the whole text, in this order, every "&0x0D;&0x0A" (no ";"
// after the second number), "&#13;&#10;", carriage return + line feed,
// "&0x0A;", "&#10;" and line feed (ASCII letters in the spellings match in
// either case). A lone carriage return stays. Returns true; when memory
// runs out the text's Error holds the memory code and the text keeps the
// replacements made until then.
bool f_remove_line_break_entities(String& text);

// Decodes a base64 data URI: "data:" and a media type "type/subtype" with
// optional ";" parameters (neither is checked), exactly one ";base64"
// (ASCII case ignored), exactly one ",", then the data. Line breaks and
// their character-reference spellings are removed from the data
// (f_remove_line_break_entities), and every character outside the base64
// alphabet (blanks, "=", anything else) is skipped while decoding.
//
// The extension is "otf" when the media subtype contains "opentype"
// exactly once, else "ttf" when it contains "truetype" exactly once (ASCII
// case ignored), else the subtype itself ("svg+xml" stays "svg+xml"). The
// subtype is the text between the URI's first "/" and the next "/" (or the
// end), up to its first ";", which must be there. It cannot hold a "/"; an
// empty subtype, or one holding a control character or a backslash, is
// refused, so that the extension can end a file name safely.
//
// Result 0: bytes holds count decoded bytes (at least one; the caller owns
// them) and extension the extension in the system code page.
// kWarnBadDataUri: the URI does not hold ";base64" exactly once or "," exactly
// once, its data is empty or decodes to no byte, or no acceptable
// extension can be taken from it; the warning is raised on report with the
// resource name registered as its parameter.
// kErrDataUriMemory: memory ran out; the error is raised on report with
// the resource name. The work stops there.
// On any failure bytes is null, count 0 and extension unchanged.
[[nodiscard]] int32_t f_decode_data_uri(Error& report, const String& uri,
                                        const String& resource_name, DataUriBytes& bytes,
                                        uint32_t& count, String& extension);

// True when text holds "data:" exactly once and ";image/" or ":image/"
// exactly once (ASCII case ignored): an image data URI.
bool f_is_image_data_uri(std::string_view text);
