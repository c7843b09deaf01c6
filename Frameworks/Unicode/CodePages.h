// Code pages and encoding conversion.
//
// The free functions through which every text of the framework changes
// encoding: decoding code-page text to UTF-16 and encoding it back,
// converting to and from UTF-8, converting between any two code pages of the
// encoding-name table, reading one character of code-page text, checking
// UTF-8, and the position translation tables that map a position in a text
// to the same place in its converted form and back. Also the Western
// approximation tables (how a Unicode character is shown in code page 1252)
// and a few platform answers.
//
// Encodings are code page numbers (String::EEncoding, a plain int32_t):
// -2 the system encoding, -1 none, 65001 UTF-8, 65002 UTF-16 in the
// machine's byte order, 20105 7-bit ASCII, 1252 Windows Western.
//
// Conventions, unless a function says otherwise:
//   - results are bool with false (0) meaning success and true failure;
//   - lengths and rooms are in bytes; byte buffers may have any alignment
//     (UTF-16 units are read and written in the machine's byte order);
//   - a "size answer" is a failure that also stores the bytes needed in the
//     room argument, so that the caller can allocate and call again; sizes
//     are counted from the real output, never guessed from a fixed factor;
//   - no function records an Error or reports anything: the String
//     operations that call them do.
//
// Backends: conversions that are not table-driven go through the system's
// iconv in the reader variant and through ICU's converter in the converter
// variant (FRAMEWORK_CONVERTER). A code page the system's iconv lacks is
// converted by ICU in both variants.
//
// Thread safety: every function may be called from any thread; none keeps
// state (each conversion opens and closes its own converter) and all tables
// are constant. A translation table is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Platform answers -----------------------------------------------------

// 65001 on every platform of this system.
int32_t f_get_system_encoding();
int32_t f_get_preferred_encoding();

// Longest character of a code page in bytes: 2 for 932, 936 and 950; 4 for
// 65001; 1 for every other code page (949 included).
uint32_t f_get_max_char_length(int32_t code_page);

// Name of a code page in the encoding-name table. A code page that is not
// listed gives "ASCII" (the converter variant: "NONE"). The text is
// constant and never freed.
const char* f_get_string_from_enc(int32_t code_page);

// No formatted system date on this platform: both return 0 and write
// nothing (the converter variant prints a notice first).
uint32_t f_get_formatted_system_date(char* buffer, uint32_t size, const char* format);
uint32_t f_get_formatted_system_date_size(const char* format);
// Does nothing; returns 0.
uint32_t f_set_battery_idle_timeout(uint32_t seconds);

// ---- Lead bytes of multi-byte code pages ----------------------------------

// Number of trailing bytes that follow each lead byte of a code page, packed
// two bits per byte value (the entry of byte b is bits 2 * (b % 4) and up of
// table byte b / 4).
//   932         0x81-0x9F and 0xE0-0xFC: 1
//   936         0xA1-0xFE: 1
//   949, 950    0x81-0xFE: 1
//   51932       0x8E: 1, 0x8F: 2, 0xA1-0xFE: 1
//   65001       0xC0-0xDF: 1, 0xE0-0xEF: 2, 0xF0-0xFF: 3
//   any other   none
class MbcsLeadByte {
 public:
  static constexpr uint32_t kNoCodePage = 0xFFFFFFFFu;

  // Sets the code page and fills the table; kNoCodePage leaves the object
  // as default-initialised (code page kNoCodePage, no lead bytes).
  explicit MbcsLeadByte(uint32_t code_page = kNoCodePage);

  // Clears the table and fills it for the code page.
  void set_code_page(uint32_t code_page);
  uint32_t get_code_page() const { return code_page_; }

  // Trailing bytes after lead byte b (0 to 3).
  uint32_t trailing_count(uint8_t b) const { return (table_[b >> 2] >> (2 * (b & 3))) & 3u; }

 private:
  uint32_t code_page_ = kNoCodePage;
  uint8_t table_[64] = {};
};

