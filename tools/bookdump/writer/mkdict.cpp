// bookdump mkdict [-cp N] LIST OUT
//
// Builds an index collection from LIST and writes it with the converter's
// index writer into a new record database OUT. LIST lines (words separated
// by single spaces; the last field takes the rest of the line):
//   index NAME            the current named index (made on first use)
//   key NAME              declares key index NAME for the current index
//   entry LABEL           a new entry of the current index; its id is LABEL
//   prop NAME KIND TEXT   property NAME of kind KIND for the current entry,
//                         TEXT stored in the index's string table
//   keyref KEY WORD       entry WORD of key index KEY points back to the
//                         current entry, which points to it
//   infl FORM NAME        an inflected form of the current entry's group
//   old FORM              an old inflection rule of the current entry
//   extends ID NAME       ext-subentry NAME of the entry whose id is ID
//   default INDEX KEY     the default lookup index and key names
// Labels and names are given in the collection's code page (-cp, 65001 by
// default).
//
// Prints "field OFFSET RECORD" for each record-0 field the writer gives a
// record (offsets 40 to 260), then the converter's message lines (English,
// routine information included). Exit code 0 when the indexes were
// written, 1 otherwise; 2 for bad usage.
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
#include "converter/generator/ExtSubentrySolver.h"
#include "converter/generator/IndexCollection.h"
#include "converter/generator/InflectionsBuilder.h"
#include "converter/generator/MemBuildIndex.h"
#include "converter/startup/TomeforgeErrorHandler.h"

namespace {

int mkdict_usage(const char* why) {
  std::fprintf(stderr, "bookdump mkdict: %s\nusage: bookdump mkdict [-cp N] LIST OUT\n", why);
  return 2;
}

const uint8_t* bytes(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}
uint32_t size(const std::string& s) {
  return static_cast<uint32_t>(s.size());
}

// The first word of text (up to a space) and the rest after it.
std::string take(std::string& text) {
  const size_t space = text.find(' ');
  std::string word = text.substr(0, space);
  text = space == std::string::npos ? std::string() : text.substr(space + 1);
  return word;
}

class DictionaryBuild {
 public:
  explicit DictionaryBuild(uint32_t code_page) : collection_(code_page, 9) {}

  // One LIST line; false (reason in why) when it is malformed.
  bool line(std::string text, std::string& why) {
    const std::string command = take(text);
    if (command.empty()) return true;
    if (command == "index") {
      flush_group();
      index_ = collection_.get_index(bytes(text), size(text));
      entry_ = -1;
      return index_ >= 0 || (why = "index cannot be made", false);
    }
    if (command == "default") {
      default_index_ = take(text);
      default_key_ = text;
      return true;
    }
    if (index_ < 0) return why = "no index yet", false;
    MemBuildIndex& index = *collection_.get_named_index(index_);
    if (command == "key") {
      uint32_t tag = 0;
      return collection_.get_key_index(bytes(text), size(text), index_, tag) >= 0 ||
             (why = "key index cannot be made", false);
    }
    if (command == "entry") {
      flush_group();
      index.add_label_converted(bytes(text), size(text), entry_, false);
      if (entry_ < 0) return why = "entry cannot be added", false;
      label_ = text;
      const int32_t code = collection_.get_ext_subentry_solver().define_entry(
          bytes(text), size(text), index_, entry_);
      if (code) collection_.set_error(code);
      return true;
    }
    if (entry_ < 0) return why = "no entry yet", false;
    if (command == "prop") {
      const std::string name = take(text);
      const int32_t kind = std::atoi(take(text).c_str());
      uint32_t tag = 0;
      int32_t property = -1;
      const int32_t code =
          collection_.get_column_tag(bytes(name), size(name), index_, kind, tag, property);
      if (code) {
        collection_.set_error(code);
        return true;
      }
      const int32_t reference = index.add_cncx_text(String(text.c_str(), String::ENC_UTF8));
      const uint32_t values[2] = {static_cast<uint32_t>(reference), 0};
      if (reference >= 0 && index.set_tag_value(entry_, values, tag))
        return why = "value cannot be stored", false;
      return true;
    }
    if (command == "keyref") {
      const std::string key = take(text);
      uint32_t back = 0;
      const int32_t k = collection_.get_key_index(bytes(key), size(key), index_, back);
      if (k < 0) return why = "key index cannot be made", false;
      MemBuildIndex& key_index = *collection_.get_key_index_builder(k);
      int32_t word = -1;
      key_index.add_label_converted(bytes(text), size(text), word, false);
      if (word < 0) return why = "key entry cannot be added", false;
      const uint32_t entry = static_cast<uint32_t>(entry_);
      if (key_index.set_tag_value(word, &entry, back))
        return why = "key reference cannot be stored", false;
      const uint32_t foreign = collection_.get_foreign_key_tag(index_, k);
      const uint32_t target = static_cast<uint32_t>(word);
      if (foreign != 0xFFFFFFFFu && index.set_tag_value(entry_, &target, foreign))
        return why = "key reference cannot be stored", false;
      return true;
    }
    InflectionsBuilder& inflections = collection_.get_inflections();
    if (command == "infl") {
      const std::string form = take(text);
      const int32_t rule =
          inflections.add_rule(bytes(label_), size(label_), bytes(form), size(form));
      const int32_t name = inflections.add_cncx_text(bytes(text), size(text));
      if (rule >= 0 && name >= 0) {
        rules_.push_back(static_cast<uint32_t>(rule));
        names_.push_back(static_cast<uint32_t>(name));
      }
      return true;
    }
    if (command == "old") {
      bool stored = false;
      // A form the old rules cannot take is left out, as the build leaves it.
      (void)inflections.add_inflection(bytes(label_), size(label_), bytes(text), size(text), stored,
                                       -1);
      return true;
    }
    if (command == "extends") {
      const std::string id = take(text);
      const int32_t name = collection_.add_ext_subentry_name(bytes(text), size(text));
      int32_t node = -1;
      ++position_;
      if (name < 0 || collection_.get_ext_subentry_solver().add_subentry(
                          bytes(id), size(id), false, name, position_ * 10, node))
        return why = "ext-subentry cannot be added", false;
      return true;
    }
    return why = "unknown line \"" + command + "\"", false;
  }

