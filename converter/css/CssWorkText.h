// The style text the CSS engine parses and edits in place.
//
// The engine reads a text once, front to back, and rewrites pieces of it
// as it goes (media lists, imports, url() values, removed declarations).
// A CssWorkText holds the edited text as two parts: a head of bytes that
// edits have reached (edits splice there) and the untouched rest of the
// original bytes behind it. An edit moves the head's end up to the end of
// the range it replaces, so reading never copies and an edit costs the
// bytes between it and the head's end: the engine's edits are near its
// reading position, which keeps a whole parse linear in the text's length.
//
// Positions are byte offsets into the edited text. Characters are read in
// the text's own storage kind (single bytes, UTF-16 units, UTF-8 or a
// double-byte code page), never past its end.
//
// Internal to converter/css. Thread safety: one thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Unicode/String.h"

class CssWorkText {
 public:
  // Takes over text's bytes and label; text is left empty until finish.
  explicit CssWorkText(String& text);
  CssWorkText(const CssWorkText&) = delete;
  CssWorkText& operator=(const CssWorkText&) = delete;

  // Writes the edited text into target (the label it had), wholly
  // selected. False when memory ran out (target then holds the original
  // text).
  bool finish(String& target);

  uint32_t size() const {
    return static_cast<uint32_t>(head_.size()) + (source_.nb_bytes() - tail_off_);
  }
  unsigned char byte(uint32_t p) const {
    return p < head_.size() ? static_cast<unsigned char>(head_[p])
                            : source_.get_buffer()[tail_off_ + (p - head_.size())];
  }
  // The character at p and its byte length; 0 with length 0 at the end.
  uint32_t char_at(uint32_t p, uint32_t& length) const {
    // The common case answered here: an ASCII byte of UTF-8 text, or a
    // byte of single-byte text.
    if (p < size()) {
      const unsigned char b = byte(p);
      if ((b < 0x80 && encoding_ == String::ENC_UTF8) || type_ == String::ST_SINGLE_BYTE) {
        length = 1;
        return b;
      }
    }
    return decode_at(p, length);
  }

  // Bytes [a, b) as they are, and as a String labelled like the text.
  std::string bytes(uint32_t a, uint32_t b) const;
  String slice(uint32_t a, uint32_t b) const;

  // Replaces [a, b) by with, converted to the text's encoding; delta is the
  // change of length in bytes. False, nothing changed, when with cannot be
  // converted or the range is not inside the text.
  bool replace(uint32_t a, uint32_t b, const String& with, int32_t& delta);
  // The same with bytes already in the text's encoding.
  bool replace_bytes(uint32_t a, uint32_t b, std::string_view with, int32_t& delta);

  String::EEncoding encoding() const { return encoding_; }
  String::EStringType type() const { return type_; }
  // The ASCII text as the text stores it (two bytes a unit in UTF-16).
  std::string encode_ascii(std::string_view ascii) const;

 private:
  // Moves the original bytes up to edited position p into the head.
  void extend_head(uint32_t p);
  // char_at for every other case.
  uint32_t decode_at(uint32_t p, uint32_t& length) const;

  String source_;
  std::string head_;
  uint32_t tail_off_ = 0;  // first original byte not yet in the head
  String::EEncoding encoding_;
  String::EStringType type_;
  // An empty String with the text's label, to measure double-byte
  // characters.
  String measure_;
};

// A reading position in a CssWorkText, with the optional line counter that
// counts every line feed stepped over.
struct CssCursor {
  CssCursor(CssWorkText& t, uint32_t p, uint32_t* l) : text(t), pos(p), line(l) {}

  bool at_end() const { return pos >= text.size(); }
  // The current character; 0 at the end.
  uint32_t cur() const {
    uint32_t length;
    return text.char_at(pos, length);
  }
  // The character after the current one; 0 at the end.
  uint32_t next() const;
  void advance();
  // True when the text at the cursor spells ascii, ASCII case ignored.
  bool looking_at(std::string_view ascii) const;
  // Steps over ascii (which the caller saw with looking_at).
  void advance_over(std::string_view ascii);

  // Replaces [a, b) and keeps the cursor on the same character: a cursor
  // at or after b moves by the change, one inside the range goes to its
  // new end. delta (may be null) receives the change.
  bool replace(uint32_t a, uint32_t b, const String& with, int32_t* delta);

  CssWorkText& text;
  uint32_t pos;
  uint32_t* line;
};

// The scanning steps every reader of the engine shares.
bool css_is_blank(uint32_t c);
void css_skip_blanks(CssCursor& c);
// At "/*": steps to just after the next "*/", or to the end.
void css_skip_comment(CssCursor& c);
void css_skip_blanks_and_comments(CssCursor& c);
// Steps over any run of "<!--" and "-->" (no blanks between them).
void css_skip_html_markers(CssCursor& c);
