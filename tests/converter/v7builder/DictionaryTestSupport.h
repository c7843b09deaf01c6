// The dictionary markup's tests: a version-7 build with an index
// collection (code page 1252, so that labels read back as bytes), the
// messages raised while a test runs, and the entries of an index as plain
// values.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Foundation/ErrorSink.h"
#include "V7BuilderHarness.h"
#include "converter/generator/IndexCollection.h"
#include "converter/generator/InflectionsBuilder.h"
#include "converter/generator/MemBuildIndex.h"

namespace dicttest {

// The codes raised while it lives, in order ("E22002", "W14007", ...).
class Messages : public ErrorSink {
 public:
  Messages() : previous_(f_get_error_handler()) { f_set_error_handler(this); }
  ~Messages() override { f_set_error_handler(previous_); }
  Messages(const Messages&) = delete;
  Messages& operator=(const Messages&) = delete;

  void report_error(int32_t code, uint32_t, uint32_t, uint32_t) override {
    codes.push_back("E" + std::to_string(code));
  }
  void report_warning(int32_t code, uint32_t, uint32_t, uint32_t, uint32_t) override {
    codes.push_back("W" + std::to_string(code));
  }
  void report_info(int32_t, uint32_t, uint32_t, uint32_t) override {}
  int register_name(const String&, EIdPersistance) override { return 1; }
  void flush() override {}

  // The codes of one kind and range only ("E2" keeps the errors 2xxxx).
  std::vector<std::string> with_prefix(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : codes)
      if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    return out;
  }
  bool has(const std::string& code) const {
    for (const std::string& c : codes)
      if (c == code) return true;
    return false;
  }

  std::vector<std::string> codes;

 private:
  ErrorSink* previous_;
};

struct Tag {
  uint32_t code;
  std::vector<uint32_t> values;
  bool operator==(const Tag& o) const { return code == o.code && values == o.values; }
};

struct Entry {
  std::string label;
  std::vector<Tag> tags;
  uint8_t attribute = 0;
  uint32_t flags = 0;
  // The values of every group of that code, in order.
  std::vector<std::vector<uint32_t>> all(uint32_t code) const {
    std::vector<std::vector<uint32_t>> out;
    for (const Tag& t : tags)
      if (t.code == code) out.push_back(t.values);
    return out;
  }
  // The values of the only group of that code; empty when none.
  std::vector<uint32_t> one(uint32_t code) const {
    const auto groups = all(code);
    return groups.size() == 1 ? groups[0] : std::vector<uint32_t>();
  }
  // Every value of that code in order (a tag set again right after itself
  // extends its group).
  std::vector<uint32_t> values(uint32_t code) const {
    std::vector<uint32_t> out;
    for (const Tag& t : tags)
      if (t.code == code) out.insert(out.end(), t.values.begin(), t.values.end());
    return out;
  }
  bool has(uint32_t code) const { return !all(code).empty(); }
};

// The links an index keeps until it is written (tags 21 to 68, one value
// each: the entry or label they point to), read through the builder's own
// list.
struct LinkAccess : MemBuildIndex {
  static constexpr uint32_t kFirst = 21;
  static constexpr uint32_t kLast = 68;
  static const CombStorage<SIndexLink>& links(const MemBuildIndex& index, uint32_t number) {
    return (index.*(&LinkAccess::links_))[number - kFirst];
  }
};

// Entries in entry order (entry number = position); link tags follow the
// value tags, as code (1 << 8) | number.
inline std::vector<Entry> entries(const MemBuildIndex* index) {
  std::vector<Entry> out;
  if (index == nullptr) return out;
  for (uint32_t e = 0; e < index->get_entry_count(); ++e) {
    Entry entry;
    uint32_t length = 0;
    const unsigned char* bytes = index->get_string(e, length);
    if (bytes) entry.label.assign(reinterpret_cast<const char*>(bytes), length);
    const MemIndexNode* node = index->get_entry(static_cast<int32_t>(e));
    if (node != nullptr) {
      node->for_each_group([&](uint32_t code, uint32_t first, uint32_t count) {
        Tag tag{code, {}};
        for (uint32_t k = 0; k < count; ++k) tag.values.push_back(node->values[first + k]);
        entry.tags.push_back(tag);
      });
      entry.attribute = node->attribute;
      entry.flags = node->flags;
    }
    out.push_back(entry);
  }
  for (uint32_t number = LinkAccess::kFirst; number <= LinkAccess::kLast; ++number) {
    const CombStorage<SIndexLink>& list = LinkAccess::links(*index, number);
    for (uint32_t i = 0; i < list.get_count(); ++i)
      if (list[i].entry < out.size())
        out[list[i].entry].tags.push_back({0x100 | number, {list[i].node}});
  }
  return out;
}

inline std::vector<std::string> labels(const std::vector<Entry>& list) {
  std::vector<std::string> out;
  for (const Entry& e : list) out.push_back(e.label);
  return out;
}

// A build whose generator has an index collection.
class DictionaryBuild : public v7test::Build {
 public:
  DictionaryBuild() { EXPECT_TRUE(generator->reset_indexes(1252, 9, String(), String())); }

  IndexCollection& indexes() { return *generator->get_index_collection(); }
  // The named index of that name, or null.
  MemBuildIndex* index(const std::string& name) {
    const uint32_t node = indexes().get_index_names().find_step(
        reinterpret_cast<const unsigned char*>(name.data()), static_cast<uint32_t>(name.size()),
        indexes().get_index_names().get_root());
    return node == StrBinTree::kNoNode ? nullptr
                                       : indexes().get_named_index(static_cast<int32_t>(node));
  }
  int32_t index_number(const std::string& name) {
    const uint32_t node = indexes().get_index_names().find_step(
        reinterpret_cast<const unsigned char*>(name.data()), static_cast<uint32_t>(name.size()),
        indexes().get_index_names().get_root());
    return node == StrBinTree::kNoNode ? -1 : static_cast<int32_t>(node);
  }
  MemBuildIndex* key_index(const std::string& name) {
    const uint32_t node = indexes().get_key_names().find_step(
        reinterpret_cast<const unsigned char*>(name.data()), static_cast<uint32_t>(name.size()),
        indexes().get_key_names().get_root());
    return node == StrBinTree::kNoNode
               ? nullptr
               : indexes().get_key_index_builder(static_cast<int32_t>(node));
  }
  std::vector<Entry> entries_of(const std::string& name) { return entries(index(name)); }
  std::vector<Entry> keys_of(const std::string& name) { return entries(key_index(name)); }

  // Parses a body (markup inside <body>) of a document that declares the
  // dictionary prefixes.
  v7test::Result body(const std::string& inner, const std::string& relative = "doc.html") {
    return run("<html xmlns:idx=\"urn:x-dict:idx\" xmlns:tei-ms=\"urn:x-dict:tei\"><body>" + inner +
                   "</body></html>",
               true, true, false, relative);
  }
};

// Stream offset of the first occurrence of text in the stream ("<body>" is
// part of it).
inline uint32_t offset_of(const v7test::Result& r, const std::string& text) {
  const size_t at = r.stream.find(text);
  return at == std::string::npos ? 0xFFFFFFFFu : static_cast<uint32_t>(at);
}

}  // namespace dicttest
