// libFuzzer target for the version-7 text stream builder: arbitrary bytes
// go through HtmlParser::parse_to_stream as one document (read as UTF-8
// when the first byte is odd, else as code page 1252), with a small style
// sheet that hides, styles and rewrites elements, into a build with
// streams and indexes (frames and forms). Each run starts from a fresh
// parser, build and stream. A run that succeeds must end its stream with
// one space; any crash, leak, sanitizer report or failed check is a fault.
//
// Run with a memory cap, e.g.
//   v7build_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 -timeout=10 -max_len=16384
//   fuzz/corpus/v7build
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Foundation/OpenFlags.h"
#include "Foundation/ParsedString.h"
#include "SystemUnix/RawFile.h"
#include "converter/generator/TavoGen.h"
#include "converter/importers/PositionMap.h"
#include "converter/pipeline/LinkResolver.h"
#include "converter/v7builder/HtmlParser.h"
#include "fuzz/ScratchFile.h"

namespace {

const char kStyleSheet[] =
    ".h{display:none} p{font-weight:bold;text-align:center} pre{white-space:pre}"
    " .m{font-family:monospace} li{list-style-type:decimal} div.b{page-break-before:always}";

// This process's stream file, removed when the process ends.
const std::string& stream_path() {
  static const fuzzing::ScratchFile stream("/tmp/v7build-fuzz-XXXXXX");
  return stream.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 1 << 20) return 0;
  const String::EEncoding encoding = (data[0] & 1) ? String::ENC_UTF8 : String::ENC_WESTERN;
  PositionMap::instance().restart(true);
  LinkResolver links;
  TavoGen generator(0, &links, nullptr);
  // Streams and indexes, so that inline slave frames and forms reach the
  // build; the book's folder does not exist, so no frame file is read.
  generator.source_path = String("/nonexistent-fuzz-book/book.opf", String::ENC_UTF8);
  if (!generator.reset() || !generator.reset_indexes(65001, 9, String(), String())) return 0;
  HtmlParser parser(&generator, nullptr, &links);
  String sheet(kStyleSheet, String::ENC_ASCII7);
  sheet.select_all();
  parser.css.parse_style_text(sheet, nullptr);
  parser.set_source_file(String("/tmp/fuzz-source.html", String::ENC_UTF8), 0);

  ParsedString text;
  text.copy(data + 1, static_cast<uint32_t>(size - 1), encoding);
  text.select_all();
  RawFile stream;
  if (!stream.Open(stream_path().c_str(), OPEN_NEW_FILE, 0)) return 0;
  const bool ok = parser.parse_to_stream(stream, text, encoding, true, true, false);
  const int32_t length = stream.Seek(0, RAWFILE_SEEK_END);
  if (ok) {
    char last = 0;
    if (length <= 0 || stream.Seek(length - 1, RAWFILE_SEEK_SET) < 0 ||
        stream.Read(&last, 1) != 1 || last != ' ')
      std::abort();
  }
  stream.Close();
  return 0;
}
