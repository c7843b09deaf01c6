// Small text helpers of the internal URI and resource-container code: the
// bytes of a String in the system encoding, allocation-free splitting and
// comparison of byte texts, base-32 numbers, and writing a byte text back
// into a caller's String in a chosen encoding. Internal to TavoFormat.
#pragma once

#include <cstdint>
#include <string_view>

#include "Unicode/String.h"

namespace brevel_text {

// A converted copy of a String in the system encoding. ok() is false when
// the copy or the conversion failed; view() is then empty.
class SystemText {
 public:
  explicit SystemText(const String& text);
  bool ok() const { return ok_; }
  std::string_view view() const;

 private:
  String copy_;
  bool ok_ = false;
};

// Piece i of text split at every sep (a missing piece is empty), and the
// number of pieces (one more than the separators).
std::string_view piece(std::string_view text, char sep, size_t i);
size_t piece_count(std::string_view text, char sep);
// text up to its first c (all of it when c is absent).
std::string_view before(std::string_view text, char c);

// Whole-text or prefix equality ignoring ASCII case.
bool equal_ci(std::string_view a, std::string_view b);
bool starts_with_ci(std::string_view text, std::string_view prefix);
// Characters of a UTF-8 text (bytes that do not continue a sequence).
size_t char_count(std::string_view text);

// Base-32 digits of value ("0"-"9", "A"-"V"), left-padded with "0" to width
// (no padding with width 0). buffer must hold 16 bytes; returns the length.
size_t base32(uint64_t value, uint32_t width, char* buffer);
// Reads base-32 digits of either case. False for an empty text, a character
// outside the alphabet, or a value above 32 bits.
[[nodiscard]] bool parse_base32(std::string_view text, uint32_t& value);

// Grows a text in the system encoding; once an append fails, every later
// one does nothing and ok() stays false.
class TextBuilder {
 public:
  TextBuilder& add(std::string_view text);
  bool ok() const { return ok_; }
  std::string_view view() const;
  // Puts the text into out in encoding enc (-1: the system encoding); false
  // with out unchanged when building, conversion or memory failed.
  [[nodiscard]] bool store(String& out, String::EEncoding enc);

 private:
  String text_;
  bool ok_ = true;
};

// store() of a single text.
[[nodiscard]] bool f_store_text(String& out, std::string_view text, String::EEncoding enc);

}  // namespace brevel_text
