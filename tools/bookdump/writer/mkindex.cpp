// bookdump mkindex [-cp N] [-lang LCID] [-exact] [-spell] [-wild] [-strings]
//                  [-name NAME] LIST OUT
//
// Writes one index, built by the converter's index builder, into a new
// record database OUT. LIST holds one entry a line: the label, then
// tab-separated tags "CODE=V1,V2,..." (CODE a tag code, 257 = tag 1 with
// one value). A value "@TEXT" stores TEXT in the index's string table and
// stands for its reference; "#K" links to the label of line K (lines count
// from 1; use it with the link tags 21 to 36). Labels are given in the
// index code page (-cp, 65001 by default; -lang, 1033 by default); -exact
// compares exactly, -spell and -wild add the sub-index, -strings makes a
// string index (each line is one whole string).
//
// Prints the converter's message lines (English, routine information
// included), then "header RECORD" (-1 when nothing was written) and
// "records N". Exit code 0 when the index was written, 1 otherwise; 2 for
// bad usage.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/PalmDatabase.h"
#include "Unicode/String.h"
#include "WriterSubcommands.h"
#include "converter/generator/MemBuildIndex.h"
#include "converter/startup/TomeforgeErrorHandler.h"

namespace {

struct SMkIndexOptions {
  uint32_t code_page = 65001;
  uint32_t language = 1033;
  bool exact = false;
  bool spell = false;
  bool wild = false;
  bool strings = false;
  const char* name = nullptr;
  const char* listing = nullptr;
  const char* out = nullptr;
};

int mkindex_usage(const char* why) {
  std::fprintf(stderr,
               "bookdump mkindex: %s\n"
               "usage: bookdump mkindex [-cp N] [-lang LCID] [-exact] [-spell] [-wild] "
               "[-strings] [-name NAME] LIST OUT\n",
               why);
  return 2;
}

bool parse_unsigned(const char* text, uint32_t& value) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || v > 0xFFFFFFFFull || text[0] == '-')
    return false;
  value = static_cast<uint32_t>(v);
  return true;
}

int parse_options(int argc, char** argv, SMkIndexOptions& o) {
  int i = 0;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
    const std::string flag = argv[i];
    const bool has_value = i + 1 < argc;
    if (flag == "-cp" && has_value) {
      if (!parse_unsigned(argv[++i], o.code_page)) return mkindex_usage("bad -cp");
    } else if (flag == "-lang" && has_value) {
      if (!parse_unsigned(argv[++i], o.language)) return mkindex_usage("bad -lang");
    } else if (flag == "-name" && has_value) {
      o.name = argv[++i];
    } else if (flag == "-exact") {
      o.exact = true;
    } else if (flag == "-spell") {
      o.spell = true;
    } else if (flag == "-wild") {
      o.wild = true;
    } else if (flag == "-strings") {
      o.strings = true;
    } else {
      return mkindex_usage(("unknown option " + flag).c_str());
    }
  }
  if (argc - i != 2) return mkindex_usage("LIST and OUT expected");
  o.listing = argv[i];
  o.out = argv[i + 1];
  return 0;
}

struct STagEntry {
  uint32_t code = 0;
  std::vector<std::string> values;
};

struct SLine {
  std::string label;
  std::vector<STagEntry> tags;
};

// Lines of LIST; false (reason on standard error) when it cannot be read
// or a tag is malformed.
bool read_listing(const char* path, std::vector<SLine>& lines) {
  FILE* f = std::fopen(path, "rb");
  if (!f) {
    std::fprintf(stderr, "bookdump mkindex: %s: %s\n", path, std::strerror(errno));
    return false;
  }
  std::string text;
  char chunk[65536];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
  std::fclose(f);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    SLine parsed;
    size_t tab = line.find('\t');
    parsed.label = line.substr(0, tab);
    while (tab != std::string::npos) {
      const size_t next = line.find('\t', tab + 1);
      const std::string field =
          line.substr(tab + 1, next == std::string::npos ? std::string::npos : next - tab - 1);
      tab = next;
      const size_t eq = field.find('=');
      STagEntry tag;
      if (eq == std::string::npos || !parse_unsigned(field.substr(0, eq).c_str(), tag.code)) {
        std::fprintf(stderr, "bookdump mkindex: %s: line %zu: bad tag \"%s\"\n", path,
                     lines.size() + 1, field.c_str());
        return false;
      }
      size_t v = eq + 1;
      while (v <= field.size()) {
        size_t comma = field.find(',', v);
        if (comma == std::string::npos) comma = field.size();
        tag.values.push_back(field.substr(v, comma - v));
        v = comma + 1;
      }
      parsed.tags.push_back(tag);
    }
    lines.push_back(parsed);
  }
  return true;
}