// ---- Position translation tables ------------------------------------------

// Maps positions between two forms of one text: side A, each of whose units
// stands for one to four units of side B, and side B. Positions are counted
// in units: bytes for single-byte and UTF-8 text, 16-bit units for UTF-16.
//
// Setting one up: the caller reserves f_get_code_page_translation_table_size
// (n) bytes, at an offset that is a multiple of 4 inside (usually behind the
// room of) the buffer it converts into, constructs the table there and sets
// the first three fields (shift from f_get_code_page_translation_table_shift
// (n)); the conversion it is passed to fills the rest. n is the source's
// unit count. The extra-unit words follow the structure in memory.
//
// Each block array holds kEntries entries. A side that is longer than
// kEntries blocks of 2^shift units (a converted text can be up to four times
// its source) keeps entries for its first kEntries blocks only; positions
// further on are found by walking from the last entry, so they translate
// correctly, only more slowly.
struct SCodePageTranslation {
  static constexpr uint32_t kEntries = 129;

  uint32_t offset;  // set by the caller: where the table lies in its buffer
  uint8_t shift;    // set by the caller: blocks are 2^shift units long
  bool swap;        // set by the caller: inverts the direction of translation
  // For each block k of side B, the index of the side-A unit whose B range
  // holds B position k << shift.
  uint32_t b2a[kEntries];
  // For each block k of side A, the B position of A unit k << shift.
  uint32_t a2b[kEntries];
  // For each block k of side B, how far B position k << shift lies behind
  // the start of that A unit's B range (0 when a unit starts there; negative
  // inside bytes that the conversion skipped).
  int32_t adj[kEntries];
  uint32_t a_units;  // filled: units of side A
  uint32_t b_units;  // filled: units of side B
  // Followed by the extra-unit words: for A unit i, its B length minus 1, in
  // 32-bit word i / 16 at bits 2 * (i % 16) and up.
};

// Bytes a table for n source units needs: the fixed fields plus one 32-bit
// word per 16 units (n rounded up to a multiple of 16).
uint32_t f_get_code_page_translation_table_size(uint32_t n);

// Shift that keeps the blocks of n units within the table's entries: 1 for
// n <= 128, 2 up to 512, 4 up to 2048, 6 up to 8192, and 2 more for every
// further factor of 4.
uint8_t f_get_code_page_translation_table_shift(uint32_t n);

// Translates a position. direction true maps side A to side B, false side B
// to side A (inverted when the table's swap flag is set). A B position inside
// the B range of an A unit maps to the next A unit; one at a unit's start to
// that unit. Positions past the end of a side are taken as its end. Without
// a table, out = position. Always succeeds (returns false).
bool f_translate_position(uint32_t position, uint32_t& out, bool direction,
                          const SCodePageTranslation* table);
// True when the table maps every position to itself (as many units on both
// sides, so each is one unit long); false without a table.
bool f_is_identity_translation(const SCodePageTranslation* table);

// ---- Decoding and encoding through UTF-16 ---------------------------------
// UTF-16 here is in the machine's byte order, without a byte-order mark.

// Decodes n bytes of a code page to UTF-16 into out (room bytes).
//   n = 0: room 0, success.
//   1252: bytes by the Windows-1252 assignment (0x80 is U+20AC; the five
//         unassigned bytes 0x81, 0x8D, 0x8F, 0x90, 0x9D decode to the same
//         code points; other bytes to the code point of the same value).
//   20105: each byte's low 7 bits become one unit.
//   65001: f_convert_from_utf8 to 65002.
//   For these three, room / 2 < n (or out null) is a size answer of 2n.
//   65020: the same size answer; otherwise failure.
//   Another code page with a row in the encoding-name table: decoded by the
//   converter backend (as f_convert_to_encoding to 65002, failing on a
//   sequence it cannot convert in both variants).
//   Any other code page: failure.
// On success room receives the bytes written.
[[nodiscard]] bool f_convert_to_unicode(const void* bytes, uint32_t n, int32_t code_page, void* out,
                                        uint32_t& room);

