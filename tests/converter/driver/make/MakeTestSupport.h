// Helpers of the make engine tests: texts of Strings and a sink that
// records the codes reported with their first name parameter.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "Foundation/ErrorSink.h"
#include "Foundation/XmlParser.h"
#include "Unicode/String.h"

namespace maketest {

inline std::string text_of(const String& s) {
  String copy(s);
  copy.select_all();
  if (copy.get_encoding() != String::ENC_UTF8) copy.convert(String::ENC_UTF8);
  return std::string(reinterpret_cast<const char*>(copy.get_buffer()), copy.nb_bytes());
}

// Records "E27008 name" for every code reported while it is current.
class RecordingSink : public ErrorSink {
 public:
  RecordingSink() : previous_(f_get_error_handler()) { f_set_error_handler(this); }
  ~RecordingSink() override { f_set_error_handler(previous_); }
  void report_error(int32_t code, uint32_t p1, uint32_t, uint32_t) override {
    codes.push_back("E" + std::to_string(code) + (p1 < names.size() ? " " + names[p1] : ""));
  }
  void report_warning(int32_t code, uint32_t, uint32_t, uint32_t, uint32_t) override {
    codes.push_back("W" + std::to_string(code));
  }
  void report_info(int32_t code, uint32_t, uint32_t, uint32_t) override {
    codes.push_back("I" + std::to_string(code));
  }
  int register_name(const String& text, EIdPersistance) override {
    names.push_back(text_of(text));
    return static_cast<int>(names.size() - 1);
  }
  void flush() override {}

  std::vector<std::string> codes;
  std::vector<std::string> names;

 private:
  ErrorSink* previous_;
};

// A scratch folder removed with its files at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    char name[] = "/tmp/make-test-XXXXXX";
    if (mkdtemp(name) != nullptr) path_ = name;
  }
  ~ScratchFolder() {
    if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
  }
  const std::string& path() const { return path_; }
  // Writes text to the file name inside the folder; its path.
  std::string write(const std::string& name, const std::string& text) const {
    const std::string file = path_ + "/" + name;
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

 private:
  std::string path_;
};

inline String u(const std::string& text) {
  return String(text.c_str(), String::ENC_UTF8);
}

// Parses an XML text (given without its declaration) into document.
inline bool load_xml(const std::string& text, XmlParser& document) {
  ScratchFolder folder;
  const std::string path =
      folder.write("doc.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + text);
  return document.load(u(path), XmlParser::PARSE_XML, String::ENC_NONE) != String::ENC_NONE &&
         document.is_ok();
}

}  // namespace maketest
