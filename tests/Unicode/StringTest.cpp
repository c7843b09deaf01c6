// Representation, construction, memory, labels, conversion, appending,
// reading characters, lengths, comparison, the binary record and hashing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "StringTestSupport.h"
#include "Unicode/String.h"

using string_test::bytes;
using string_test::make;
using string_test::make16;
using string_test::selected;
using string_test::units;

namespace {

constexpr Error::Code kEnd = Error::kWarnEndOfData;

// ---- Construction and ownership ---------------------------------------------

TEST(StringTest, EmptyStringHasDocumentedState) {
  String s;
  EXPECT_EQ(s.get_type(), String::ST_NONE);
  EXPECT_EQ(s.get_encoding(), -1);
  EXPECT_EQ(s.get_selection_start(), 0u);
  EXPECT_EQ(s.get_selection_end(), 0u);
  // A cursor of -1 stands before the first character, so the first read_next_char() lands on 0.
  EXPECT_EQ(s.get_cursor(), -1);
  // Character length is 1 for an empty String and after copying another String, but 0 after
  // building from text.
  EXPECT_EQ(s.get_char_length(), 1);
  EXPECT_EQ(s.get_name_id(), -1);
  EXPECT_FALSE(s.is_secure());
  EXPECT_EQ(s.get_capacity(), 0u);
  EXPECT_EQ(s.nb_bytes(), 0u);
  EXPECT_EQ(s.get_buffer(), nullptr);
  EXPECT_EQ(s.get_error(), 0);
  EXPECT_EQ(s.get_warning(), 0);
}

TEST(StringTest, CharTextConstructorLabelsAndSelectsAll) {
  String s("abc", 1252);
  EXPECT_EQ(s.get_type(), String::ST_SINGLE_BYTE);
  EXPECT_EQ(bytes(s), "abc");
  EXPECT_EQ(s.get_selection_end(), 3u);
  EXPECT_EQ(s.get_cursor(), -1);
  EXPECT_EQ(s.get_char_length(), 0);
  // Three bytes of text plus two for the terminator. Two are kept even for single-byte text, as
  // they are for UTF-16.
  EXPECT_GE(s.get_capacity(), 5u);

  // The system label is resolved at once: the String stores 65001, so get_encoding() never shows
  // the placeholder.
  String sys("x", String::ENC_SYSTEM);
  EXPECT_EQ(sys.get_encoding(), 65001);
  EXPECT_EQ(sys.get_type(), String::ST_MULTI_BYTE);

  String utf16("ab", 65002);  // a char text cannot be UTF-16: kept, but flagged
  EXPECT_EQ(utf16.get_error(), String::kErrUnknown);
  EXPECT_EQ(bytes(utf16), "ab");
}

TEST(StringTest, EmptyTextHasNoBuffer) {
  String s("", 65001);
  EXPECT_EQ(s.get_buffer(), nullptr);
  EXPECT_EQ(s.to_char(), nullptr);
  // to_char() returns null when there is no buffer, while safe_to_tchar() gives an empty text to
  // callers that need a valid pointer.
  EXPECT_STREQ(s.safe_to_tchar(), "");
  String n(static_cast<const char*>(nullptr), 1252);
  EXPECT_EQ(n.get_buffer(), nullptr);
}

TEST(StringTest, SixteenBitConstructor) {
  String s(u"h\u00e9");
  EXPECT_EQ(s.get_encoding(), 65002);
  EXPECT_EQ(s.get_type(), String::ST_UTF16);
  EXPECT_EQ(units(s), u"h\u00e9");
  // Two units take 4 bytes, and the terminator adds 2. The selection end is likewise in bytes, not
  // in units.
  EXPECT_EQ(s.get_capacity(), 6u);
  EXPECT_EQ(s.get_selection_end(), 4u);
  // A null pointer is taken as an empty text, but the UTF-16 label is still set.
  String none(static_cast<const char16_t*>(nullptr));
  EXPECT_EQ(none.get_encoding(), 65002);
  EXPECT_EQ(none.get_buffer(), nullptr);
}

TEST(StringTest, TypeFromEncoding) {
  for (int enc : {932, 936, 949, 950, 50220, 51932, 52936, 65000, 65001})
    EXPECT_EQ(String::type_from_encoding(enc), String::ST_MULTI_BYTE) << enc;
  EXPECT_EQ(String::type_from_encoding(65002), String::ST_UTF16);
  EXPECT_EQ(String::type_from_encoding(-1), String::ST_NONE);
  EXPECT_EQ(String::type_from_encoding(-2), String::ST_NONE);
  // A number that is not known as multi-byte or UTF-16 is not refused but counts as single-byte.
  // This includes 0, and 65020, which lies close to the Unicode numbers.
  for (int enc : {0, 874, 1252, 10000, 20105, 28599, 65020})
    EXPECT_EQ(String::type_from_encoding(enc), String::ST_SINGLE_BYTE) << enc;
}

TEST(StringTest, CopyTakesSelectionLabelAndFlags) {
  String src("hello world", 1252);
  src.select(6, 11);
  src.set_secure(true);
  src.set_name_id(7);
  String dst("old", 65001);
  dst.set_error(String::kErrUnknown);
  // The copy holds only "world", and its selection runs from 0 to 5, no longer from 6 to 11. The
  // secure flag and name id come along, while the old error of dst is cleared.
  dst.copy(src);
  EXPECT_EQ(bytes(dst), "world");
  EXPECT_EQ(dst.get_encoding(), 1252);
  EXPECT_TRUE(dst.is_secure());
  EXPECT_EQ(dst.get_name_id(), 7);
  EXPECT_EQ(dst.get_error(), 0);
  EXPECT_EQ(dst.get_selection_end(), 5u);
  EXPECT_EQ(dst.get_cursor(), -1);
  EXPECT_EQ(dst.get_char_length(), 1);

  String same(src);
  same = same;  // copying onto itself does nothing
  EXPECT_EQ(bytes(same), "world");

  // An empty selection copies no bytes and allocates nothing, yet the encoding still passes to the
  // copy.
  src.select(3, 3);
  String none(src);
  EXPECT_EQ(none.get_buffer(), nullptr);
  EXPECT_EQ(none.get_encoding(), 1252);
}

TEST(StringTest, CopyFromBytes) {
  String s;
  s.set_secure(true);
  // The length is given explicitly, so the zero byte in the middle is kept as text. Unlike a copy
  // from another String, a copy from plain bytes clears the secure flag.
  EXPECT_TRUE(s.copy("ab\0c", 4, String::ST_MULTI_BYTE, 932));
  EXPECT_EQ(bytes(s), std::string("ab\0c", 4));
  EXPECT_EQ(s.get_type(), String::ST_MULTI_BYTE);
  EXPECT_FALSE(s.is_secure());
  EXPECT_EQ(s.get_capacity(), 6u);
  EXPECT_EQ(s.get_char_length(), 0);

  // A null pointer with a length above 0 is refused before the old content is touched. Zero bytes,
  // in the call further down, are a valid way to empty the text.
  EXPECT_FALSE(s.copy(nullptr, 3, String::ENC_UTF8));
  EXPECT_EQ(s.get_error(), String::kErrSelfCheck);
  EXPECT_EQ(bytes(s), std::string("ab\0c", 4));  // unchanged

  EXPECT_TRUE(s.copy("", 0, String::ENC_SYSTEM));
  EXPECT_EQ(s.get_buffer(), nullptr);
  EXPECT_EQ(s.get_encoding(), 65001);
}

// Running out of memory keeps the previous content, for every allocating path.
TEST(StringTest, AllocationFailureKeepsContent) {
  String src("replacement", 1252);
  {
    String s("keep", 1252);
    // Opened after s is built, so that the failure strikes the allocation made by copy() and not
    // the one for "keep".
    AllocationFailureScope fail(0);
    s.copy(src);
    EXPECT_EQ(s.get_error(), String::kErrMemory);
    EXPECT_EQ(bytes(s), "keep");
  }
  {
    String s("keep", 1252);
    AllocationFailureScope fail(0);
    EXPECT_FALSE(s.copy("xyz", 3, 1252));
    EXPECT_EQ(bytes(s), "keep");
  }
  {
    String s("keep", 1252);
    AllocationFailureScope fail(0);
    EXPECT_FALSE(s.concat(src));
    EXPECT_EQ(s.get_error(), String::kErrMemory);
    EXPECT_EQ(bytes(s), "keep");
  }
  {
    // Both bytes E9 grow to two in UTF-8, so a new buffer is needed. Bytes and label must change
    // together or not at all, since the old bytes under the new label would be a different text.
    String s("\xE9t\xE9", 1252);
    AllocationFailureScope fail(0);
    EXPECT_FALSE(s.convert(65001));
    EXPECT_EQ(bytes(s), "\xE9t\xE9");
    EXPECT_EQ(s.get_encoding(), 1252);
  }
  {
    // Here the scope opens first, so the constructor itself fails. It has no result to return, and
    // only the stored error tells the caller.
    AllocationFailureScope fail(0);
    String s("abc", 1252);
    EXPECT_EQ(s.get_error(), String::kErrMemory);
    EXPECT_EQ(s.get_buffer(), nullptr);
  }
}

TEST(StringTest, MoveFromTakesBufferAndEveryField) {
  String a("payload", 1252);
  a.set_secure(true);
  a.set_warning(kEnd);
  const unsigned char* buffer = a.get_buffer();
  String b("old", 65001);
  b.move_from(a);
  // The same address proves that the buffer changed hands and no bytes were copied. Stored codes
  // move along with it, here the warning.
  EXPECT_EQ(b.get_buffer(), buffer);
  EXPECT_EQ(bytes(b), "payload");
  EXPECT_TRUE(b.is_secure());
  EXPECT_EQ(b.get_warning(), kEnd);
  EXPECT_EQ(a.get_buffer(), nullptr);
  EXPECT_EQ(a.nb_bytes(), 0u);  // no length left pointing at a buffer that is gone
  // The source loses its text but keeps its encoding.
  EXPECT_EQ(a.get_encoding(), 1252);
  // Moving onto itself must be recognised, or clearing the source would drop the only pointer to
  // the text.
  b.move_from(b);
  EXPECT_EQ(bytes(b), "payload");

  String c(std::move(b));
  EXPECT_EQ(bytes(c), "payload");
}

TEST(StringTest, AttachAndNullifyShareOneBuffer) {
  String owner("shared", 1252);
  String other;
  other.attach(owner);
  EXPECT_EQ(other.get_buffer(), owner.get_buffer());
  EXPECT_EQ(bytes(other), "shared");
  // nullify() lets go of the buffer without freeing it, so owner can still read it. It is called
  // before other is destroyed, because until then two Strings hold the same pointer.
  other.nullify();
  EXPECT_EQ(other.get_buffer(), nullptr);
  EXPECT_EQ(other.nb_bytes(), 0u);
  EXPECT_EQ(bytes(owner), "shared");
}

TEST(StringTest, EmptyReuseResetDeleteContent) {
  String s("text", 1252);
  s.set_name_id(4);
  s.set_secure(true);
  s.select(1, 2);
  s.set_warning(kEnd);
  // reset() clears the selection and the stored codes but leaves the text alone.
  s.reset();
  EXPECT_EQ(bytes(s), "text");
  EXPECT_EQ(s.get_selection_end(), 0u);
  EXPECT_EQ(s.get_warning(), 0);

  const uint32_t capacity = s.get_capacity();
  // reuse() drops the text and the name id but keeps the buffer, so refilling up to the same
  // capacity needs no allocation.
  s.reuse();
  EXPECT_EQ(s.nb_bytes(), 0u);
  EXPECT_EQ(s.get_capacity(), capacity);
  EXPECT_EQ(s.get_name_id(), -1);

  s.set_name_id(4);
  // empty() gives the buffer back and with it the secure flag, but keeps the encoding and, unlike
  // reuse(), the name id.
  s.empty();
  EXPECT_EQ(s.get_buffer(), nullptr);
  EXPECT_EQ(s.get_capacity(), 0u);
  EXPECT_FALSE(s.is_secure());
  EXPECT_EQ(s.get_encoding(), 1252);
  EXPECT_EQ(s.get_name_id(), 4);

  String d("abc", 1252);
  d.set_secure(true);
  d.delete_content();
  EXPECT_EQ(d.get_buffer(), nullptr);
  EXPECT_FALSE(d.is_secure());
  EXPECT_EQ(d.get_length(), 0u);
}

// ---- Appending and memory -----------------------------------------------------------

TEST(StringTest, ConcatAcceptanceRules) {
  String s("ab", 1252);
  EXPECT_TRUE(s.concat("cd", 2, 1252));
  EXPECT_EQ(bytes(s), "abcd");
  EXPECT_EQ(s.get_capacity(), 28u);  // grown to exactly used + n + 2 + 22

  // A non-empty text accepts only bytes of its own encoding. On a mismatch nothing is converted or
  // added; concatc() is the call that converts.
  EXPECT_FALSE(s.concat("x", 1, 65001));
  EXPECT_EQ(s.get_error(), String::kErrIncoherentEncodings);
  EXPECT_EQ(bytes(s), "abcd");

  String z("ab", 1252);
  // The check for zero bytes comes before the check of encodings, so the different label does no
  // harm.
  EXPECT_TRUE(z.concat("zz", 0, 65001));  // zero bytes: nothing, no error
  EXPECT_EQ(z.get_error(), 0);
  EXPECT_EQ(z.get_encoding(), 1252);

  String e("", 1252);  // empty: takes the appended label
  EXPECT_TRUE(e.concat("\xC3\xA9", 2, 65001));
  EXPECT_EQ(e.get_encoding(), 65001);
  EXPECT_EQ(e.get_type(), String::ST_MULTI_BYTE);

  String u;
  u.copy(u"a", 2, String::ST_UTF16, -1);  // UTF-16 labelled -1 takes 65002 bytes
  EXPECT_TRUE(u.concat(u"b", 2, 65002));
  EXPECT_EQ(units(u), u"ab");
}

TEST(StringTest, ConcatOfItselfAndSelection) {
  String s("abc", 1252);
  s.select(1, 3);
  // Only the selected "bc" is appended, although source and target are one String and its buffer
  // may move while it grows. The selection stays at 1 to 3, so the next append adds "bc" again.
  s.concat(s);
  EXPECT_EQ(bytes(s), "abcbc");
  s += s;
  EXPECT_EQ(bytes(s), "abcbcbc");
  // concats() also selects the whole result, which concat() does not do.
  EXPECT_TRUE(s.concats(String("!", 1252)));
  EXPECT_EQ(selected(s), "abcbcbc!");
}

TEST(StringTest, SecureFlagFollowsTheContent) {
  String secret("pin", 1252);
  secret.set_secure(true);
  String s("x", 1252);
  // Appending secure text makes the whole String secure. The flag must then survive resize() and
  // convert(), which can put the content in another buffer; only dropping the content clears it.
  s.concat(secret);
  EXPECT_TRUE(s.is_secure());
  ASSERT_TRUE(s.resize(100));
  EXPECT_TRUE(s.is_secure());
  EXPECT_TRUE(s.convert(65001));
  EXPECT_TRUE(s.is_secure());
  EXPECT_EQ(bytes(s), "xpin");
  s.empty();
  EXPECT_FALSE(s.is_secure());
}

TEST(StringTest, ConcatcConvertsOrRefuses) {
  String s("caf", 65001);
  String e("\xE9", 1252);
  EXPECT_TRUE(s.concatc(e));
  EXPECT_EQ(bytes(s), "caf\xC3\xA9");
  EXPECT_EQ(e.get_encoding(), 1252);  // the other is untouched

  String none;
  // Without a target encoding there is nothing to convert to, so the call is refused even though
  // the target is empty. concat() would have taken over the label.
  none.set_encoding(-1);
  EXPECT_FALSE(none.concatc(String("x", 65001)));
  EXPECT_EQ(none.get_error(), String::kErrEncodingNotSupported);
  EXPECT_EQ(none.nb_bytes(), 0u);
}

#ifndef FRAMEWORK_CONVERTER
TEST(StringTest, ConcatcStoresInexactWarning) {
  String ascii("a", 20105);
  // 0xE9 with only its low 7 bits is 0x69, the letter i. A loss like this is not a failure: the
  // call returns true and the warning records it.
  EXPECT_TRUE(ascii.concatc(String("\xC3\xA9", 65001)));  // U+00E9 keeps its low 7 bits
  EXPECT_EQ(bytes(ascii), "ai");
  EXPECT_EQ(ascii.get_warning(), String::kWarnInexactConversion);
}
#endif

TEST(StringTest, ResizeAllocateAndByteRange) {
  String s("abc", 1252);
  // A request that needs a new buffer gets 22 bytes on top: 10 gives 32 here, 40 gives 62 below,
  // and 50 UTF-16 characters give 100 + 22 = 122.
  ASSERT_TRUE(s.resize(10));
  EXPECT_EQ(s.get_capacity(), 32u);
  EXPECT_EQ(bytes(s), "abc");
  EXPECT_TRUE(s.allocate_bytes(20));  // capacity 32 >= 22: nothing
  EXPECT_EQ(s.get_capacity(), 32u);
  EXPECT_TRUE(s.allocate_bytes(40));
  EXPECT_EQ(s.get_capacity(), 62u);
  String w(u"a");
  ASSERT_TRUE(w.allocate(50));  // 50 characters of UTF-16: 100 bytes
  EXPECT_EQ(w.get_capacity(), 122u);

  String r;
  r.set_encoding(1252);
  // The range counts as text as soon as the pointer is handed out, and it becomes the selection.
  // The caller has to fill all the bytes asked for.
  unsigned char* p = r.get_byte_range(0, 4);
  ASSERT_NE(p, nullptr);
  std::memcpy(p, "wxyz", 4);
  EXPECT_EQ(bytes(r), "wxyz");
  EXPECT_EQ(selected(r), "wxyz");
  // Bytes written at an offset are part of the text afterwards.
  p = r.get_byte_range(4, 2);
  ASSERT_NE(p, nullptr);
  std::memcpy(p, "!?", 2);
  EXPECT_EQ(bytes(r), "wxyz!?");
  EXPECT_EQ(selected(r), "!?");

  r.set_error(String::kErrUnknown);
  // A stored error blocks the call even though the byte asked for exists.
  EXPECT_EQ(r.get_byte_range(0, 1), nullptr);
}

TEST(StringTest, TerminatorsAndEndianness) {
  String s("ab", 1252);
  EXPECT_STREQ(s.to_char(), "ab");
  String w(u"ab");
  char16_t* t = w.to_wchar();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(std::u16string(t), u"ab");
  w.invert_endianess();
  // The bytes of each unit change places: 0x0061 becomes 0x6100.
  EXPECT_EQ(units(w), std::u16string({u'\x6100', u'\x6200'}));
  String b("ab", 1252);
  b.invert_endianess();  // not UTF-16: nothing
  EXPECT_EQ(bytes(b), "ab");
}

// ---- Conversion ---------------------------------------------------------------------

TEST(StringTest, ConvertShortcuts) {
  String s("abc", 1252);
  s.select(1, 2);
  // Type and encoding are already right, so no byte changes, but the selection still widens to the
  // whole text, as after any other conversion.
  EXPECT_TRUE(s.convert(String::ST_SINGLE_BYTE, 1252));
  EXPECT_EQ(selected(s), "abc");

  String m;
  m.copy("\xE2\x82\xAC", 3, String::ST_MULTI_BYTE, -1);
  // Multi-byte text labelled -1 is taken to be UTF-8 already: only the label changes.
  EXPECT_TRUE(m.convert(65001));
  EXPECT_EQ(m.get_encoding(), 65001);
  EXPECT_EQ(bytes(m), "\xE2\x82\xAC");

  String e;
  EXPECT_TRUE(e.convert(65002));
  EXPECT_EQ(e.get_type(), String::ST_UTF16);

  String raw;
  // The type decides, not the label: ST_NONE text cannot be decoded even with 1252 beside it.
  raw.copy("ab", 2, String::ST_NONE, 1252);
  EXPECT_FALSE(raw.convert(65001));
  EXPECT_EQ(raw.get_error(), String::kErrEncodingNotSupported);
  EXPECT_EQ(bytes(raw), "ab");
}

TEST(StringTest, ConvertBetweenEncodings) {
  // In 1252 the byte E9 is U+00E9 and 80 is U+20AC. They take 2 and 3 bytes in UTF-8, and the way
  // back through UTF-16 must end at the same two bytes.
  String s("\xE9\x80", 1252);
  ASSERT_TRUE(s.convert(65001));
  EXPECT_EQ(bytes(s), "\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(s.get_type(), String::ST_MULTI_BYTE);
  EXPECT_EQ(selected(s), bytes(s));
  ASSERT_TRUE(s.convert(65002));
  EXPECT_EQ(units(s), u"\u00e9\u20ac");
  ASSERT_TRUE(s.convert(1252));
  EXPECT_EQ(bytes(s), "\xE9\x80");

  String smile("\xF0\x9F\x98\x80", 65001);
  ASSERT_TRUE(smile.convert(65002));
  // U+1F600 lies above 0xFFFF, so it takes two 16-bit units, which convert_to_system() must join
  // again into one four-byte character.
  EXPECT_EQ(units(smile), u"\U0001F600");
  ASSERT_TRUE(smile.convert_to_system());
  EXPECT_EQ(bytes(smile), "\xF0\x9F\x98\x80");
}

// Single-byte text of characters that take three bytes in UTF-8 grows past
// twice its length.
TEST(StringTest, ConvertGrowsBeyondTwiceTheLength) {
  String s("\x80\x80\x80\x80", 1252);
  ASSERT_TRUE(s.convert(65001));
  EXPECT_EQ(bytes(s), "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC");
}

TEST(StringTest, StoredErrorMakesConversionFail) {
  String s("abc", 1252);
  s.set_error(String::kErrUnknown);
  // An error left by an earlier call stops the conversion before it starts, so a chain of calls
  // can be checked once at its end. reset_ok() is needed before the String can be converted again.
  EXPECT_FALSE(s.convert(65001));
  EXPECT_EQ(s.get_encoding(), 1252);
  s.reset_ok();
  EXPECT_TRUE(s.convert(65001));
}

#ifndef FRAMEWORK_CONVERTER
TEST(StringTest, ReaderConversionRules) {
  String lossy(u"\u00e9t\u00e9");
  EXPECT_TRUE(lossy.convert(20105));
  EXPECT_EQ(bytes(lossy), "iti");
  EXPECT_EQ(lossy.get_warning(), String::kWarnInexactConversion);

  // Code page 0 is not supported here: decoding fails twice (error 10).
  String unlabelled;
  unlabelled.copy("ab", 2, String::ST_SINGLE_BYTE, -1);
  EXPECT_FALSE(unlabelled.convert(65002));
  EXPECT_EQ(unlabelled.get_error(), String::kErrConversionToUnicode);
  EXPECT_EQ(bytes(unlabelled), "ab");

  // Code pages of the encoding-name table convert through the backend.
  String sjis("\x93\xFA\x96\x7B", 932);
  EXPECT_TRUE(sjis.convert(65001));
  EXPECT_EQ(bytes(sjis), "\xE6\x97\xA5\xE6\x9C\xAC");
  EXPECT_TRUE(sjis.convert(932));
  EXPECT_EQ(bytes(sjis), "\x93\xFA\x96\x7B");

  String unnamed("a", 1252);
  EXPECT_FALSE(unnamed.convert(437));  // not in the encoding-name table
  EXPECT_EQ(unnamed.get_error(), String::kErrEncodingNotSupported);
}

TEST(StringTest, ResolveAscii) {
  String a("abc", 1252);
  String b("x", 65001);
  // Both sides store bytes, so a takes the label of b and its bytes stay as they are.
  EXPECT_TRUE(a.resolve_ascii(b));  // neither UTF-16: label only
  EXPECT_EQ(a.get_encoding(), 65001);
  EXPECT_EQ(bytes(a), "abc");

  String w(u"ab");
  EXPECT_FALSE(w.resolve_ascii(b));  // code page 0 cannot be encoded here
  EXPECT_EQ(w.get_error(), String::kErrEncodingNotSupported);
  EXPECT_EQ(units(w), u"ab");

  String c("ab", 1252);
  // The direction decides the code. Here the byte text would have to be decoded first and that
  // step fails, whereas for w it was the encoding step that failed.
  EXPECT_FALSE(c.resolve_ascii(String(u"z")));
  EXPECT_EQ(c.get_error(), String::kErrConversionToUnicode);
  EXPECT_EQ(bytes(c), "ab");
}
#endif

// ---- Reading characters -------------------------------------------------------------

TEST(StringTest, ReadSingleByteAndUtf16) {
  String s("a\nb", 1252);
  uint32_t lines = 0;
  EXPECT_EQ(s.read_next_char(&lines), 'a');
  EXPECT_EQ(s.read_next_char(&lines), '\n');
  EXPECT_EQ(lines, 1u);
  // Reads the character under the cursor again without moving, so the line break is not counted
  // twice.
  EXPECT_EQ(s.read_current_char(), '\n');
  EXPECT_EQ(s.read_next_char(&lines), 'b');
  // Reading the last character gives no warning yet. Only the next read returns 0 with the warning
  // and leaves the cursor at the length of the text, 3.
  EXPECT_EQ(s.get_warning(), 0);
  EXPECT_EQ(s.read_next_char(&lines), 0u);
  EXPECT_EQ(s.get_warning(), kEnd);
  EXPECT_EQ(s.get_cursor(), 3);

  String w(u"\u00e9z");
  EXPECT_EQ(w.read_next_char(), 0xE9u);
  EXPECT_EQ(w.get_cursor(), 0);
  EXPECT_EQ(w.read_next_char(), u'z');
  EXPECT_EQ(w.read_next_char(), 0u);
  EXPECT_EQ(w.get_warning(), kEnd);
}

TEST(StringTest, ReadCurrentCharEdgeCases) {
  String s("ab", 1252);
  // With the cursor at -1 there is no current character, which is an error. On an empty text,
  // below, the same call gives only the end warning.
  EXPECT_EQ(s.read_current_char(), 0u);  // before the first character
  EXPECT_EQ(s.get_error(), String::kErrOutOfString);

  String e;
  e.set_encoding(1252);
  EXPECT_EQ(e.read_current_char(), 0u);
  EXPECT_EQ(e.get_warning(), kEnd);
  EXPECT_EQ(e.get_error(), 0);
  EXPECT_EQ(e.read_next_char(), 0u);
  EXPECT_EQ(e.get_cursor(), 0);

  String raw;
  raw.copy("ab", 2, String::ST_NONE, -1);
  EXPECT_EQ(raw.read_next_char(), 0u);
  EXPECT_EQ(raw.get_error(), String::kErrUnknown);
  // The failed read gives no end warning and does not move, so a loop over a text must watch the
  // error code as well as the warning.
  EXPECT_EQ(raw.get_cursor(), -1);  // nothing moves
}

TEST(StringTest, ReadUtf8WholeCodePoints) {
  String s("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 65001);
  std::vector<uint32_t> values;
  std::vector<int32_t> positions;
  // The warning ends the loop, not the value, because a zero byte in the text would also read as
  // 0.
  for (uint32_t v = s.read_next_char(); s.get_warning() == 0; v = s.read_next_char()) {
    values.push_back(v);
    positions.push_back(s.get_cursor());
  }
  EXPECT_EQ(values, (std::vector<uint32_t>{'a', 0xE9, 0x20AC, 0x1F600}));
  // Positions are byte offsets: the characters take 1, 2, 3 and 4 bytes, so they start at 0, 1, 3
  // and 6.
  EXPECT_EQ(positions, (std::vector<int32_t>{0, 1, 3, 6}));
  EXPECT_EQ(s.get_length(), 4u);
  s.select(1, 3);
  EXPECT_EQ(s.get_selection_length(), 2u);
}

// A sequence cut off by the end of the text is measured only up to the end;
// the byte that still lies behind the text in the buffer is never decoded.
TEST(StringTest, TruncatedUtf8NeverReadsPastTheText) {
  String s("a\xE2\x82\xAC", 65001);
  // select() works in whole characters and could not cut through U+20AC. A selector holds byte
  // offsets, so it can end after two of its three bytes.
  StringSelector range;
  range.start = 0;
  range.end = 3;
  s.set_selector(range);
  s.crop_end_to_selected();  // text "a\xE2\x82", buffer still holds \xAC behind it
  ASSERT_EQ(s.nb_bytes(), 3u);
  EXPECT_EQ(s.read_next_char(), 'a');
  EXPECT_EQ(s.read_next_char(), 0u);  // not U+20AC
  // The cut-off sequence reads as 0 but is still stepped over whole, both bytes at once. It counts
  // as one character, which makes the length 2.
  EXPECT_EQ(s.get_cursor(), 1);
  EXPECT_EQ(s.get_char_length(), 2);
  EXPECT_EQ(s.read_next_char(), 0u);
  EXPECT_EQ(s.get_warning(), kEnd);
  EXPECT_EQ(s.get_cursor(), 3);
  EXPECT_EQ(s.get_length(), 2u);

  // Read in place from exactly sized caller bytes (no spare bytes behind).
  std::vector<char> lead = {'\xF0'};
  // The lead byte promises three more bytes, but the length of 1 ends the text there. The remnant
  // sorts below x.
  EXPECT_EQ(String("x", 65001).c_compare(lead.data(), 1, 65001, false, true), 1);
  std::vector<char> cut = {'\xFC', '\x80', '\x80'};
  EXPECT_EQ(String("x", 65001).c_compare(cut.data(), 3, 65001, false, true), 1);
}

TEST(StringTest, ReadDoubleByteCodePages) {
  String sjis(
      "\x82\xA0"
      "a",
      932);
  // Lead and trail byte form one value, 0x82 * 256 + 0xA0. This is the code in the code page, not
  // the Unicode value of the character.
  EXPECT_EQ(sjis.read_next_char(), 0x82A0u);
  EXPECT_EQ(sjis.read_next_char(), 'a');
  EXPECT_EQ(sjis.get_length(), 2u);
  EXPECT_EQ(sjis.mbcs_trailingchar_count(0x82), 1u);
  EXPECT_EQ(sjis.mbcs_trailingchar_count(0xA0), 0u);

  String euc(
      "\x8F\xA1\xA1"
      "b",
      51932);  // three-byte character: lead alone, stepped whole
  EXPECT_EQ(euc.read_next_char(), 0x8Fu);
  EXPECT_EQ(euc.read_next_char(), 'b');

  String hz("ab", 52936);  // no lead-byte rules: error 6
  hz.read_next_char();
  hz.read_next_char();
  EXPECT_EQ(hz.get_error(), String::kErrEncodingNotSupported);
}

TEST(StringTest, ReadingWithCallerState) {
  const String s("xy", 1252);
  // The position, character length and codes belong to the caller, so a const String can be read,
  // also from several places at once. Starting at -1 makes the first read return the first
  // character.
  int32_t pos = -1;
  uint8_t len = 0;
  Error err;
  EXPECT_EQ(s.read_next_char(nullptr, pos, len, err), 'x');
  EXPECT_EQ(s.read_next_char(nullptr, pos, len, err), 'y');
  EXPECT_EQ(s.read_current_char(pos, len, err), 'y');
  EXPECT_EQ(s.read_next_char(nullptr, pos, len, err), 0u);
  EXPECT_EQ(err.get_warning(), kEnd);
  EXPECT_EQ(s.get_cursor(), -1);  // the String's own state is untouched
}

// ---- Comparison ---------------------------------------------------------------------

TEST(StringTest, CompareIgnoresAsciiCase) {
  String abc("ABC", 1252);
  EXPECT_TRUE(abc == String("abc", 1252));
  EXPECT_TRUE(abc == "abc");
  // The second argument asks for a prefix match and the third for case to count. The operators use
  // neither, so "ABC" equals "abc" there but not here.
  EXPECT_FALSE(abc.compare(String("abc", 1252), false, true));
  EXPECT_TRUE(String("abc", 1252) < String("ABD", 1252));
  EXPECT_TRUE(String("b", 1252) > String("A", 1252));
  EXPECT_TRUE(String("ab", 1252) < String("abc", 1252));
  EXPECT_TRUE(String() == String());
  EXPECT_TRUE(String() < String("a", 1252));
  EXPECT_TRUE(abc.starts_with(""));
  EXPECT_TRUE(abc.starts_with("ab"));
  EXPECT_FALSE(abc.starts_with("abcd"));
  // An empty text is the start of every text but equal only to another empty one.
  EXPECT_FALSE(abc.compare(String(), false, false));
  EXPECT_TRUE(abc.compare(String(), true, false));
  EXPECT_TRUE(String(u"Ab") == u"aB");
}

// The expected value is -1, 0 or 1, as a sorts before, equal to or after b. The cases are compared
// as whole texts with case ignored.
struct CompareCase {
  std::string a;
  int enc_a;
  std::string b;
  int enc_b;
  int expected;
};

TEST(StringTest, CompareValuesAcrossEncodings) {
  // Characters are compared by their numeric value and nothing is converted. Bytes E8 8A A0 are
  // U+82A0, which equals the Shift JIS code 0x82A0 although the two stand for different
  // characters.
  const CompareCase cases[] = {
      {"\xE9", 1252, "\xC3\xA9", 65001, 0},         // byte 0xE9 equals U+00E9
      {"\x82\xA0", 932, "\xE8\x8A\xA0", 65001, 0},  // Shift JIS by its two-byte code 0x82A0
      // Whole code points: U+1F600 is not U+F600, and U+10041 is not "A".
      {"\xF0\x9F\x98\x80", 65001, "\xEF\x98\x80", 65001, 1},
      {"\xF0\x90\x81\x81", 65001, "a", 65001, 1},
      {"a\xF0\x90\x81\x81", 65001, "A\xF0\x90\x81\x81", 65001, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(make(c.a, c.enc_a).c_compare(make(c.b, c.enc_b), false, false), c.expected)
        << c.a << " vs " << c.b;
  }
}

// ASCII text of UTF-8 or single-byte Strings is compared byte by byte; a
// UTF-16 side is read character by character. Both ways give one outcome.
TEST(StringTest, ByteComparisonAgreesWithCharacterWalk) {
  struct Case {
    const char* a;
    const char* b;
    bool prefix;
    bool case_sensitive;
    int expected;
  };
  // With prefix set, b must be the start of a: "abc" against "ab" gives 0, and an a that ends too
  // early gives 1, not the -1 of a full comparison. With case, Z (0x5A) sorts before a (0x61);
  // without it, after.
  const Case cases[] = {
      {"abc", "abc", false, false, 0}, {"ABC", "abc", false, false, 0},
      {"ABC", "abc", false, true, -1}, {"abd", "abc", false, false, 1},
      {"ab", "abc", false, false, -1}, {"abc", "ab", false, false, 1},
      {"abc", "ab", true, false, 0},   {"ab", "abc", true, false, 1},
      {"a[", "A", false, false, 1},    {"Z", "a", false, false, 1},
      {"Z", "a", false, true, -1},     {"x\x7Fy", "X\x7FY", false, false, 0},
  };
  auto utf16 = [](const char* text) {
    std::u16string units;
    // Widening char by char is right only because the texts above are ASCII.
    for (const char* p = text; *p != '\0'; ++p) units.push_back(static_cast<char16_t>(*p));
    return make16(units);
  };
  for (const Case& c : cases) {
    const String a8 = make(c.a, 65001);
    const String a1 = make(c.a, 1252);
    const String b8 = make(c.b, 65001);
    const String b16 = utf16(c.b);
    EXPECT_EQ(a8.c_compare(b8, c.prefix, c.case_sensitive), c.expected) << c.a << " " << c.b;
    EXPECT_EQ(a1.c_compare(b8, c.prefix, c.case_sensitive), c.expected) << c.a << " " << c.b;
    EXPECT_EQ(a8.c_compare(b16, c.prefix, c.case_sensitive), c.expected) << c.a << " " << c.b;
    EXPECT_EQ(a8.c_compare(c.b, -1, String::ENC_NONE, c.prefix, c.case_sensitive), c.expected)
        << c.a << " " << c.b;
    // operator== compares whole texts and ignores case, so it can be checked only against cases
    // with both flags off.
    if (!c.prefix && !c.case_sensitive) {
      EXPECT_EQ(a8 == c.b, c.expected == 0) << c.a << " " << c.b;
      EXPECT_EQ(a1 == c.b, c.expected == 0) << c.a << " " << c.b;
    }
  }
  // A non-ASCII byte of UTF-8 text is part of a character, not a value.
  EXPECT_TRUE(make("\xC3\xA9", 65001) == "\xE9");  // U+00E9 against the byte 0xE9
  // The zero byte is a character of the text, so the two texts differ in length. It needs the
  // explicit length, or the literal would end before it.
  EXPECT_FALSE(make(std::string("a\0", 2), 65001) == "a");
  EXPECT_FALSE(make("a", 65001) == "ab");
  EXPECT_EQ(make("a\xC3\xA9", 65001).c_compare(make("a\xE9", 1252), false, false), 0);
  EXPECT_EQ(make("a\xC3\xA9", 65001).c_compare(make("a\xC3", 1252), false, false), 1);
}

TEST(StringTest, CompareUsesSelections) {
  String s("xxabcxx", 1252);
  s.select(2, 5);
  EXPECT_TRUE(s == "abc");
  String t("abc-", 65001);
  t.select(0, 3);
  EXPECT_EQ(s.c_compare(t, false, true), 0);
  // The selection "abc" goes on after "ab" and so sorts behind it. As a prefix match, in the next
  // check, the same two texts agree.
  EXPECT_EQ(s.c_compare("abz", 2, -1, false, true), 1);  // only "ab" is compared
  EXPECT_EQ(s.c_compare("abz", 2, -1, true, true), 0);
}

TEST(StringTest, CompareOfUnreadableTextEnds) {
  String a;
  a.copy("ab", 2, String::ST_NONE, -1);
  a.set_cursor(0);
  String b;
  b.copy("ab", 2, String::ST_NONE, -1);
  b.set_cursor(0);
  // Both sides read as 0 without moving or reaching the end, so they look equal at each step. The
  // comparison has to stop on the error codes.
  EXPECT_EQ(a.c_compare(b, false, false), 0);  // returns, never loops
}

// ---- Binary record -------------------------------------------------------------------

TEST(StringTest, RecordRoundTripBothByteOrders) {
  for (bool big_endian : {false, true}) {
    String src("xx\xC3\xA9t\xC3\xA9", 65001);
    src.select(2, 5);
    uint32_t len = 0;
    // A null buffer only measures. The record has three fields of four bytes, for length, encoding
    // and type, and then the five selected bytes.
    src.object_to_bytes(nullptr, len, big_endian);
    ASSERT_EQ(len, 12u + 5u);
    std::vector<unsigned char> buf(len);
    uint32_t written = 0;
    src.object_to_bytes(buf.data(), written, big_endian);
    ASSERT_EQ(written, len);
    // The length field comes first. Its value 5 sits in byte 0 in little-endian order and in byte
    // 3 in big-endian order.
    EXPECT_EQ(buf[big_endian ? 3 : 0], 5);

    String dst("junk", 1252);
    const unsigned char* cursor = buf.data();
    uint32_t remaining = len;
    // The reader is not told the byte order and has to find it from the record. It moves the
    // cursor and the remaining count past the record, so that records can be read one after
    // another.
    ASSERT_TRUE(dst.bytes_to_object(cursor, remaining));
    EXPECT_EQ(bytes(dst), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(dst.get_encoding(), 65001);
    EXPECT_EQ(dst.get_type(), String::ST_MULTI_BYTE);
    EXPECT_EQ(dst.get_char_length(), 0);
    EXPECT_EQ(cursor, buf.data() + len);
    EXPECT_EQ(remaining, 0u);
  }
}

TEST(StringTest, RecordOfUtf16UnitsBigEndian) {
  String src(u"A\u20ac");
  uint32_t len = 0;
  std::vector<unsigned char> buf(16);
  src.object_to_bytes(buf.data(), len, true);
  ASSERT_EQ(len, 16u);
  // The length 4 counts bytes, not units, and 0xFDEA is 65002. The text units are turned to
  // big-endian as well, so 0x20AC is stored as 20 AC.
  const std::vector<unsigned char> expected = {0, 0, 0, 4, 0,    0,    0xFD, 0xEA,
                                               0, 0, 0, 2, 0x00, 0x41, 0x20, 0xAC};
  EXPECT_EQ(buf, expected);
  String dst;
  const unsigned char* cursor = buf.data();
  uint32_t remaining = len;
  ASSERT_TRUE(dst.bytes_to_object(cursor, remaining));
  EXPECT_EQ(units(dst), u"A\u20ac");

  // Type 2 labelled -1 comes back as 65002.
  std::vector<unsigned char> unlabelled = {2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 'z', 0};
  cursor = unlabelled.data();
  remaining = static_cast<uint32_t>(unlabelled.size());
  ASSERT_TRUE(dst.bytes_to_object(cursor, remaining));
  EXPECT_EQ(dst.get_encoding(), 65002);
  EXPECT_EQ(units(dst), u"z");
}

TEST(StringTest, RecordTruncatedAtEveryLengthFailsCleanly) {
  String src("record", 1252);
  uint32_t len = 0;
  std::vector<unsigned char> buf(32);
  src.object_to_bytes(buf.data(), len, false);
  for (uint32_t cut = 0; cut < len; ++cut) {
    // Sized to the cut, so that a memory checker can catch a read past the available bytes, also
    // inside the 12-byte header.
    std::vector<unsigned char> part(buf.begin(), buf.begin() + cut);  // exactly sized
    String dst("old", 1252);
    const unsigned char* cursor = part.data();
    uint32_t remaining = cut;
    EXPECT_FALSE(dst.bytes_to_object(cursor, remaining)) << cut;
    EXPECT_EQ(dst.get_error(), String::kErrSelfCheck);
    // A failed read leaves dst empty. The old text does not stay, unlike after a failed copy() or
    // convert().
    EXPECT_EQ(dst.nb_bytes(), 0u);
    // Cursor and remaining stay in step.
    EXPECT_EQ(cursor, part.data());
    EXPECT_EQ(remaining, cut);
  }
}

TEST(StringTest, RecordWithCorruptHeaderFails) {
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  // In the first case 0xFFFFFFF8 + 12 wraps to 4, which is below the 13 bytes available. The
  // length must therefore be checked against what is left after the header, not by adding.
  const Case cases[] = {
      // A length that would wrap 32 bits when the header is added.
      {"wrapping length", {0xF8, 0xFF, 0xFF, 0xFF, 0xE9, 0xFD, 0, 0, 1, 0, 0, 0, 'a'}},
      {"length past the end", {2, 0, 0, 0, 0xE9, 0xFD, 0, 0, 1, 0, 0, 0, 'a'}},
      {"unknown type", {1, 0, 0, 0, 0xE9, 0xFD, 0, 0, 7, 0, 0, 0, 'a'}},
  };
  for (const auto& c : cases) {
    String dst("old", 1252);
    const unsigned char* cursor = c.bytes.data();
    uint32_t remaining = static_cast<uint32_t>(c.bytes.size());
    EXPECT_FALSE(dst.bytes_to_object(cursor, remaining)) << c.what;
    EXPECT_EQ(dst.get_error(), String::kErrSelfCheck) << c.what;
    EXPECT_EQ(dst.get_buffer(), nullptr) << c.what;
    EXPECT_EQ(remaining, c.bytes.size()) << c.what;
  }
}

TEST(StringTest, RecordAllocationFailureSkipsTheRecord) {
  String src("abc", 1252);
  uint32_t len = 0;
  std::vector<unsigned char> buf(15);
  src.object_to_bytes(buf.data(), len, false);
  String dst("old", 1252);
  const unsigned char* cursor = buf.data();
  uint32_t remaining = len;
  AllocationFailureScope fail(0);
  EXPECT_FALSE(dst.bytes_to_object(cursor, remaining));
  EXPECT_EQ(dst.get_error(), String::kErrMemory);
  EXPECT_EQ(dst.nb_bytes(), 0u);
  // The record itself is sound and only memory was short, so the cursor still moves past it and a
  // following record can be read. A damaged record leaves the cursor where it was.
  EXPECT_EQ(cursor, buf.data() + len);
  EXPECT_EQ(remaining, 0u);
}

// ---- Hashing, checksum, selectors -----------------------------------------------------------

TEST(StringTest, HashCodeSkipsTheFirstCharacter) {
  // With the first character left out, a single character has nothing to hash and gives 0, the
  // same result as unreadable text.
  EXPECT_EQ(String("a", 1252).hash_code(), 0u);
  EXPECT_EQ(String("xbcd", 1252).hash_code(), String("ybcd", 1252).hash_code());
  EXPECT_NE(String("xbcd", 1252).hash_code(), String("xbce", 1252).hash_code());
  // "ab": 'b' at the odd position 1 is hashed unshifted.
  EXPECT_EQ(String("ab", 1252).hash_code(), uint32_t{'b'});
  // "abc": 'b' ^ ('c' << 1).
  EXPECT_EQ(String("abc", 1252).hash_code(), uint32_t{'b'} ^ (uint32_t{'c'} << 1));
  String raw;
  raw.copy("ab", 2, String::ST_NONE, -1);
  EXPECT_EQ(raw.hash_code(), 0u);  // unreadable text: no endless walk
}

TEST(StringTest, ChecksumOfSignedBytes) {
  // The literal is split because a is a hex digit and would otherwise extend the escape before it.
  String s(
      "\x01\xFF\x80"
      "a",
      1252);
  // Bytes from 0x80 up count as negative: FF is -1 and 80 is -128, so the sum is -31. With
  // unsigned bytes it would be 481.
  EXPECT_EQ(s.checksum(), 1 - 1 - 128 + 97);
  s.select(0, 1);
  EXPECT_EQ(s.checksum(), 1);
  EXPECT_EQ(String().checksum(), 0);
}

TEST(StringTest, SelectorSnapshot) {
  String s("abcdef", 1252);
  s.select(1, 4);
  // Reading takes no notice of the selection: the cursor goes to 0 although the selection starts
  // at 1. The snapshot must bring back both.
  s.read_next_char();
  const StringSelector saved = s.get_selector();
  // Changes selection and cursor, so that the checks below can pass only if set_selector()
  // restores them.
  s.select_all();
  s.set_cursor(-1, 1);
  s.set_selector(saved);
  EXPECT_EQ(selected(s), "bcd");
  EXPECT_EQ(s.get_cursor(), 0);
  StringSelector n;
  n.nullify();
  EXPECT_EQ(n.start, 0xFFFFFFFFu);
  EXPECT_EQ(n.end, 0xFFFFFFFFu);
  // The character length is a single byte, so all bits set is 255 here and 0xFFFFFFFF for the
  // offsets.
  EXPECT_EQ(n.char_length, 255);
}

}  // namespace
