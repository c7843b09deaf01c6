// Pieces of the media and auxiliary records shared by the record assembler
// and the boundary join: the build-information ("CMET") text and record,
// the font outline test and the three built-in placeholder images.
//
// "CMET" record (big-endian):
//   0   4  "CMET"
//   4   4  12, the header length
//   8   4  L, the text length in bytes
//   12  L  the build-information text; the record is made
//          2L + (2L mod 4) + 12 bytes long so that the join can rewrite it
//          with a longer text; the room behind the text is zero
#pragma once

#include <cstdint>

#include "Unicode/String.h"

class PalmRecord;

inline constexpr uint32_t kCommentHeaderSize = 12;

// The size of a new "CMET" record for a text of length bytes.
uint32_t f_comment_record_size(uint32_t length);

// The build-information text: the command line, version and start-time
// texts of the build information, each followed by a line feed; the whole
// seconds since the converter started (0 .. 4294967295) and a line feed;
// the messages the error handler collected (while the text stays within
// message_filter bytes; all when it is 0); converted to the build
// information's code page.
// False without an error handler, or when the text cannot be built.
[[nodiscard]] bool f_build_comment_text(String& out, uint32_t message_filter);

// Writes the 12-byte header and the text into record; a text longer than
// the record's room is cut to record_size - 12 bytes; the rest of the
// record is zeroed. False when the record is smaller than its header or
// cannot be written.
[[nodiscard]] bool f_fill_comment_record(PalmRecord& record, const String& text,
                                         uint32_t record_size);

// The outlines of an OpenType or TrueType font: 1 PostScript ("CFF"
// table), 0 TrueType ("glyf" table), 2 unknown. Reads only the table
// directory within length bytes.
int32_t f_sniff_font_outlines(const uint8_t* bytes, uint32_t length);

// The built-in placeholder JPEG image of a placeholder kind: 33 ('!',
// 1989 bytes), 35 ('#', 1999 bytes) or 36 ('$', 2111 bytes); null for any
// other kind. The bytes are static.
const uint8_t* f_get_placeholder_image(int32_t kind, uint32_t& size);
