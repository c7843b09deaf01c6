// Escaping and unescaping of text for markup, URLs and script literals.
//
// Each function reads a source String from its first character to its end
// (whatever its selection) and writes the result into out; the source is
// not changed, and source and out may be the same String. Nothing is copied
// until the first character that needs work; when none does, out becomes a
// copy of the source's text. out always ends up wholly selected, labelled
// with the source's encoding unless a function says otherwise.
//
// Failure: the result is the output's Error state being clear (error 3 when
// memory runs out, error 11 when text of another encoding is appended)
// unless a function names another rule. A source without an encoding
// (type ST_NONE) cannot be read and is copied as it is.
//
// Thread safety: none beyond the Strings': use each String from one thread.
#pragma once

#include <cstdint>

#include "Unicode/String.h"

class StrDescriptor;

// encode: '"' becomes "&quot;", '&' "&amp;", '<' "&lt;", '>' "&gt;"; every
// other character (the apostrophe included) is copied.
// decode: "&quot;", "&lt;", "&gt;" and "&amp;" (names in any ASCII case,
// blanks allowed after the "&") become their characters; every other "&"
// is copied as it is and the text after it is decoded normally. A CDATA
// section "<![CDATA[ ... ]]>" loses its markers and its content is copied
// without decoding.
bool f_xml_string_code(const String& source, String& out, bool encode);

// encode: as f_xml_string_code.
// decode: character references become characters: "&name;" for the names
// of the HTML entity table (case-sensitive), "&#digits;" and "&#xhex;"
// ("x" or "X"). A name that is not in the table, or "&#0;", is kept as
// text. A numeric reference that is not exactly digits of its base, or
// whose value is not a character that text may hold (a surrogate, above
// U+10FFFF, or a control code other than tab, line feed and carriage
// return), is kept as text and marks the result as failed.
// Characters are written in the source's encoding: UTF-8 and UTF-16 hold
// every character; a Windows-1252 text holds those of code page 1252; any
// other encoding holds only ASCII. When a character cannot be written, the
// result is failed and out becomes a copy of the source.
// Returns true when out's Error state is clear and nothing failed.
bool f_html_entities_code(const String& source, String& out, bool encode);

// The descriptor's bytes taken as UTF-8 text through f_xml_string_code;
// true when both steps succeed.
[[nodiscard]] bool f_xml_descriptor_code(const StrDescriptor& source, String& out, bool encode);
// A new descriptor with the XML-escaped UTF-8 form of the bytes; empty when
// the escaping fails.
StrDescriptor f_xml_encode(const StrDescriptor& source);

// out is emptied and labelled 1252. Each character below 0x80 or in
// 0xA0-0xFF becomes that byte, any other one its Windows-1252 byte, and one
// that code page 1252 lacks the text "&#" decimal value ";". (The bytes
// 0x80-0x9F of a Windows-1252 source are taken as the characters they
// stand for.) Returns true when at least one numeric reference was written.
bool f_encode_html_to_western_entities(const String& source, String& out);

// encode: the UTF-8 bytes of the text, with every byte other than "-",
// ".", "/", "_", digits and ASCII letters written as "%" and two
// upper-case hexadecimal digits.
// decode: in the UTF-8 bytes of the text, "+" becomes a space and "%" with
// two hexadecimal digits the byte of that value; a "%" at the very end of
// the text (one or no character after it) is dropped. A "%" followed by two
// characters that are not both hexadecimal digits is a bad escape: false,
// and out is left as it was.
// A changed text is converted back to the source's encoding.
bool f_url_string_code(const String& source, String& out, bool encode);

// encode: tab, line feed and carriage return become "\t", "\n" and "\r";
// '"', "'" and "\" get a backslash before them; with quote, the result is
// enclosed in double quotes.
// decode: with quote, the first and last characters are removed first (a
// text shorter than 2 characters fails); then "\" followed by '"', "'",
// "\", "n", "r" or "t" gives that character (line feed, carriage return,
// tab for the letters). Any other escape fails: false, out untouched.
[[nodiscard]] bool f_javascript_string_code(const String& source, String& out, bool encode,
                                            bool quote);

// Copies the source into out (its encoding, room for its bytes) with each
// ligature character (U+FB01 and the others of the ligature table) spelled
// out in ASCII letters, and so each numeric reference ("&#digits;",
// "&#xhex;") to one. Ligature characters are recognised in UTF-8 and
// UTF-16 text; references in any encoding.
[[nodiscard]] bool f_replace_ligatures(const String& source, String& out);

// "0"-"9" for 0-9, "a"-"f" for 10-15, 0 for anything larger.
char f_get_hex(uint32_t value);
// The byte whose halves are the two hexadecimal digits ("0"-"9", "A"-"F",
// "a"-"f"); a character that is not a hex digit counts as 0 in its half.
// Callers that need to know check the digits themselves.
uint8_t f_get_binary_from_hex(uint32_t high, uint32_t low);
