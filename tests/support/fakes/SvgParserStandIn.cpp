// Stand-in for the version-8 pipeline's SvgParser while that library does
// not hold it yet (converter/css/CMakeLists.txt links it only then): it
// stores an SVG file's text as a stream of the context, as the converter
// does with a converted SVG, without rewriting anything inside it.
//
// convert_file: warning 25001 on the parser when the file is missing;
// otherwise the stream number of the file (add_stream_record with the path
// as name and the parser's code page) and its flow URI with the "mime"
// attribute "image/svg+xml" (the flow URI template when no stream was
// stored).
#include <string>

#include "SystemUnix/FileSystem.h"
#include "TavoFormat/BrevelUri.h"
#include "converter/generator/TavoGenProvider.h"
#include "converter/pipeline/SvgParser.h"

namespace {

int32_t g_code_page = 65001;
TavoGenProvider* g_provider = nullptr;

}  // namespace

SvgParser::SvgParser(int32_t code_page, TavoGenProvider* provider) {
  g_code_page = code_page;
  g_provider = provider;
}

SvgParser::~SvgParser() = default;

String SvgParser::convert_file(const String& path, int32_t* stream) {
  return convert_svg(path, stream);
}

String SvgParser::convert_svg(const String& path, int32_t* stream) {
  int32_t number = -1;
  uint32_t size = 0;
  if (!f_get_file_size(path, size)) {
    set_warning(25001, static_cast<uint32_t>(register_name(path, PERSIST_SHORT)));
  } else if (g_provider != nullptr) {
    String text;
    if (text.load(path)) {
      text.set_encoding(65001);
      text.select_all();
      number = g_provider->add_stream_record(text, path, g_code_page);
    }
  }
  if (stream != nullptr) *stream = number;
  String reference;
  if (number < 0) {
    URIGenerator::generateURITemplate(reference, BrevelURIFormat::URI_FLOW);
  } else {
    URIGenerator::generateFlowURI(reference, static_cast<uint32_t>(number));
    URIGenerator::addMimeType(reference, String("image/svg+xml"));
  }
  return reference;
}

void SvgParser::convert_inline(CombStorage<XmlNode>& /*nodes*/, const String& /*document_path*/) {}
