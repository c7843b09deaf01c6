// Output sink of the markup writer (XmlParser::write_node).
//
// A Writable knows where written bytes go and in which encoding: a file
// (RawFile, opened by name), a String it appends to, or nothing at all (a
// counting sink that only adds up the bytes). It also carries the writer's
// flags (XmlParser::EWriteFlags bits) and the last character written, from
// which the collapsing of blanks continues across writes.
//
// Byte form: characters are written in the sink's encoding; 65002 (UTF-16)
// as 16-bit units in the machine's byte order (little-endian here), every
// other encoding byte by byte. Text is written as stored, never escaped.
//
// Ownership: the sink borrows the error owner, the file and the target
// String; they must outlive it. The sink is made for one write.
//
// Failure: a file that cannot be opened or written records
// XmlParser::kErrFileAccess on the error owner, a collapsing copy that
// cannot be had XmlParser::kErrUnknown; writing goes on. String sinks
// report through the target String's own Error state.
//
// Thread safety: none; one thread at a time.
#pragma once

#include <cstdint>

#include "Unicode/String.h"

class Error;
class RawFile;

class Writable {
 public:
  // File sink: the file is (re)opened by name by open / init_write.
  Writable(Error* owner, RawFile& file, const String& file_name, String::EEncoding encoding,
           uint32_t flags);
  // Counting sink.
  Writable(Error* owner, String::EEncoding encoding, uint32_t flags);
  // String sink: bytes are appended to target. When encoding is not -1 and
  // the target has none yet, the target is labelled with it.
  Writable(Error* owner, String& target, String::EEncoding encoding, uint32_t flags);
  Writable(const Writable&) = delete;
  Writable& operator=(const Writable&) = delete;

  // A file sink closes its file and opens it by name for binary writing
  // (created or emptied); failure: XmlParser::kErrFileAccess on the owner,
  // false. Other sinks: true.
  [[nodiscard]] bool open();
  // The last character becomes a space when collapse is set (blanks at the
  // very start are then dropped), else "A".
  void init_clean_write(bool collapse) { last_char_ = collapse ? 32 : 65; }
  // The sink's encoding, or text's when the sink has none.
  String::EEncoding combine_encoding(const String& text) const {
    return encoding_ != String::ENC_NONE ? encoding_ : text.get_encoding();
  }
  // One character: a 16-bit unit in 65002, else its low byte.
  void write_character(uint16_t ch, String::EEncoding encoding);
  // Write a run; with collapse, each run of blanks becomes one space (the
  // last character carries across calls). True when the write failed.
  bool clean_write(const uint8_t* bytes, uint32_t count, bool collapse);
  bool clean_write(const uint16_t* units, uint32_t count, bool collapse);
  // Writes all of text's bytes (not only its selection), converted to the
  // sink's encoding when it differs; a sink without encoding takes text's.
  // True when the write failed.
  bool clean_write(const String& text, bool collapse);

  // ---- State ------------------------------------------------------------------
  Error* get_owner() const { return owner_; }
  // The sink's file; null for String and counting sinks.
  RawFile* get_file() const { return file_; }
  const String& get_file_name() const { return file_name_; }
  String* get_target() const { return target_; }
  String::EEncoding get_encoding() const { return encoding_; }
  void set_encoding(String::EEncoding encoding) { encoding_ = encoding; }
  uint16_t get_last_char() const { return last_char_; }
  void set_last_char(uint16_t ch) { last_char_ = ch; }
  uint32_t get_byte_count() const { return byte_count_; }
  // The file's current offset; -1 without a file.
  int32_t get_offset() const;

  bool slash_unclosed() const { return slash_unclosed_; }
  bool skip_erased() const { return skip_erased_; }
  bool unwrap_marked() const { return unwrap_marked_; }
  bool collapse_blanks() const { return collapse_blanks_; }
  bool lower_case() const { return lower_case_; }
  bool no_self_closing_slash() const { return no_self_closing_slash_; }

 private:
  void set_flags(uint32_t flags);
  // Sends bytes to the destination; true when a file write fell short.
  bool emit(const void* bytes, uint32_t n, String::EEncoding encoding);
  void file_error();

  // Fields in the framework's order.
  Error* owner_ = nullptr;   // not owned
  RawFile* file_ = nullptr;  // not owned; file sinks only
  String file_name_;
  String* target_ = nullptr;  // not owned; String sinks only
  String::EEncoding encoding_ = String::ENC_NONE;
  uint16_t last_char_ = 0;
  uint32_t byte_count_ = 0;
  bool slash_unclosed_ = false;
  bool skip_erased_ = false;
  bool unwrap_marked_ = false;
  bool collapse_blanks_ = false;
  bool lower_case_ = false;
  bool no_self_closing_slash_ = false;
};
