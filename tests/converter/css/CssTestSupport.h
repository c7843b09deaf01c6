// Shared helpers of the CSS engine tests: a message log installed as the
// error sink, a scratch folder, and the rules of an engine as text lines.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "Foundation/ErrorSink.h"
#include "Unicode/String.h"
#include "converter/css/CSSParser.h"
#include "support/MessageLog.h"
#include "support/fakes/RecordingTavoGenProvider.h"

namespace css_test {

inline std::string utf8(const String& s) {
  String copy(s);
  copy.select_all();
  if (copy.is_empty()) return std::string();
  if (copy.get_encoding() != String::ENC_UTF8 && copy.get_encoding() != String::ENC_ASCII7 &&
      copy.get_encoding() != String::ENC_NONE)
    copy.convert(String::ENC_UTF8);
  return std::string(reinterpret_cast<const char*>(copy.get_buffer()), copy.nb_bytes());
}

inline String u8(const std::string& text) {
  String s;
  s.set_encoding(String::ENC_UTF8);
  if (!text.empty()) s.copy(text.data(), static_cast<uint32_t>(text.size()), String::ENC_UTF8);
  s.select_all();
  return s;
}

using MessageLog = testsupport::MessageLog;

// A scratch folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/css-test-XXXXXX";
    made_ = ::mkdtemp(name) != nullptr;
    EXPECT_TRUE(made_) << "no scratch folder";
    path_ = name;
  }
  // Only a folder it made: never the shared temporary folder.
  ~TempDir() {
    std::error_code ignored;
    if (made_) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string path(const std::string& relative) const { return path_ + "/" + relative; }
  // Writes bytes to the relative path, making its folders.
  std::string write(const std::string& relative, const std::string& bytes) const {
    const std::string full = path(relative);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream out(full, std::ios::binary);
    out << bytes;
    return full;
  }

 private:
  std::string path_;
  bool made_ = false;
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The rules of a store as "SELECTORS { PROPERTY=VALUE#ORDER[!] ... }".
inline std::vector<std::string> rule_lines(Storage_d<CSSRule>& rules) {
  std::vector<std::string> out;
  for (uint32_t n = 0; n < rules.nb_elem(); ++n) {
    String selectors;
    rules[n].write_selectors(selectors);
    std::string line = utf8(selectors) + " {";
    Storage_d<CSSDeclaration>& declarations = rules[n].declarations();
    for (uint32_t k = 0; k < declarations.nb_elem(); ++k) {
      const CSSDeclaration& d = declarations[k];
      line += " " + utf8(d.property) + "=" + utf8(d.value) + "#" + std::to_string(d.order) +
              (d.important ? "!" : "");
    }
    out.push_back(line + " }");
  }
  return out;
}

// A recording context that refuses images whose file does not exist, as
// a build does.
class BookContext : public fakes::RecordingTavoGenProvider {
 public:
  explicit BookContext(fakes::CallLog& log) : RecordingTavoGenProvider(log) {}
  uint16_t get_media_index(const String& path) override {
    if (::access(utf8(path).c_str(), R_OK) != 0) return 0xFFFF;
    return RecordingTavoGenProvider::get_media_index(path);
  }
};

// Parses text as a whole style sheet with the engine; gives the edited
// text.
inline std::string parse_text(CSSParser& engine, const std::string& text,
                              const std::string& file = "/book/s.css") {
  String s = u8(text);
  engine.parse_rules(s, nullptr, u8(file), String::ENC_UTF8);
  return utf8(s);
}

}  // namespace css_test
