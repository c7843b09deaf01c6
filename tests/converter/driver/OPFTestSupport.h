// Helpers of the package reader tests: packages written to a scratch
// folder, texts of Strings, and a sink that records the codes reported.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Foundation/ErrorSink.h"
#include "Unicode/String.h"
#include "converter/driver/OPFParser.h"
#include "converter/driver/OPFText.h"

namespace opftest {

inline std::string u8(const String& s) {
  return opf_text::utf8(s);
}

// A scratch folder removed with its files at the end of the test.
class ScratchFolder {
 public:
  ScratchFolder() {
    char name[] = "/tmp/opf-test-XXXXXX";
    if (mkdtemp(name)) path_ = name;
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

// Records every code reported while it is the current sink.
class RecordingSink : public ErrorSink {
 public:
  RecordingSink() : previous_(f_get_error_handler()) { f_set_error_handler(this); }
  ~RecordingSink() override { f_set_error_handler(previous_); }
  void report_error(int32_t code, uint32_t, uint32_t, uint32_t) override {
    codes.push_back("E" + std::to_string(code));
  }
  void report_warning(int32_t code, uint32_t, uint32_t, uint32_t, uint32_t) override {
    codes.push_back("W" + std::to_string(code));
  }
  void report_info(int32_t code, uint32_t, uint32_t, uint32_t) override {
    codes.push_back("I" + std::to_string(code));
  }
  int register_name(const String& text, EIdPersistance) override {
    names.push_back(u8(text));
    return static_cast<int>(names.size() - 1);
  }
  void flush() override {}

  std::vector<std::string> codes;
  std::vector<std::string> names;

 private:
  ErrorSink* previous_;
};

// A package document around the given metadata, manifest and spine
// contents (the package element binds the OPF namespace and "dc").
inline std::string package_text(const std::string& metadata, const std::string& manifest,
                                const std::string& spine, const std::string& extra = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<package xmlns=\"http://www.idpf.org/2007/opf\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" version=\"3.0\">\n"
         "<metadata>" +
         metadata + "</metadata>\n<manifest>" + manifest + "</manifest>\n<spine>" + spine +
         "</spine>\n" + extra + "</package>\n";
}

inline const char* kTitle = "<dc:title>T</dc:title><dc:language>en</dc:language>";

}  // namespace opftest
