// Inline resources: "data:" URIs of HTML, SVG and CSS decoded into the
// bytes of the resource and a file extension, so that the caller can store
// them like a file.
//
// Thread safety: the functions keep no state; each String is used by one
// thread at a time. Messages go through the calling thread's Error record.
#pragma once

#include <cstdint>
#include <memory>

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

// Decodes a data URI.
//
// The URI is "data:" (not checked), a media type "type/subtype" with
// optional ";" parameters, then either ";base64" and "," and base64 data,
// or no ";base64" and "," and data in which bytes may be written as "%"
// and two hexadecimal digits. In both forms line breaks and their
// character-reference spellings are removed from the data
// (f_remove_line_break_entities) and "%XX" escapes decoded (a "%" not
// followed by two hexadecimal digits stays as it is); base64 data may then
// hold spaces, tabs and line breaks between its characters, and "=" only
// as one or two final padding characters.
//
// The extension is "otf" when the media subtype contains "opentype"
// exactly once, else "ttf" when it contains "truetype" exactly once (ASCII
// case ignored), else the subtype without a structured-syntax suffix
// ("svg+xml" gives "svg"). It must consist of ASCII letters and digits
// only, so that it can end a file name safely. For the base64 form the
// subtype is the text between the URI's first "/" and the next "/" (or the
// end), up to its first ";", which must be there; for the other form it is
// taken from the media type before the first ",".
//
// Result 0: bytes holds count decoded bytes (at least one; the caller owns
// them) and extension the extension in the system code page.
// kWarnBadDataUri: the URI holds ";base64" (ASCII case ignored) more than
// once, has no "," or, in the base64 form, more than one, its data is
// empty or decodes to nothing, the base64 data is malformed, or no
// acceptable extension can be taken from it; the warning is raised on
// report with the resource name registered as its parameter.
// kErrDataUriMemory: memory ran out; the error is raised on report with
// the resource name. The work stops there.
// On any failure bytes is null, count 0 and extension unchanged.
int32_t f_decode_data_uri(Error& report, const String& uri, const String& resource_name,
                          DataUriBytes& bytes, uint32_t& count, String& extension);
