// Stand-in for the version-7 builder's parser while its sources are not in
// the converter's libraries: a slave frame's file is read and its body's
// content written as it is; a server page is written as it is.
#include <string>

#include "Foundation/ParsedString.h"
#include "SystemUnix/RawFile.h"
#include "converter/generator/TavoGen.h"
#include "converter/generator/TavoGenInfoProvider.h"
#include "converter/v7builder/HtmlParser.h"
#include "converter/v7builder/ServerScripts.h"

HtmlParser::HtmlParser(TavoGen* generator, MediaCollection* media, LinkResolver* links)
    : css(generator != nullptr ? generator->css_mode : 0,
          generator != nullptr ? generator->get_info_provider() : nullptr, nullptr),
      generator_(generator),
      media_(media),
      links_(links) {}

HtmlParser::~HtmlParser() = default;

bool HtmlParser::load_source(const String& path, String& text, int32_t* code_page_out, int32_t,
                             bool, bool, bool) {
  String file(path);
  file.select_all();
  if (!text.load(file)) return false;
  if (code_page_out != nullptr) *code_page_out = text.get_encoding();
  return true;
}

bool HtmlParser::parse_to_stream(RawFile& stream, ParsedString& text, int32_t, bool, bool, bool) {
  text.select_all();
  std::string all(reinterpret_cast<const char*>(text.get_buffer()), text.nb_bytes());
  const size_t body = all.find("<body>");
  if (body != std::string::npos) all = all.substr(body + 6);
  const size_t end = all.find("</body>");
  if (end != std::string::npos) all = all.substr(0, end);
  return stream.Write(all.data(), static_cast<uint32_t>(all.size())) == all.size();
}

bool HtmlParser::write_children(RawFile& stream, uint32_t) {
  static const char kInline[] = "inline";
  return stream.Write(kInline, 6) == 6;
}

void HtmlParser::mark_children_skipped(uint32_t) {}

void f_run_server_scripts(const String& page, RawFile& stream, bool, Error&) {
  String copy(page);
  copy.select_all();
  stream.Write(copy.get_buffer(), copy.nb_bytes());
}
