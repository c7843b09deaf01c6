// Stand-in for the version-7 builder while its own sources are not linked
// (see BuildStandIns.h for what it does).
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "Foundation/ParsedString.h"
#include "Foundation/XmlOutput.h"
#include "SystemUnix/RawFile.h"
#include "converter/generator/EntryFunctions.h"
#include "converter/generator/TavoGen.h"
#include "converter/generator/TavoGenInfoProvider.h"
#include "converter/v7builder/HtmlParser.h"
#include "support/fakes/BuildStandIns.h"

namespace {

std::string bytes_of(const String& text) {
  if (text.get_buffer() == nullptr) return std::string();
  return std::string(reinterpret_cast<const char*>(text.get_buffer()), text.nb_bytes());
}

std::string path_bytes(const String& path) {
  String copy(path);
  copy.select_all();
  if (copy.get_encoding() != String::ENC_UTF8 && copy.nb_bytes() != 0)
    copy.convert(String::ENC_UTF8);
  return bytes_of(copy);
}

}  // namespace

HtmlParser::HtmlParser(TavoGen* generator, MediaCollection* media, LinkResolver* links)
    : css(generator != nullptr ? generator->css_mode : 0,
          generator != nullptr ? generator->get_info_provider() : nullptr, nullptr),
      generator_(generator),
      media_(media),
      links_(links) {}

HtmlParser::~HtmlParser() = default;

void HtmlParser::set_source_file(const String& path, int32_t kind) {
  fakes::build_calls().add("set_source_file", {fakes::arg(path), std::to_string(kind)});
  source_path = path;
  source_kind = kind;
}

bool HtmlParser::load_source(const String& path, String& text, int32_t* code_page_out,
                             int32_t code_page, bool clean, bool suppress, bool suppress_too) {
  fakes::build_calls().add("load_source",
                           {fakes::arg(path), std::to_string(code_page), fakes::arg(clean),
                            fakes::arg(suppress), fakes::arg(suppress_too)});
  std::ifstream in(path_bytes(path), std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  const std::string bytes = buffer.str();
  const int32_t page = code_page == -1 ? String::ENC_UTF8 : code_page;
  if (!text.copy(bytes.data(), static_cast<uint32_t>(bytes.size()), page)) return false;
  if (code_page_out != nullptr) *code_page_out = page;
  source_path = path;
  source_kind = f_get_source_kind(path);
  return true;
}

bool HtmlParser::parse_to_stream(RawFile& stream, ParsedString& text, int32_t code_page,
                                 bool write_body_start, bool keep_scripts, bool keep_special) {
  fakes::build_calls().add("parse_to_stream", {fakes::arg(source_path), std::to_string(code_page),
                                               fakes::arg(write_body_start),
                                               fakes::arg(keep_scripts), fakes::arg(keep_special)});
  const std::string bytes = bytes_of(text);
  if (bytes.find("<!--fail-->") != std::string::npos) return false;
  const size_t mark = bytes.find("<!--error ");
  if (mark != std::string::npos) set_error(std::atoi(bytes.c_str() + mark + 10));
  return stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size())) == bytes.size();
}

bool HtmlParser::write_children(RawFile& stream, uint32_t node) {
  String out;
  {
    Writable sink(this, out, String::ENC_UTF8, 0);
    const XmlNode& parent = get_node(node);
    for (uint32_t i = 0; i < parent.nb_children(); ++i) write_node(sink, parent.child(i));
  }
  const std::string bytes = bytes_of(out);
  stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return is_ok();
}

void HtmlParser::mark_children_skipped(uint32_t) {}

bool f_write_body_content(RawFile& stream, const String& text) {
  const std::string bytes = bytes_of(text);
  const size_t body = bytes.find("<body");
  const size_t end = body == std::string::npos ? body : bytes.find('>', body);
  if (end == std::string::npos) {
    Error report;
    report.set_error(19001);
    return false;
  }
  return stream.Write(bytes.data() + body, static_cast<uint32_t>(end + 1 - body)) == end + 1 - body;
}
