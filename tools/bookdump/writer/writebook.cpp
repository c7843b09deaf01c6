// bookdump writebook [-v8] [-c 1|2|17480] [-cp 65001|1252] [-title T] [-dbname N]
//                    [-exth TYPE:TEXT]... [-breaks FILE] [-positions FILE]
//                    [-record FILE]... [-media KIND:MIME:PATH]... [-limit KB]
//                    [-fixed] TEXT OUT
//
// Assembles one container version from the bytes of TEXT into OUT, as the
// generator does: the text records (-c: 1 none, 2 PalmDOC, the default,
// 17480 Huffdic),
// the page breaks of -breaks (lines "POSITION FLAG", FLAG 1 rounds up),
// the index positions of -positions (lines "START LENGTH INDEX ENTRY",
// INDEX -1 for none), each -record FILE as one media record, EXTH text
// items, the title and the database name (both given in UTF-8, written in
// the book's code page, 65001 by default), record 0 and the merge; -v8
// writes a version-8 build. Each -media item is written as the media
// collection hands it over: KIND 34 image, 35 audio, 36 video, 200 font,
// 231 text resource (MIME then holds the resource text), others as they
// are; KIND 33, 35 or 36 with an empty PATH gives that built-in
// placeholder. -limit is the image size limit in KB (0, none, by default);
// -fixed marks a fixed-layout book. The book type is 2, the language 9
// and the unique id 0x0B00C0DE.
//
// Prints the converter's message lines (English, routine information
// included), then "result 0" when the book was written or "result 1" when
// it was not (no file is left then). Exit code 0 or 1; 2 for bad usage.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/CombStorage.h"
#include "Unicode/String.h"
#include "WriterSubcommands.h"
#include "converter/generator/GeneratorMessages.h"
#include "converter/generator/TavoAssembler.h"
#include "converter/startup/TomeforgeErrorHandler.h"

namespace {

constexpr uint32_t kBookType = 2;
constexpr uint16_t kLanguage = 9;
constexpr uint32_t kUniqueId = 0x0B00C0DE;

struct SExthText {
  uint32_t type;
  std::string text;
};

struct SMediaOption {
  int32_t kind;
  std::string mime;
  std::string path;
};

struct SOptions {
  bool version8 = false;
  int32_t compression = TavoAssembler::kCompressionPalmDoc;
  int32_t code_page = String::ENC_UTF8;
  const char* title = nullptr;
  const char* database_name = nullptr;
  std::vector<SExthText> exth;
  const char* breaks = nullptr;
  const char* positions = nullptr;
  std::vector<const char*> records;
  std::vector<SMediaOption> media;
  int32_t image_limit_kb = 0;
  bool fixed_layout = false;
  const char* text = nullptr;
  const char* out = nullptr;
};

int writebook_usage(const char* why) {
  std::fprintf(stderr,
               "bookdump writebook: %s\n"
               "usage: bookdump writebook [-v8] [-c 1|2|17480] [-cp 65001|1252] [-title T] "
               "[-dbname N] [-exth TYPE:TEXT]... [-breaks FILE] [-positions FILE] "
               "[-record FILE]... [-media KIND:MIME:PATH]... [-limit KB] [-fixed] TEXT OUT\n",
               why);
  return 2;
}

bool read_file(const char* path, std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path, "rb");
  if (!f) {
    std::fprintf(stderr, "bookdump writebook: %s: %s\n", path, std::strerror(errno));
    return false;
  }
  bytes.clear();
  uint8_t chunk[65536];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) std::fprintf(stderr, "bookdump writebook: %s: read error\n", path);
  return ok;
}

bool parse_number(const char* text, int64_t low, int64_t high, int64_t& value) {
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text, &end, 10);
  if (errno || end == text || *end || v < low || v > high) return false;
  value = v;
  return true;
}