// Builds and writes the index; the header record number or -1.
int32_t build(const SMkIndexOptions& o, const std::vector<SLine>& lines, PalmDatabase* db,
              bool& usage_error) {
  std::unique_ptr<MemBuildIndex> index =
      o.strings ? std::make_unique<MemBuildStringIdx>(o.code_page, o.language)
                : std::make_unique<MemBuildIndex>(o.code_page, o.language);
  if (o.name)
    index->set_name(reinterpret_cast<const uint8_t*>(o.name),
                    static_cast<uint32_t>(std::strlen(o.name)));
  if (o.exact && index->use_exact_compare()) return -1;
  if ((o.spell || o.wild) && index->set_spell_and_wild(o.wild, o.spell, 0, 0)) return -1;
  std::vector<int32_t> nodes(lines.size(), -1);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& label = lines[i].label;
    index->add_label_converted(reinterpret_cast<const uint8_t*>(label.data()),
                               static_cast<uint32_t>(label.size()), nodes[i], false);
    if (nodes[i] < 0) return -1;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    for (const STagEntry& tag : lines[i].tags) {
      std::vector<uint32_t> values;
      for (const std::string& v : tag.values) {
        uint32_t value = 0;
        if (!v.empty() && v[0] == '@') {
          String text(v.c_str() + 1, String::ENC_UTF8);
          const int32_t reference = index->add_cncx_text(text);
          if (reference < 0) return -1;
          value = static_cast<uint32_t>(reference);
        } else if (!v.empty() && v[0] == '#') {
          uint32_t line = 0;
          if (!parse_unsigned(v.c_str() + 1, line) || line == 0 || line > lines.size()) {
            usage_error = true;
            return -1;
          }
          value = static_cast<uint32_t>(nodes[line - 1]);
        } else if (!parse_unsigned(v.c_str(), value)) {
          usage_error = true;
          return -1;
        }
        values.push_back(value);
      }
      // The values are given in groups of the code's size.
      const uint32_t per_group = tag.code >> 8;
      for (size_t g = 0; per_group != 0 && g + per_group <= values.size(); g += per_group)
        if (index->set_tag_value(nodes[i], values.data() + g, tag.code)) return -1;
      if (per_group == 0 && index->set_tag_value(nodes[i], values.data(), tag.code)) return -1;
    }
  }
  return index->write_index(db);
}

}  // namespace

int writer_mkindex(int argc, char** argv) {
  SMkIndexOptions o;
  if (const int status = parse_options(argc, argv, o)) return status;
  std::vector<SLine> lines;
  if (!read_listing(o.listing, lines)) return 1;
  std::unique_ptr<PalmDatabase> db =
      PalmDatabase::access_database(o.out, OPEN_WRITE | OPEN_CREATE | OPEN_CREATE_TOO,
                                    f_four_char_code("TAVO"), f_four_char_code("INDX"), nullptr);
  if (!db) {
    std::fprintf(stderr, "bookdump mkindex: %s: cannot create the database\n", o.out);
    return 1;
  }
  db->SetDatabaseName("index");
  auto handler = std::make_unique<TomeforgeErrorHandler>(kLanguageEnglish, stdout);
  handler->set_verbose(true);
  bool usage_error = false;
  const int32_t header = build(o, lines, db.get(), usage_error);
  handler.reset();
  if (usage_error) {
    db->dont_save();
    return mkindex_usage("a value is not a number, a string (@) or a line (#K)");
  }
  const uint32_t records = db->RecordsCount();
  const bool saved = db->save();
  std::printf("header %d\nrecords %u\n", header, records);
  std::fflush(stdout);
  return header >= 0 && saved ? 0 : 1;
}