// Encodes n bytes of UTF-16 (n / 2 units) into a code page.
//   1252: each unit becomes its own byte of code page 1252 (the reverse of
//         the decoding in f_convert_to_unicode, so every 1252 text converts
//         back unchanged); lost is cleared; a unit without a byte of its own
//         fails (look-alikes are not used here); odd n fails; room < n / 2
//         (or out null) is a size answer of n / 2.
//   65001: through the converter backend; lost is cleared; fails on a lone
//         surrogate or odd n; too little room (or out null) is a size answer
//         with the exact bytes needed.
//   On success room receives the bytes written.
//   20105: each unit becomes one byte, its low 7 bits; room < n / 2 (or out
//         null) is a size answer of n / 2; otherwise room becomes n / 2 and
//         lost is set when any unit had other bits.
//   65020: a size answer only, and a failure in any case: room < n makes
//         room n (the converter variant counts units: room < n / 2 makes
//         room n / 2).
//   Another code page with a row in the encoding-name table: encoded by the
//   converter backend (as f_convert_to_encoding from 65002); a character
//   without a place in it fails, in both variants.
//   Any other code page: failure.
[[nodiscard]] bool f_convert_from_unicode(const void* units, uint32_t n, int32_t code_page,
                                          void* out, uint32_t& room, bool& lost);

// ---- Conversions to and from UTF-8 ----------------------------------------

// Converts n bytes of code page 1252, 65002 (UTF-16; n must be even) or
// 65001 (f_convert_utf8_to_utf8) to UTF-8. Each code point becomes 1 to 4
// bytes. From UTF-16 a high surrogate must be followed by a low one (a lone
// high surrogate fails, as does an odd n); a lone low surrogate is written
// as its own 3-byte form.
// When out is null or room runs out, writing stops but counting goes on:
// room receives the total needed and the call returns true (a size answer).
// When everything fit, room receives the bytes written. Failure (other
// code pages, invalid UTF-16): room 0.
// With a table, side A is the source (bytes for 1252, 16-bit units for
// UTF-16: each unit of a surrogate pair stands for two of the four bytes)
// and side B the UTF-8 output; the table is filled also on a size answer.
bool f_convert_to_utf8(const void* source, uint32_t n, int32_t code_page, void* out, uint32_t& room,
                       SCodePageTranslation* table = nullptr);

// Copies UTF-8 without its leading continuation bytes (0x80-0xBF at the very
// start). room < n (or out null) is a size answer of n; otherwise room
// receives the bytes copied. With a table, side A is the output and side B
// the source; source positions inside the skipped bytes translate to 0.
bool f_convert_utf8_to_utf8(const void* source, uint32_t n, void* out, uint32_t& room,
                            SCodePageTranslation* table = nullptr);

// Decodes UTF-8 and writes it in code page 1252 (one byte per code point,
// f_u2w_approx with default 0x95) or 65002 (one unit per code point, a
// surrogate pair above U+FFFF; a value above U+10FFFF becomes U+FFFD); 65001
// is f_convert_utf8_to_utf8. Leading continuation bytes are skipped; each
// lead byte takes the trailing count of the 65001 MbcsLeadByte table, its
// trailing bytes unchecked; a sequence cut off by the end of the input is
// dropped (never read past n).
// out_length: on entry the room of out in bytes, on return the bytes written
// (units times 1 or 2). n bytes of room always suffice for 1252, 2n for
// 65002; less room, or a null out, is a size answer with the exact bytes
// needed. Any other code page: out_length 0, failure. The table is not
// filled by this conversion.
bool f_convert_from_utf8(const void* source, uint32_t n, int32_t code_page, void* out,
                         uint32_t& out_length, SCodePageTranslation* table = nullptr);

