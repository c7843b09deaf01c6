// TagStack: the elements open at a point of a version-7 book (tags,
// attributes and computed styles), packed into 32-bit words so that it can
// be copied, saved into page-start states and loaded again cheaply; and the
// coding of attribute values.
//
// Three lists: the record words, the string pool (values of string-valued
// attributes, in push order) and one CSSDescription per record.
// A record (u32 words):
//   word     content
//   0        header: bits 0-15 tag code, 16-23 length L in words (header
//            and trailer included), 24-31 number of string attributes
//   1        flow position of the tag (just after the start tag)
//   2..L-2   attributes: a string-valued one is one word, code | pool index
//            << 16 (0xFFFF: the pool could not grow, no value); any other
//            is two words, code | 0xFFFF0000 and its coded value. An
//            attribute whose text does not code is not stored.
//   L-1      trailer: a copy of the header
// A record is addressed by the index of its header word.
//
// Saved state (save_state / load_state), numbers u32 big-endian:
//   W, then the W record words
//   S (number of strings), B (their bytes in UTF-16), 65002 (the encoding)
//   when S > 0: the S strings in UTF-16, low byte first (B bytes), zero
//   bytes up to a multiple of 4, then S lengths in UTF-16 code units
// load_state validates the whole record before taking it (counts against
// the bytes left, record lengths, trailers, string indexes), then
// recomputes every description against the given style sheet.
//
// Attribute values are stored pre-parsed: get_encoded_attr_value turns an
// attribute's text into one 32-bit number once, when a tag is pushed.
//
// Coded values. A plain number is stored as is. A length or offset may
// carry flags, with its magnitude in the low 28 bits:
//   0x20000000 percentage
//   0x10000000 multiple of the em unit
//   0x40000000 relative (a signed change of an inherited value)
//   0x80000000 negative, or the sign of a relative change
// A colour is red + green * 256 + blue * 65536.
//
// Failure: a text that does not code gives false and no value; numbers
// beyond 32 bits (28 for the flagged forms) do not code instead of
// wrapping. add_tag and load_state fail when memory runs out (add_tag
// leaves the stack unchanged, load_state empty).
// Ownership: the descriptions hold uses of their link objects.
// Thread safety: none for a stack; the coding functions keep no state.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/CSSDescription.h"
#include "TavoFormat/TagDescriber.h"

class QLVStream;

class TagStack {
 public:
  // Records longer than this many words cannot be stored.
  static constexpr uint32_t kMaxRecordWords = 255;
  static constexpr uint32_t kNoIndex = 0xFFFFFFFFu;
  static constexpr uint32_t kNoPoolIndex = 0xFFFF;
  static constexpr uint32_t kSavedEncoding = 65002;

  TagStack();
  TagStack(const TagStack& other);
  TagStack& operator=(const TagStack&) = delete;
  ~TagStack();

  // For the tag the describer (a parser) just reported: a self-closed tag
  // pushes nothing; an end tag pops the top record (nothing on an empty
  // stack); a start tag pushes a record of its attributes and a copy of
  // description. False, nothing pushed, when 2 * attributes + 3 reaches
  // 256 or memory runs out.
  [[nodiscard]] bool add_tag(TagDescriber& parser, const CSSDescription& description);
  // Removes the top record, its strings and its description.
  void pop();
  // Pops the top record (code is not checked); nothing on an empty stack.
  void close_tag(uint32_t code);
  void empty();
  bool is_empty() const { return records_ == 0; }
  uint32_t nb_elem() const { return records_; }
  // Makes this stack an equal copy; false when out of memory (empty then).
  [[nodiscard]] bool copy(const TagStack& other);
  // Takes over other's lists; other is left empty.
  void move_from(TagStack& other);

  // The description of the n-th record from the top (0 = top).
  bool get_css_description(CSSDescription& out, uint32_t n) const;
  const CSSDescription* css_description_at(uint32_t record) const;
  // Header index of the n-th record from the top; false when there are
  // not that many.
  bool get_tag_index_from_top(uint32_t& index, uint32_t n) const;
  // The record after index; false past the top.
  bool get_next_index(uint32_t index, uint32_t& next) const;
  // The record below index; false at the bottom.
  bool get_previous_index(uint32_t index, uint32_t& previous) const;
  // The first record with code, from the top or from the bottom.
  bool find_tag(uint32_t code, bool from_top, uint32_t& index) const;
  uint32_t get_tag_name(uint32_t index) const { return word(index) & 0xFFFF; }
  int32_t get_tag_position(uint32_t index) const { return static_cast<int32_t>(word(index + 1)); }
  uint32_t get_record_length(uint32_t index) const { return (word(index) >> 16) & 0xFF; }

