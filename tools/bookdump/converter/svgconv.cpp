// bookdump svgconv OUTDIR FILE...: the SVG conversion of each FILE under a
// recording context. A file named .svg or .svgz is converted as an SVG
// file; any other file is read as a content file through the version-8
// chain, whose SVG listener converts its inline svg and the SVG files it
// names. Every registered stream is written to OUTDIR/K. A reference that
// leaves the folder of the FILE it starts from gets warning 14211 and is
// not read. Tab-separated
// lines ("\t", "\n" and "\\" escaped):
//   stream K NAME MIME BYTES   per registration (NAME "#K" for a drawn name;
//                              MIME by the name's suffix: text/css,
//                              application/xml, else image/svg+xml)
//   ref FILE OLD NEW           per rewritten reference
//   message KIND CODE PARAMS   the messages raised
// Exit 0 when every file gave a stream, 1 otherwise, 2 on bad usage.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ConvRecording.h"
#include "ConvSubcommands.h"
#include "Foundation/ParsedString.h"
#include "Foundation/XmlOutput.h"
#include "Foundation/XmlParser.h"
#include "converter/pipeline/ContentPipeline.h"
#include "converter/pipeline/SvgParser.h"

using bookdump_conv::RecordingContext;
using bookdump_conv::RecordingSink;

namespace {

String from_utf8(const std::string& text) {
  String out;
  out.copy(text.data(), static_cast<uint32_t>(text.size()), String::ENC_UTF8);
  out.select_all();
  return out;
}

std::string lower_suffix(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string suffix = path.substr(dot + 1);
  for (char& c : suffix)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return suffix;
}

// The recording context that also writes each stream to OUTDIR/K and
// prints its line.
class WritingContext : public RecordingContext {
 public:
  explicit WritingContext(std::string folder)
      : RecordingContext(true, false), folder_(std::move(folder)) {}

  int32_t add_stream_record(const String& text, const String& name, int32_t code_page) override {
    const size_t before = streams.size();
    const int32_t k = RecordingContext::add_stream_record(text, name, code_page);
    if (k == -1 || streams.size() == before) return k;
    String copy(text);
    copy.select_all();
    if (copy.get_encoding() != String::ENC_UTF8 && copy.get_encoding() > 0)
      copy.convert(String::ENC_UTF8);
    std::ofstream(folder_ + "/" + std::to_string(k), std::ios::binary)
        .write(reinterpret_cast<const char*>(copy.get_buffer()), copy.nb_bytes());
    const std::string suffix = lower_suffix(f_utf8_text(name));
    const char* mime = suffix == "css"   ? "text/css"
                       : suffix == "xsl" ? "application/xml"
                                         : "image/svg+xml";
    f_tool_line({"stream", std::to_string(k), f_tool_field(streams.back()), mime,
                 std::to_string(copy.nb_bytes())});
    return k;
  }

 private:
  std::string folder_;
};

bool convert_content(WritingContext& context, const std::string& path) {
  ParsedString text;
  if (!text.load(from_utf8(path))) return false;
  if (text.get_encoding() == String::ENC_ASCII7 || text.get_encoding() == String::ENC_NONE)
    XmlParser::find_encoding(text, XmlParser::MEDIA_MARKUP);
  text.select_all();
  ContentPipeline pipeline(nullptr, &context, nullptr, nullptr, nullptr, 1, 0);
  String out;
  Writable output(nullptr, out, String::ENC_UTF8, 0);
  return pipeline.process_file(from_utf8(path), text, output, nullptr, nullptr, text.get_encoding(),
                               0, false);
}

}  // namespace

int bookdump_svgconv(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bookdump svgconv OUTDIR FILE...\n");
    return 2;
  }
  const std::string folder = argv[0];
  RecordingSink sink;
  ErrorSink* previous = f_get_error_handler();
  f_set_error_handler(&sink);
  f_set_svg_reference_observer([](const String& file, const String& written, const String& now) {
    f_tool_line({"ref", f_tool_field(f_utf8_text(file)), f_tool_field(f_utf8_text(written)),
                 f_tool_field(f_utf8_text(now))});
  });
  WritingContext context(folder);
  bool all = true;
  for (int i = 1; i < argc; ++i) {
    const std::string path = argv[i];
    const std::string suffix = lower_suffix(path);
    const size_t before = context.streams.size();
    if (suffix == "svg" || suffix == "svgz") {
      SvgParser parser(String::ENC_UTF8, &context);
      int32_t stream = -1;
      parser.convert_file(from_utf8(path), &stream);
      all = all && stream != -1;
    } else {
      all = convert_content(context, path) && context.streams.size() > before && all;
    }
  }
  f_set_svg_reference_observer(nullptr);
  f_set_error_handler(previous);
  for (const std::vector<std::string>& message : sink.messages) {
    std::string out;
    for (const std::string& field : message) out += (out.empty() ? "" : "\t") + field;
    std::printf("%s\n", out.c_str());
  }
  return all ? 0 : 1;
}