// Converts n bytes from one code page to another through the converter
// backend, both looked up in the encoding-name table ("ASCII" when not
// listed; the converter variant: "NONE", which no converter accepts). Fails
// when the converter cannot be opened. The reader variant also fails when
// the input holds a sequence that is invalid, unmappable or cut off at the
// end; the converter variant puts the target's substitution character in
// its place ("A" U+4E00 from UTF-8 to 1252 gives 41 1A). After the
// converter ran, room receives the bytes written; when out is null or too
// small, the conversion is counted to its end and room receives the bytes
// needed instead (a size answer).
[[nodiscard]] bool f_convert_to_encoding(const void* source, uint32_t n, int32_t from_code_page,
                                         void* out, uint32_t& room, int32_t to_code_page);

// ---- Reading and checking -------------------------------------------------

// Reads the character at the start of bytes[0..n). Returns true when one was
// read, with its length in size and its value in character:
//   65001: one UTF-8 sequence (QLVUnicode::read_char_utf8), the code point's
//          low 16 bits; false when it decodes to 0;
//   950 (lead 0x81-0xFE), 936 (0xA1-0xFE), 932 (0x81-0x9F, 0xE0-0xFC): a lead
//          byte with its second byte gives lead * 256 + second, size 2; a lead
//          byte that is the last byte gives false;
//   otherwise (other code pages, non-lead bytes): the byte, size 1.
// n = 0 gives false.
[[nodiscard]] bool f_mbcs_get_next_char(int32_t code_page, const void* bytes, uint32_t n,
                                        uint32_t& size, uint16_t& character);

// True when bytes[0..n) is well-formed UTF-8 by the classic 1-6 byte scheme:
// no continuation byte first, every lead byte followed by its continuation
// bytes within n. Empty input is valid. Overlong forms and surrogate code
// points are not checked.
bool f_check_valid_utf8(const void* bytes, uint32_t n);

// ---- Western approximations -----------------------------------------------

// One row of a code point to byte table.
struct SUni2AsciiEntry {
  uint16_t code_point;
  uint8_t byte;
};

// One row of the ligature table: a code point and its ASCII spelling.
struct SUni2Ligature {
  uint16_t code_point;
  const char* text;
};

// Code points with a byte in 0x80-0x9F of code page 1252, plus U+2011
// (non-breaking hyphen) to "-". Sorted by code point.
inline constexpr uint32_t kUni2Win1252Rows = 33;
extern const SUni2AsciiEntry kgUni2Win1252[kUni2Win1252Rows];
// Code points of the 1252 bytes 0x80-0x9F (unassigned bytes to themselves).
extern const uint16_t kgWin1252ToUni[32];
// Look-alikes in code page 1252 of characters it lacks. Sorted.
inline constexpr uint32_t kUni2WinApproxRows = 466;
extern const SUni2AsciiEntry kgUni2WinApprox[kUni2WinApproxRows];
// Ligatures spelled out in ASCII. Sorted.
inline constexpr uint32_t kUni2WinLigatureRows = 25;
extern const SUni2Ligature kgUni2WinLigatures[kUni2WinLigatureRows];

// The 1252 byte to show for a character: 0 for 0; the value itself for
// 1-0x7F and 0xA0-0xFF; otherwise kgUni2Win1252, then kgUni2WinApprox,
// otherwise default_byte.
uint8_t f_u2w_approx(uint32_t c, uint8_t default_byte);

// The same without a default: true with c replaced by the byte's value when
// a rule gives a non-zero byte (0 maps to 0 with true); false with c
// unchanged otherwise.
bool f_u2w_approx_no_default(uint32_t& c);

// The byte of c in a table sorted by code point, or default_byte.
uint8_t f_find_u2s(uint32_t c, const SUni2AsciiEntry* table, uint32_t rows, uint8_t default_byte);

// True with the ASCII spelling (a constant NUL-terminated text) and its
// length when c is in the ligature table; false with null and 0
// otherwise.
bool f_get_u2w_unligatured(uint32_t c, const char*& text, uint32_t& length);
