// Helpers of the build (TavoGen) tests: a message log, UTF-8 strings, a
// build ready for parse-time calls and the tags of an index entry.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/ErrorSink.h"
#include "GeneratorTestSupport.h"
#include "Unicode/String.h"
#include "converter/generator/IndexCollection.h"
#include "converter/generator/MemBuildIndex.h"
#include "converter/generator/TavoGen.h"
#include "converter/pipeline/LinkResolver.h"
#include "support/MessageLog.h"

namespace gentest {

inline std::string utf8(const String& s) {
  String copy(s);
  copy.select_all();
  if (copy.nb_bytes() > 0 && copy.get_encoding() != String::ENC_UTF8)
    copy.convert(String::ENC_UTF8);
  if (copy.get_buffer() == nullptr) return std::string();
  return std::string(reinterpret_cast<const char*>(copy.get_buffer()), copy.nb_bytes());
}

inline String u8(const std::string& s) {
  String out;
  out.copy(s.data(), static_cast<uint32_t>(s.size()), String::ENC_UTF8);
  out.select_all();
  return out;
}

using MessageLog = testsupport::MessageLog;

// A build with its link resolver, streams open and an index collection.
struct BuildFixture {
  explicit BuildFixture(int32_t version_index, int32_t code_page = 65001)
      : build(version_index, &links, nullptr) {
    EXPECT_TRUE(build.reset());
    EXPECT_TRUE(build.reset_indexes(code_page, 9, String(), String()));
  }
  // Appends text to the main stream (as a producer writes it).
  void write(const std::string& text) {
    build.get_text_stream().Write(text.data(), static_cast<uint32_t>(text.size()));
  }
  uint32_t length() {
    return static_cast<uint32_t>(build.get_text_stream().Seek(0, RAWFILE_SEEK_END));
  }

  LinkResolver links;
  TavoGen build;
};

// The entry of label in index as "CODE:V,V CODE:V" in tag order; "none"
// when the label has no entry.
inline std::string entry_tags(MemBuildIndex& index, const std::string& label) {
  const uint32_t before = index.get_entry_count();
  int32_t entry = -1;
  const bool added = index.add_label(reinterpret_cast<const uint8_t*>(label.data()),
                                     static_cast<uint32_t>(label.size()), entry, false);
  if (added || entry < 0) {
    EXPECT_EQ(index.get_entry_count(), before + 1) << "probe added an entry";
    return "none";
  }
  const MemIndexNode* node = index.get_entry(entry);
  if (node == nullptr) return "none";
  std::string out;
  node->for_each_group([&](uint32_t code, uint32_t first, uint32_t count) {
    if (!out.empty()) out += " ";
    out += std::to_string(code) + ":";
    for (uint32_t i = 0; i < count; ++i) {
      if (i) out += ",";
      out += std::to_string(static_cast<int32_t>(node->values[first + i]));
    }
  });
  return out;
}

}  // namespace gentest