  bool write(PalmDatabase* db, SIndexRecords& records) {
    flush_group();
    return collection_.write_indexes(db, String(default_index_.c_str(), String::ENC_UTF8),
                                     String(default_key_.c_str(), String::ENC_UTF8), records);
  }

 private:
  void flush_group() {
    if (!rules_.empty() && index_ >= 0 && entry_ >= 0)
      (void)collection_.get_inflections().add_group(rules_.data(), size_of(rules_), names_.data(),
                                                    size_of(names_), index_, entry_);
    rules_.clear();
    names_.clear();
  }
  static uint32_t size_of(const std::vector<uint32_t>& v) {
    return static_cast<uint32_t>(v.size());
  }

  IndexCollection collection_;
  int32_t index_ = -1;
  int32_t entry_ = -1;
  int32_t position_ = 0;
  std::string label_;
  std::string default_index_, default_key_;
  std::vector<uint32_t> rules_, names_;
};

}  // namespace

int writer_mkdict(int argc, char** argv) {
  uint32_t code_page = 65001;
  int i = 0;
  if (i + 1 < argc && std::strcmp(argv[i], "-cp") == 0) {
    code_page = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
    if (code_page == 0) return mkdict_usage("bad -cp");
    i += 2;
  }
  if (argc - i != 2) return mkdict_usage("LIST and OUT expected");
  FILE* listing = std::fopen(argv[i], "rb");
  if (!listing) {
    std::fprintf(stderr, "bookdump mkdict: %s: %s\n", argv[i], std::strerror(errno));
    return 1;
  }
  std::vector<std::string> lines;
  std::string current;
  for (int c = std::fgetc(listing); c != EOF; c = std::fgetc(listing)) {
    if (c == '\n') {
      if (!current.empty() && current.back() == '\r') current.pop_back();
      lines.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(c);
    }
  }
  if (!current.empty()) lines.push_back(current);
  std::fclose(listing);
  std::unique_ptr<PalmDatabase> db =
      PalmDatabase::access_database(argv[i + 1], OPEN_WRITE | OPEN_CREATE | OPEN_CREATE_TOO,
                                    f_four_char_code("TAVO"), f_four_char_code("INDX"), nullptr);
  if (!db) {
    std::fprintf(stderr, "bookdump mkdict: %s: cannot create the database\n", argv[i + 1]);
    return 1;
  }
  db->SetDatabaseName("dictionary");
  FILE* messages = std::tmpfile();
  if (!messages) return 1;
  auto handler = std::make_unique<TomeforgeErrorHandler>(kLanguageEnglish, messages);
  handler->set_verbose(true);
  SIndexRecords records;
  bool failed = false;
  {
    DictionaryBuild build(code_page);
    for (size_t n = 0; n < lines.size(); ++n) {
      std::string why;
      if (!build.line(lines[n], why)) {
        handler.reset();
        std::fclose(messages);
        db->dont_save();
        std::fprintf(stderr, "bookdump mkdict: %s: line %zu: %s\n", argv[i], n + 1, why.c_str());
        return 2;
      }
    }
    failed = build.write(db.get(), records);
  }
  handler.reset();
  const bool saved = db->save();
  const std::pair<int, int32_t> fields[] = {
      {40, records.default_index}, {44, records.inflections},      {48, records.naming},
      {52, records.first_key},     {56, records.parts[0]},         {60, records.parts[1]},
      {64, records.parts[2]},      {68, records.external_anchors}, {72, records.forms},
      {76, records.default_key},   {164, records.reserved},        {232, records.anchors},
      {244, records.builtin[0]},   {248, records.builtin[1]},      {252, records.builtin[2]},
      {256, records.builtin[3]},   {260, records.builtin[4]}};
  for (const auto& [offset, record] : fields)
    if (record != -1) std::printf("field %d %d\n", offset, record);
  std::fflush(stdout);
  std::rewind(messages);
  char chunk[4096];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, messages)) > 0) std::fwrite(chunk, 1, n, stdout);
  std::fclose(messages);
  std::fflush(stdout);
  return failed || !saved ? 1 : 0;
}
