// Test support for books with indexes: a builder of a container book's
// records (record 0, text records, resource records, then indexes written by
// indextest::build_index) that names the indexes in record 0 as the book's
// default indexes. Record 0 comes from booktest::Record0 (version 6,
// uncompressed UTF-8 text of 4096-byte records, content code 2 unless set).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BookTestSupport.h"
#include "Foundation/PalmDatabase.h"
#include "support/IndexWriter.h"

namespace indexedbook {

using indextest::Entry;
using indextest::IndexLayout;
using indextest::TagDef;
using indextest::TagValues;

// Record-0 offset of the header word of each default index type (10: the
// record base).
inline uint32_t default_index_offset(int32_t type) {
  static const uint32_t kOffsets[] = {40, 52, 164, 68, 244, 72, 44, 48, 232, 76, 80};
  return kOffsets[type];
}

// The entries in key order (bytewise, as an index without sort table keeps
// them).
inline std::vector<Entry> sorted(std::vector<Entry> entries) {
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.key < b.key; });
  return entries;
}

// An entry with its tag values ({tag, {values...}} each).
inline Entry entry(std::string key, std::vector<TagValues> tags = {}) {
  Entry e;
  e.key = std::move(key);
  e.tags = std::move(tags);
  return e;
}

// One tag entry of a TAGX table.
inline TagDef tag(uint8_t number, uint8_t per_element, uint8_t mask) {
  return TagDef{number, per_element, mask, 0};
}

// A UTF-8 index (code page 65001, keys compared bytewise) of the entries.
inline IndexLayout index_layout(std::vector<TagDef> tagx, std::vector<Entry> entries) {
  IndexLayout layout;
  tagx.push_back(indextest::separator());
  layout.tagx = std::move(tagx);
  layout.code_page = 65001;
  layout.entries = sorted(std::move(entries));
  return layout;
}

class BookBuilder {
 public:
  // text is split into records of 4096 bytes; each text record may get
  // trailing bytes (see set_trailing).
  explicit BookBuilder(const std::string& text) : text_(text) {
    records_.emplace_back();  // record 0, written by database()
    for (size_t at = 0; at < text.size() || at == 0; at += 4096)
      records_.push_back(text.substr(at, 4096));
    text_records_ = static_cast<uint16_t>(records_.size() - 1);
  }

  booktest::Record0& header() { return header_; }
  uint16_t text_records() const { return text_records_; }

  // Appends trailing bytes to text record n (from 1) and sets the record-0
  // extra-data flags.
  void set_trailing(uint16_t n, const std::string& bytes, uint32_t extra_flags) {
    records_.at(n) += bytes;
    fields_[240] = extra_flags;
  }

  // Appends a resource record; resources are embedded objects 1, 2, ... in
  // the order added and must come before any index.
  uint32_t add_resource(const std::string& bytes) {
    EXPECT_EQ(indexes_, 0u) << "resources come right after the text";
    records_.push_back(bytes);
    return ++resources_;
  }

  // Appends a plain record; its number.
  uint16_t add_record(const std::string& bytes) {
    records_.push_back(bytes);
    return static_cast<uint16_t>(records_.size() - 1);
  }

  // Appends the records of an index; its header record number. With a
  // default type (0..9) record 0 names it as that default index.
  uint16_t add_index(const IndexLayout& layout, int32_t default_type = -1) {
    const auto header = static_cast<uint16_t>(records_.size());
    for (const std::string& record : indextest::build_index(layout)) records_.push_back(record);
    ++indexes_;
    if (default_type >= 0) set_default_index(default_type, header);
    return header;
  }

  void set_default_index(int32_t type, uint32_t record) {
    fields_[default_index_offset(type)] = record;
  }
  void set_record_base(uint32_t record) { fields_[80] = record; }
  // Any other record-0 word.
  void set_field(uint32_t offset, uint32_t value) { fields_[offset] = value; }

  uint16_t record_count() const { return static_cast<uint16_t>(records_.size()); }

  // The records with record 0 written.
  std::vector<std::string> records() {
    header_.record_count = text_records_;
    header_.text_length = static_cast<uint32_t>(text_.size());
    std::string record0 = header_.bytes();
    // The first resource record, when the main header holds the field.
    if (16 + header_.header_length >= 112) booktest::put32(record0, 108, text_records_ + 1u);
    for (const auto& [offset, value] : fields_) booktest::put32(record0, offset, value);
    std::vector<std::string> all = records_;
    all[0] = record0;
    return all;
  }

  std::unique_ptr<PalmDatabase> database(const char* name = "Indexed") {
    std::unique_ptr<PalmDatabase> db = booktest::memory_db("BOOK", "TAVO", records());
    if (db) db->SetDatabaseName(name);
    return db;
  }

 private:
  std::string text_;
  booktest::Record0 header_;
  std::vector<std::string> records_;
  std::map<uint32_t, uint32_t> fields_;
  uint16_t text_records_ = 0;
  uint32_t resources_ = 0;
  uint32_t indexes_ = 0;
};

}  // namespace indexedbook