int parse_options(int argc, char** argv, SOptions& o) {
  int i = 0;
  auto value = [&](const char* name) -> const char* {
    if (i + 1 >= argc) return nullptr;
    (void)name;
    return argv[++i];
  };
  for (; i < argc && argv[i][0] == '-' && argv[i][1] != 0; ++i) {
    const char* a = argv[i];
    int64_t n = 0;
    if (std::strcmp(a, "-v8") == 0) {
      o.version8 = true;
    } else if (std::strcmp(a, "-c") == 0) {
      const char* v = value(a);
      if (!v || !parse_number(v, 0, 0xFFFF, n) || (n != 1 && n != 2 && n != 17480))
        return writebook_usage("-c takes 1, 2 or 17480");
      o.compression = static_cast<int32_t>(n);
    } else if (std::strcmp(a, "-cp") == 0) {
      const char* v = value(a);
      if (!v || !parse_number(v, 0, 65535, n) || (n != 65001 && n != 1252))
        return writebook_usage("-cp takes 65001 or 1252");
      o.code_page = static_cast<int32_t>(n);
    } else if (std::strcmp(a, "-title") == 0) {
      if (!(o.title = value(a))) return writebook_usage("-title needs a text");
    } else if (std::strcmp(a, "-dbname") == 0) {
      if (!(o.database_name = value(a))) return writebook_usage("-dbname needs a text");
    } else if (std::strcmp(a, "-exth") == 0) {
      const char* v = value(a);
      const char* colon = v ? std::strchr(v, ':') : nullptr;
      if (!colon) return writebook_usage("-exth takes TYPE:TEXT");
      const std::string type(v, colon);
      if (!parse_number(type.c_str(), 0, 0xFFFFFFFF, n))
        return writebook_usage("-exth TYPE is a number");
      o.exth.push_back({static_cast<uint32_t>(n), std::string(colon + 1)});
    } else if (std::strcmp(a, "-breaks") == 0) {
      if (!(o.breaks = value(a))) return writebook_usage("-breaks needs a file");
    } else if (std::strcmp(a, "-positions") == 0) {
      if (!(o.positions = value(a))) return writebook_usage("-positions needs a file");
    } else if (std::strcmp(a, "-record") == 0) {
      const char* v = value(a);
      if (!v) return writebook_usage("-record needs a file");
      o.records.push_back(v);
    } else if (std::strcmp(a, "-media") == 0) {
      const char* v = value(a);
      const char* first = v ? std::strchr(v, ':') : nullptr;
      const char* second = first ? std::strchr(first + 1, ':') : nullptr;
      if (!second) return writebook_usage("-media takes KIND:MIME:PATH");
      const std::string kind(v, first);
      if (!parse_number(kind.c_str(), 0, 0x7FFFFFFF, n))
        return writebook_usage("-media KIND is a number");
      o.media.push_back({static_cast<int32_t>(n), std::string(first + 1, second), second + 1});
    } else if (std::strcmp(a, "-limit") == 0) {
      const char* v = value(a);
      if (!v || !parse_number(v, 0, 0x1FFFFF, n)) return writebook_usage("-limit takes KB");
      o.image_limit_kb = static_cast<int32_t>(n);
    } else if (std::strcmp(a, "-fixed") == 0) {
      o.fixed_layout = true;
    } else {
      return writebook_usage("unknown option");
    }
  }
  if (argc - i != 2) return writebook_usage("TEXT and OUT are needed");
  o.text = argv[i];
  o.out = argv[i + 1];
  return 0;
}

// A UTF-8 command-line text in the book's code page.
String book_text(const char* text, int32_t code_page) {
  String s(text, String::ENC_UTF8);
  s.select_all();
  if (code_page != String::ENC_UTF8) s.convert(code_page);
  s.select_all();
  return s;
}

// Lines of decimal numbers, count per line; false on a malformed line.
bool read_table(const char* path, uint32_t count, std::vector<int64_t>& values) {
  std::vector<uint8_t> bytes;
  if (!read_file(path, bytes)) return false;
  std::string text(bytes.begin(), bytes.end());
  size_t at = 0;
  uint32_t line = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string row = text.substr(at, end - at);
    at = end + 1;
    ++line;
    if (row.find_first_not_of(" \t\r") == std::string::npos) continue;
    const char* p = row.c_str();
    for (uint32_t k = 0; k < count; ++k) {
      char* next = nullptr;
      errno = 0;
      const long long v = std::strtoll(p, &next, 10);
      if (next == p || errno) {
        std::fprintf(stderr, "bookdump writebook: %s: line %u: %u numbers expected\n", path, line,
                     count);
        return false;
      }
      values.push_back(v);
      p = next;
    }
  }
  return true;
}

bool load_breaks(const char* path, CombStorage<uint32_t>& positions, CombStorage<bool>& flags) {
  std::vector<int64_t> v;
  if (!read_table(path, 2, v)) return false;
  for (size_t i = 0; i + 1 < v.size(); i += 2) {
    positions.push(static_cast<uint32_t>(v[i]));
    flags.push(v[i + 1] != 0);
  }
  return true;
}