  uint32_t get_attr_count(uint32_t index) const;
  // Attribute cursors: start with cursor = kNoIndex; each call advances
  // over one attribute (true) until the last (false).
  bool get_next_attr_index(uint32_t index, uint32_t& cursor) const;
  uint32_t get_attr_name(uint32_t cursor) const { return word(cursor) & 0xFFFF; }
  bool is_attr_string(uint32_t cursor) const { return (word(cursor) >> 16) != 0xFFFF; }
  // The value at cursor: a coded attribute's number, a string attribute's
  // text (false for the other kind or a pool index of 0xFFFF).
  bool get_attr_value(uint32_t cursor, uint32_t& value) const;
  bool get_attr_value(uint32_t cursor, StrDescriptor& text) const;
  // The coded value of the record's coded attribute code.
  bool get_attr_value(uint32_t index, uint32_t code, uint32_t& value) const;
  // The value of the record's string-valued attribute code.
  bool get_attr_value(uint32_t index, uint32_t code, StrDescriptor& text) const;

  uint32_t get_word_count() const { return word_count_; }
  uint32_t word(uint32_t i) const { return i < word_count_ ? words_[i] : 0; }
  uint32_t get_string_count() const { return string_count_; }
  const StrDescriptor& string_at(uint32_t i) const { return strings_[i]; }

  // Appends the state record; false (nothing written) when a string does
  // not convert or the stream cannot grow.
  [[nodiscard]] bool save_state(QLVStream& stream) const;
  // Replaces the stack by a saved one with descriptions computed against
  // sheet. False, stack empty, on a short or malformed record, a stack
  // that does not start with html or body, or without memory.
  [[nodiscard]] bool load_state(QLVStream& stream, const StyleSheet& sheet);

  static constexpr uint32_t kFlagPercent = 0x20000000u;
  static constexpr uint32_t kFlagEm = 0x10000000u;
  static constexpr uint32_t kFlagRelative = 0x40000000u;
  static constexpr uint32_t kFlagNegative = 0x80000000u;
  static constexpr uint32_t kMagnitudeMask = 0x0FFFFFFFu;
  // filepos made of nothing or only "X" characters.
  static constexpr uint32_t kNoFilepos = 0xFFFFFFFFu;

  // Codes the text of attribute code (blanks around it ignored, keywords
  // matched without regard to ASCII case). False when the text does not
  // code or the attribute is not a coded one.
  static bool get_encoded_attr_value(uint32_t code, const StrDescriptor& text, uint32_t& value);

 private:
  // Index of the header of the record just below end (a header index or
  // word_count_).
  uint32_t header_before(uint32_t end) const;
  [[nodiscard]] bool reserve(uint32_t words, uint32_t strings);

  CombStorage<uint32_t> words_;
  CombStorage<StrDescriptor> strings_;
  CombStorage<CSSDescription> descriptions_;
  uint32_t word_count_ = 0;
  uint32_t string_count_ = 0;
  uint32_t records_ = 0;
};

// One record of a tag stack seen as a tag describer (attributes are read
// by code only: get_attribute gives none).
class TagStackDescriber : public TagDescriber {
 public:
  explicit TagStackDescriber(const TagStack& stack) : stack_(stack) {}
  // Selects the record at index and counts its attributes.
  void set_current_tag(uint32_t index);

  bool get_position(int32_t& position) override;
  uint32_t get_tag(bool& closing, bool& empty) override;
  uint32_t attributes_count() override { return count_; }
  const STagAttribute* get_attribute(uint32_t) override { return nullptr; }
  bool get_attr_value(uint32_t code, uint32_t& value) override;
  bool get_attr_value(uint32_t code, StrDescriptor& text) override;

 private:
  const TagStack& stack_;
  uint32_t index_ = TagStack::kNoIndex;
  uint32_t count_ = 0;
};

// The colour of the basic colour keyword index (0-15, keyword order black,
// silver, gray, white, maroon, red, purple, fuchsia, green, lime, olive,
// yellow, navy, blue, teal, aqua); black for any other index.
uint32_t f_get_basic_html_color(uint32_t index);
// Index of the first basic colour equal to color, or -1.
int32_t f_match_html_color(uint32_t color);
// Value of a hexadecimal digit, or -1.
int32_t f_char_to_hex(unsigned char c);
// Decimal digits only (at least one), at most 32 bits.
bool f_str_to_number(const unsigned char* bytes, uint32_t length, uint32_t& value);
// Narrows [bytes, bytes + length) past leading and/or trailing TAB, LF, CR
// and space.
void f_strip_blanks(const unsigned char*& bytes, uint32_t& length, bool leading, bool trailing);
