// A version-7 build in miniature for the builder's tests: a link resolver,
// a generator (the parse-time stand-in until the generator is written), an
// HtmlParser over them, a scratch folder for sources and style sheets, and
// a run that parses one document into a stream file and reads it back.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/OpenFlags.h"
#include "Foundation/ParsedString.h"
#include "SystemUnix/RawFile.h"
#include "converter/generator/TavoGen.h"
#include "converter/importers/PositionMap.h"
#include "converter/pipeline/LinkResolver.h"
#include "converter/v7builder/HtmlParser.h"

namespace v7test {

inline std::string utf8(const String& text) {
  String copy(text);
  copy.select_all();
  if (copy.get_encoding() != String::ENC_UTF8 && copy.get_encoding() != String::ENC_NONE)
    copy.convert(String::ENC_UTF8);
  return copy.get_buffer()
             ? std::string(reinterpret_cast<const char*>(copy.get_buffer()), copy.nb_bytes())
             : std::string();
}

struct Result {
  bool ok = false;
  int32_t error = 0;
  std::string stream;  // what the parse appended
};

class Build {
 public:
  Build() {
    char name[] = "/tmp/v7builder-XXXXXX";
    folder = mkdtemp(name) ? name : "/tmp";
    generator = std::make_unique<TavoGen>(0, &links, nullptr);
    parser = std::make_unique<HtmlParser>(generator.get(), nullptr, &links);
    PositionMap::instance().restart(true);
  }
  ~Build() {
    parser.reset();
    generator.reset();
    std::error_code ignored;
    if (folder != "/tmp") std::filesystem::remove_all(folder, ignored);
  }

  // Writes a file of the scratch folder (sub-folders made); its path.
  std::string put(const std::string& relative, const std::string& bytes) {
    const std::filesystem::path path = std::filesystem::path(folder) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  // Parses markup (UTF-8) as the document at relative into a fresh stream.
  Result run(const std::string& markup, bool write_body_start = true, bool keep_scripts = true,
             bool keep_special = false, const std::string& relative = "doc.html") {
    const std::string path = put(relative, markup);
    const std::string out_path = folder + "/stream.out";
    RawFile stream;
    EXPECT_TRUE(stream.Open(out_path.c_str(), OPEN_NEW_FILE, 0));
    parser->reset();
    parser->set_source_file(String(path.c_str(), String::ENC_UTF8), 0);
    ParsedString text(String(markup.c_str(), String::ENC_UTF8));
    text.select_all();
    Result result;
    result.ok = parser->parse_to_stream(stream, text, String::ENC_UTF8, write_body_start,
                                        keep_scripts, keep_special);
    result.error = parser->get_error();
    stream.Close();
    std::ifstream in(out_path, std::ios::binary);
    result.stream.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return result;
  }

  std::string folder;
  LinkResolver links;
  std::unique_ptr<TavoGen> generator;
  std::unique_ptr<HtmlParser> parser;
};

}  // namespace v7test