bool load_positions(const char* path, CombStorage<SIndexPosInfo>& positions) {
  std::vector<int64_t> v;
  if (!read_table(path, 4, v)) return false;
  for (size_t i = 0; i + 3 < v.size(); i += 4) {
    SIndexPosInfo info;
    info.start = static_cast<int32_t>(v[i]);
    info.length = static_cast<int32_t>(v[i + 1]);
    info.owner = static_cast<int32_t>(v[i + 2]);
    info.entry = static_cast<int32_t>(v[i + 3]);
    positions.push(info);
  }
  return true;
}

// Runs the assembler; true when the book was written.
bool write_book(const SOptions& o, const std::vector<uint8_t>& text,
                const std::vector<std::vector<uint8_t>>& records, CombStorage<uint32_t>& breaks,
                CombStorage<bool>& break_flags, CombStorage<SIndexPosInfo>& positions) {
  TavoAssembler assembler;
  assembler.set_version8(o.version8);
  assembler.set_fixed_layout(o.fixed_layout);
  if (!assembler.open(String(o.out, String::ENC_UTF8), o.compression)) return false;
  assembler.set_book_format(kBookType, o.code_page, kLanguage);
  if (o.title) assembler.set_title(book_text(o.title, o.code_page));
  if (o.database_name) assembler.set_database_name(book_text(o.database_name, o.code_page));
  assembler.set_unique_id(kUniqueId);
  assembler.set_text_length(static_cast<uint32_t>(text.size()));
  for (const SExthText& item : o.exth)
    assembler.add_exth_text(book_text(item.text.c_str(), o.code_page), item.type);
  bool ok = true;
  for (const std::vector<uint8_t>& record : records)
    ok = assembler.add_raw_media_record(record.data(), static_cast<uint32_t>(record.size())) && ok;
  for (size_t i = 0; i < o.media.size(); ++i) {
    const SMediaOption& m = o.media[i];
    SMediaReference item;
    item.item = static_cast<uint32_t>(i);
    item.desc.kind = static_cast<uint32_t>(m.kind);
    item.desc.record = static_cast<uint32_t>(i);
    item.desc.record_plus_one = static_cast<uint32_t>(i + 1);
    item.path = String(m.path.c_str(), String::ENC_UTF8);
    if (m.kind == kMediaTextResource)
      item.resource_text = String(m.mime.c_str(), String::ENC_UTF8);
    else
      item.mime_type = String(m.mime.c_str(), String::ENC_UTF8);
    if (m.path.empty() && (m.kind == 33 || m.kind == 35 || m.kind == 36)) {
      item.placeholder = true;
      item.placeholder_kind = m.kind;
    }
    assembler.add_media_record(item, o.image_limit_kb);
    std::printf("media %zu kind %u\n", i, item.desc.kind);
    ok = assembler.add_media_entry(item.desc) && ok;
  }
  if (breaks.get_count() && assembler.set_page_breaks(breaks, break_flags)) ok = false;
  if (positions.get_count() && assembler.set_index_positions(positions)) {
    assembler.set_error(kErrTrailingBytes);
    ok = false;
  }
  const uint8_t* bytes = text.empty() ? nullptr : text.data();
  const uint32_t length = static_cast<uint32_t>(text.size());
  assembler.write_text_records(bytes, length);
  ok = assembler.assemble(bytes, length) && ok;
  return assembler.save() && ok;
}

}  // namespace

int writer_writebook(int argc, char** argv) {
  SOptions o;
  if (const int status = parse_options(argc, argv, o)) return status;
  std::vector<uint8_t> text;
  if (!read_file(o.text, text)) return 1;
  if (text.size() > 0xFFFFFFFFu) return writebook_usage("TEXT is too long");
  std::vector<std::vector<uint8_t>> records(o.records.size());
  for (size_t i = 0; i < o.records.size(); ++i)
    if (!read_file(o.records[i], records[i])) return 1;
  CombStorage<uint32_t> breaks;
  CombStorage<bool> break_flags;
  CombStorage<SIndexPosInfo> positions;
  if (o.breaks && !load_breaks(o.breaks, breaks, break_flags)) return 1;
  if (o.positions && !load_positions(o.positions, positions)) return 1;

  auto handler = std::make_unique<TomeforgeErrorHandler>(kLanguageEnglish, stdout);
  handler->set_verbose(true);
  const bool written = write_book(o, text, records, breaks, break_flags, positions);
  handler.reset();
  std::printf("result %d\n", written ? 0 : 1);
  std::fflush(stdout);
  return written ? 0 : 1;
}
