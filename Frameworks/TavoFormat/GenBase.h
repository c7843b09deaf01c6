// GenBase: writes a generated page as a small container book of its own.
//
// A generated book is a record database of type "BOOK" and creator "TAVO":
// record 0 (text header and main header, table in GenBase.cpp) and
// uncompressed text records of 4096 text bytes each (the last one shorter).
// For UTF-8 text each full record ends with its multibyte trailing entry:
// the bytes of the character cut by the record boundary that lie past it,
// then one byte holding their count. The book is read back like any other
// (EBookPDB, EBookPDBDocument::open_document).
//
// Writing: generate_begin, then any mix of write_to_rec, template_write
// and template_write_anchor, then generate_end (links patched, record 0
// written). Templates fill placeholders "###name###" in order; the
// placeholder "###HREF###" becomes an eight-digit link target that is
// patched once its anchor is known.
//
// Failure: every failure sets the failed flag (has_failed); once set,
// writes do nothing and generate_end answers 1. A failure to get a record
// deletes the database at once. Nothing is reported elsewhere.
//
// Ownership: the database belongs to the generator until close (which
// deletes it) or detach (which hands it to the caller).
//
// Thread safety: none; one generator is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/CombStorage.h"
#include "Foundation/PalmDatabase.h"
#include "System/RandomNumberGenerator.h"
#include "Unicode/String.h"

class GenBase {
 public:
  static constexpr uint32_t kTextPerRecord = 4096;
  static constexpr uint32_t kUnknown = 0xFFFFFFFF;
  // Access modes of generate_begin: a scratch database in memory, or a new
  // file for reading and writing.
  static constexpr uint32_t kAccessInMemory = OPEN_SCRATCH_DATABASE;
  static constexpr uint32_t kAccessNewFile = OPEN_NEW_FILE;
  // Bytes of record 0 before the title.
  static constexpr uint32_t kTitleOffset = 224;

  // One link or anchor: where a link placeholder was written (kUnknown when
  // no link yet), the anchor id and the anchor's text position (kUnknown
  // when not yet known).
  struct SAnchor {
    uint32_t link_position = kUnknown;
    uint32_t id = 0;
    uint32_t target_position = kUnknown;
  };

  // One template value: bytes when data is not null; nothing when data is
  // null and length is kUnknown; otherwise length in decimal.
  struct SValue {
    const char* data = nullptr;
    uint32_t length = 0;
  };

  GenBase();
  virtual ~GenBase();
  GenBase(const GenBase&) = delete;
  GenBase& operator=(const GenBase&) = delete;

  // Opens the output database (name: its file path, or the name of the
  // in-memory database), record 0 with title_space + 224 bytes and the
  // first text record. 0 on success, 1 on failure.
  [[nodiscard]] int generate_begin(const char* name, uint32_t title_space,
                                   String::EEncoding encoding);
  // Appends bytes to the text; opens new text records as records fill.
  void write_to_rec(const unsigned char* data, uint32_t length);

  // Writes text with up to seven placeholders filled in order. More values
  // than placeholders sets the failed flag (after writing the text).
  void template_write(const char* text, uint32_t length, const char* v1 = nullptr, uint32_t l1 = 0,
                      const char* v2 = nullptr, uint32_t l2 = 0, const char* v3 = nullptr,
                      uint32_t l3 = 0, const char* v4 = nullptr, uint32_t l4 = 0,
                      const char* v5 = nullptr, uint32_t l5 = 0, const char* v6 = nullptr,
                      uint32_t l6 = 0, const char* v7 = nullptr, uint32_t l7 = 0);
  void template_write1(const char* text, uint32_t length, const char* value,
                       uint32_t value_length) {
    template_write(text, length, value, value_length);
  }
  // Anchor id stands at the current text position. An anchor written twice
  // sets the failed flag.
  void template_write_anchor(uint32_t id);
  // A link to anchor id whose eight-byte placeholder starts at
  // link_position.
  void template_write_href(uint32_t id, uint32_t link_position);

  // out becomes in with '"' written as '\' + "&quot;", '\'' and '\\'
  // preceded by '\', and (escape_percent) '%' as "%25". out takes in's
  // encoding. On failure out's error state is set.
  static void java_html_encode(const String& in, String& out, bool escape_percent);

  // Ends the text, patches the links and writes record 0. unique_id
  // kUnknown draws a random one. 0 on success, 1 on failure.
  [[nodiscard]] int generate_end(uint32_t type, uint32_t second, uint32_t unique_id,
                                 const char* title, uint32_t title_length);
  // Writes record 0 (table in GenBase.cpp). 0 on success; 1 (database
  // deleted, failed flag set) when record 0 cannot be had, the title does
  // not fit or the failed flag is already set.
  [[nodiscard]] int update_header(uint16_t text_record_count, uint32_t text_length,
                                  uint16_t first_embedded_record, uint32_t type, uint32_t unique_id,
                                  const char* title, uint32_t title_length, uint32_t language);
  // Patches every link placeholder with its target position.
  void update_anchor_list();
  // Releases the current record and shrinks it to the bytes used.
  [[nodiscard]] bool end_current_record();
  // Appends a record of that capacity and makes it current.
  void add_new_record(uint32_t capacity);
  void release_record_in_pdb(bool changed);
  // Releases the current record and deletes the database.
  void close();
  // Releases the current record and hands the database to the caller.
  std::unique_ptr<PalmDatabase> detach();

  uint32_t get_current_generation_pos() const { return completed_ * kTextPerRecord + used_; }
  bool has_failed() const { return failed_; }
  void set_in_memory(bool in_memory) { in_memory_ = in_memory; }
  PalmDatabase* get_database() const { return database_.get(); }
  const CombStorage<SAnchor>& get_anchors() const { return anchors_; }

 private:
  void fail();
  void drop_database();
  // Appends the multibyte trailing entry of a full UTF-8 record; rest and
  // rest_length are the input that follows the record boundary.
  void add_trailing_bytes(const unsigned char* rest, uint32_t rest_length);
  // Bytes of a value as written into the text (digits go to digits).
  uint32_t value_text(const SValue& value, const unsigned char*& bytes,
                      unsigned char* digits) const;
  // Writes number in decimal in the book's encoding into out; its length.
  uint32_t encode_number(uint32_t number, unsigned char* out) const;
  // Writes length bytes at a text position over existing text records.
  [[nodiscard]] bool patch_text(uint32_t position, const unsigned char* bytes, uint32_t length,
                                PalmRecord*& held);

  bool failed_ = false;
  uint8_t second_flag_ = 0;
  std::unique_ptr<PalmDatabase> database_;
  PalmRecord* current_ = nullptr;
  uint8_t* current_data_ = nullptr;
  uint32_t used_ = 0;
  uint32_t completed_ = 0;
  bool in_memory_ = true;
  RandomNumberGenerator random_;
  CombStorage<SAnchor> anchors_;
  String placeholder_;
  String::EEncoding encoding_ = String::ENC_NONE;
  uint32_t record_capacity_ = kTextPerRecord;
  uint32_t text_per_record_ = kTextPerRecord;
  uint16_t compression_ = 1;
};
