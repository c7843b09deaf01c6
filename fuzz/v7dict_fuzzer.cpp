// libFuzzer target for the dictionary markup of the version-7 builder: the
// input's bytes choose a random nesting of the dictionary elements (entry,
// orth, gramgrp, key, short, infl, iform, string, subentry, ext-subentry,
// the word lists, and a few ordinary elements) with random attributes and
// texts; the document goes through the builder into a scratch stream with
// an index collection. Afterwards the bookkeeping must be consistent:
// every short range and subentry record is gone or lies inside the stream,
// and no ext-subentry record outlives its element. Any crash, leak,
// sanitizer report or failed check is a fault.
//
// Run with a memory cap, e.g.
//   v7dict_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 -timeout=10 -max_len=4096
//   fuzz/corpus/v7dict
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Foundation/ErrorSink.h"
#include "Foundation/OpenFlags.h"
#include "Foundation/ParsedString.h"
#include "SystemUnix/RawFile.h"
#include "converter/generator/IndexCollection.h"
#include "converter/generator/TavoGen.h"
#include "converter/importers/PositionMap.h"
#include "converter/pipeline/LinkResolver.h"
#include "converter/v7builder/HtmlParser.h"

namespace {

constexpr const char* kElements[] = {"idx:entry",
                                     "idx:orth",
                                     "idx:gramgrp",
                                     "idx:key",
                                     "idx:short",
                                     "idx:infl",
                                     "idx:iform",
                                     "idx:string",
                                     "idx:subentry",
                                     "idx:ext-subentry",
                                     "idx:link",
                                     "idx:uint",
                                     "idx:exclude-keys",
                                     "idx:compound-keys",
                                     "tei-ms:entry",
                                     "tei-ms:orth",
                                     "tei-ms:short",
                                     "tei-ms:key",
                                     "tei-ms:gramgrp",
                                     "b",
                                     "p",
                                     "br",
                                     "span",
                                     "idx:int"};
constexpr const char* kAttributes[] = {"name",       "type",   "value",     "orth",     "key",
                                       "infl",       "indent", "style",     "format",   "href",
                                       "scriptable", "exact",  "each-word", "extends",  "id",
                                       "wild",       "spell",  "gramgrp",   "idx:value"};
constexpr const char* kValues[] = {"",
                                   "a",
                                   "yes",
                                   "x, y",
                                   " The New York ",
                                   "bold,italic",
                                   "orth |,|",
                                   "url",
                                   "258",
                                   "other.html#x",
                                   "e1",
                                   "YES",
                                   "orth 'x'",
                                   "foo",
                                   "the",
                                   "new",
                                   "runs,ran",
                                   "&amp;&#x41;",
                                   "    ",
                                   "numbered, inactive",
                                   "d"};
constexpr const char* kTexts[] = {
    "cat",   " word: ",          "short text", "  ", "&#160;", "x", "The New York stories",
    "<br/>", "\xC3\xA9t\xC3\xA9"};

template <size_t N>
const char* pick(const char* const (&list)[N], uint8_t b) {
  return list[b % N];
}

// The document the bytes describe: each step reads an operation byte and
// its arguments; open elements are closed at the end.
std::string document(const uint8_t* data, size_t size) {
  std::string out = "<html xmlns:idx=\"urn:x-f:idx\" xmlns:tei-ms=\"urn:x-f:tei\"><body>";
  std::vector<std::string> open;
  size_t at = 0;
  auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
  while (at < size && open.size() < 64) {
    const uint8_t op = next();
    switch (op % 5) {
      case 0:
      case 1: {  // open an element with up to three attributes
        const std::string name = pick(kElements, next());
        std::string tag = "<" + name;
        const int count = next() % 4;
        for (int i = 0; i < count; ++i) {
          tag += " ";
          tag += pick(kAttributes, next());
          tag += "=\"";
          tag += pick(kValues, next());
          tag += "\"";
        }
        if (op % 5 == 1) {
          out += tag + "/>";
        } else {
          out += tag + ">";
          open.push_back(name);
        }
        break;
      }
      case 2:  // close the innermost element
        if (!open.empty()) {
          out += "</" + open.back() + ">";
          open.pop_back();
        }
        break;
      case 3:
        out += pick(kTexts, next());
        break;
      default: {  // raw bytes of the input as text
        const size_t n = next() % 8;
        for (size_t i = 0; i < n && at < size; ++i) out += static_cast<char>(next());
        break;
      }
    }
  }
  while (!open.empty()) {
    out += "</" + open.back() + ">";
    open.pop_back();
  }
  return out + "</body></html>";
}

// Drops every message: the target looks at the builder's state only.
class QuietSink : public ErrorSink {
 public:
  void report_error(int32_t, uint32_t, uint32_t, uint32_t) override {}
  void report_warning(int32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {}
  void report_info(int32_t, uint32_t, uint32_t, uint32_t) override {}
  int register_name(const String&, EIdPersistance) override { return 1; }
  void flush() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QuietSink sink;
  f_set_error_handler(&sink);
  const std::string markup = document(data, size);

  char path[] = "/tmp/v7dict-fuzz-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  close(fd);
  {
    LinkResolver links;
    TavoGen generator(0, &links, nullptr);
    (void)generator.reset_indexes(1252, 9, String(), String());
    HtmlParser parser(&generator, nullptr, &links);
    PositionMap::instance().restart(false);
    RawFile stream;
    if (stream.Open(path, OPEN_NEW_FILE, 0)) {
      parser.set_source_file(String("/tmp/v7dict-fuzz.html", String::ENC_UTF8), 0);
      ParsedString text;
      text.copy(markup.data(), static_cast<uint32_t>(markup.size()), String::ENC_UTF8);
      text.select_all();
      const bool parsed = parser.parse_to_stream(stream, text, String::ENC_UTF8, true, true, false);
      const int32_t length = stream.Seek(0, RAWFILE_SEEK_END);
      for (const DeferredWrite& r : parser.short_ranges)
        if (r.start > length || r.end > length) abort();
      for (const DeferredWrite& r : parser.subentry_starts)
        if (r.start > length) abort();
      // A parse that ended early may leave an ext-subentry open.
      if (parsed && !parser.ext_subentries.empty()) abort();
      IndexCollection* indexes = generator.get_index_collection();
      for (uint32_t i = 0; i < indexes->get_position_infos().get_count(); ++i) {
        const SIndexPosInfo& info = indexes->get_position_infos()[i];
        if (info.start < 0 || info.length <= 0 || info.start + info.length > length) abort();
      }
      stream.Close();
    }
  }
  unlink(path);
  return 0;
}
