// Shared helpers of the SVG tests: a scratch book folder, the SVG listener
// run over markup alone, and the URIs the conversions write.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Foundation/XmlOutput.h"
#include "Foundation/XmlParser.h"
#include "TavoFormat/BrevelUri.h"
#include "Unicode/String.h"
#include "converter/pipeline/HTMLStreamParser.h"
#include "converter/pipeline/SVGListener.h"
#include "support/RunCommand.h"

namespace svg_test {

inline std::string utf8(const String& s) {
  if (s.get_buffer() == nullptr) return std::string();
  return std::string(reinterpret_cast<const char*>(s.get_buffer()), s.nb_bytes());
}

inline String u8(const std::string& s) {
  String out;
  out.copy(s.data(), static_cast<uint32_t>(s.size()), String::ENC_UTF8);
  out.select_all();
  return out;
}

// A scratch folder, removed with its content.
class Folder {
 public:
  Folder() {
    char name[] = "/tmp/svgtest-XXXXXX";
    made_ = mkdtemp(name) != nullptr;
    EXPECT_TRUE(made_) << "no scratch folder";
    path_ = name;
  }
  // Only a folder it made: never the shared temporary folder.
  ~Folder() {
    std::error_code ignored;
    if (made_) std::filesystem::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  std::string at(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }
  void write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path file(at(name));
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  void write_gzip(const std::string& name, const std::string& bytes) const {
    gzFile out = gzopen(at(name).c_str(), "wb9");
    gzwrite(out, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(out);
  }

 private:
  std::string path_;
  bool made_ = false;
};

inline std::string flow(int32_t stream, const char* mime = "image/svg+xml") {
  String out;
  EXPECT_EQ(URIGenerator::generateFlowURI(out, static_cast<uint32_t>(stream)), 0);
  EXPECT_EQ(URIGenerator::addMimeType(out, String(mime, String::ENC_UTF8)), 0);
  return utf8(out);
}

inline std::string flow_template() {
  String out;
  EXPECT_EQ(URIGenerator::generateURITemplate(out, BrevelURIFormat::URI_FLOW), 0);
  return utf8(out);
}

inline std::string embed(uint32_t media, const char* mime) {
  String out;
  EXPECT_EQ(URIGenerator::generateEmbedURI(out, media), 0);
  EXPECT_EQ(URIGenerator::addMimeType(out, String(mime, String::ENC_UTF8)), 0);
  return utf8(out);
}

// True when xmllint reads the text as well-formed XML.
inline bool well_formed(const std::string& xml) {
  char name[] = "/tmp/svgtest-lint-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return false;
  const bool wrote = ::write(fd, xml.data(), xml.size()) == static_cast<ssize_t>(xml.size());
  ::close(fd);
  const testsupport::CommandRun run =
      testsupport::run_command("xmllint --noout " + std::string(name) + " 2>&1");
  ::unlink(name);
  return wrote && run.status == 0 && run.out.empty();
}

// Reads markup step by step as the content pipeline does, offering every
// top-level node to the listener alone and flushing it after each step;
// the markup written back.
inline std::string run_listener(SVGListener& listener, const std::string& document,
                                const std::string& markup) {
  HTMLStreamParser parser;
  f_set_parse_document(parser, u8(document), u8(markup), String::ENC_UTF8);
  parser.declare_structured_tag(String("svg", String::ENC_UTF8));
  parser.declare_structured_tag(String("style", String::ENC_UTF8));
  listener.set_document_path(u8(document));
  String out;
  {
    Writable sink(nullptr, out, String::ENC_UTF8, XmlParser::WRITE_SKIP_ERASED);
    while (f_parse_next_node(parser)) {
      const XmlNode& root = parser.get_node(0);
      std::vector<uint32_t> children;
      for (uint32_t i = 0; i < root.nb_children(); ++i) children.push_back(root.child(i));
      for (const uint32_t child : children) {
        bool removed = false;
        listener.on_node(parser, parser.get_node(child), child, &removed);
      }
      if (listener.is_pending()) listener.flush(parser);
      f_write_document(parser, sink);
    }
  }
  return utf8(out);
}

}  // namespace svg_test
