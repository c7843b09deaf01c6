// bookdump v7build [-body] [-scripts] [-special] [-cover PAGE IMAGE] [-index DB] OUT FILE...:
// the version-7 text stream builder over FILE... (each read with its
// detected code page, not cleaned): one HtmlParser and one generator for
// all of them (the book's folder is FILE's first folder), the stream
// written to OUT, then the links patched into OUT. The three flags are
// parse_to_stream's write_body_start, keep_scripts and keep_special;
// -cover names the cover page the build dropped for the cover image (links
// to PAGE then name IMAGE's media record); -index gives the build indexes
// (forms, dictionaries, external anchors) and writes them with the
// converter's index writer into the new record database DB, for
// "bookdump index" (the record of each index is printed as an "index
// FIELD RECORD" line, FIELD its record-0 offset: 72 is the forms index).
// Tab-separated lines ("\t", "\n" and "\\" escaped):
//   file N PATH START END RESULT ERROR  per file (N from 0; START and END:
//                                OUT's offsets around the file; RESULT 1
//                                when parse_to_stream succeeded; ERROR the
//                                parser's error code)
//   anchor OFFSET FILE#NAME ext|-  per anchor (ext: also an external one)
//   binding OFFSET LINE NAME     per position binding (NAME: its text)
//   pagebreak OFFSET FLAG        per page break handed to the generator
//   link POS FILE#NAME           per internal link (POS: its first digit)
//   media POS KIND PATH ITEM     per media placeholder (KIND 34 image, 35
//                                audio, 36 video; ITEM the collection's
//                                item, -1 when none)
//   onclick OFFSET TEXT          per onclick rewritten for a media link
//   frameset begin|end OFFSET CROSSABLE ADDITIVE   per frameset or section
//                                start and end (0 or 1; the end repeats
//                                its start's)
//   frame OFFSET NAME FLAGS SOURCE  per slave frame (FLAGS the flag word,
//                                decimal; SOURCE its file, empty for inline
//                                content)
// The events come in stream order (at one offset: anchors, bindings, page
// breaks, links, media, onclick handlers, framesets, frames). Exit 0 when every file was written, 1
// otherwise, 2 on bad usage.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ConvSubcommands.h"
#include "Foundation/OpenFlags.h"
#include "Foundation/PalmDatabase.h"
#include "Foundation/ParsedString.h"
#include "SystemUnix/RawFile.h"
#include "Unicode/FilenameString.h"
#include "Unicode/Utf8Text.h"
#include "converter/generator/IndexCollection.h"
#include "converter/generator/TavoGen.h"
#include "converter/importers/PositionMap.h"
#include "converter/pipeline/LinkResolver.h"
#include "converter/pipeline/MediaCollection.h"
#include "converter/startup/Platform.h"
#include "converter/v7builder/HtmlParser.h"
#include "converter/v7builder/SlaveFrameTag.h"

namespace {

int v7build_usage() {
  std::fprintf(stderr,
               "usage: bookdump v7build [-body] [-scripts] [-special] [-cover PAGE IMAGE] "
               "[-index DB] OUT FILE...\n");
  return 2;
}

struct Event {
  uint32_t offset;
  int order;  // 0 anchor, 1 binding, 2 page break, 3 link, 4 media, 5 onclick, 6 frameset,
              // 7 frame
  size_t sequence;
  std::string line;
};

struct FileStart {
  std::string path;
  uint32_t start;
};

// The media placeholders and rewritten onclick handlers, as event lines.
class MediaEvents : public HtmlParser::MediaObserver {
 public:
  explicit MediaEvents(std::vector<Event>& events) : events_(events) {}
  void on_media(uint32_t position, int32_t kind, const String& path, int32_t item) override {
    events_.push_back({position, 4, events_.size(),
                       "media\t" + std::to_string(position) + "\t" + std::to_string(kind) + "\t" +
                           f_tool_field(f_utf8_text(path)) + "\t" + std::to_string(item)});
  }
  void on_onclick(uint32_t offset, const String& text) override {
    events_.push_back(
        {offset, 5, events_.size(),
         "onclick\t" + std::to_string(offset) + "\t" + f_tool_field(f_utf8_text(text))});
  }

 private:
  std::vector<Event>& events_;
};

// Frameset starts and ends and slave frames, as event lines.
class FrameEvents : public HtmlParser::FrameObserver {
 public:
  explicit FrameEvents(std::vector<Event>& events) : events_(events) {}
  void on_frameset(bool begin, uint32_t offset, bool crossable, bool additive) override {
    if (begin) open_.push_back({crossable, additive});
    std::pair<bool, bool> flags =
        open_.empty() ? std::make_pair(crossable, additive) : open_.back();
    if (!begin && !open_.empty()) open_.pop_back();
    events_.push_back({offset, 6, events_.size(),
                       std::string("frameset\t") + (begin ? "begin" : "end") + "\t" +
                           std::to_string(offset) + "\t" + (flags.first ? "1" : "0") + "\t" +
                           (flags.second ? "1" : "0")});
  }
  void on_frame(const SlaveFrameTag& frame) override {
    events_.push_back({frame.position.offset, 7, events_.size(),
                       "frame\t" + std::to_string(frame.position.offset) + "\t" +
                           f_tool_field(f_utf8_text(frame.name)) + "\t" +
                           std::to_string(frame.get_flags()) + "\t" +
                           f_tool_field(f_utf8_text(frame.source))});
  }

 private:
  std::vector<Event>& events_;
  std::vector<std::pair<bool, bool>> open_;
};

// The build's indexes written into a new record database; the record-0
// fields they fill, as lines. False when they could not be written.
bool write_indexes(IndexCollection& indexes, const char* path) {
  std::unique_ptr<PalmDatabase> db =
      PalmDatabase::access_database(path, OPEN_WRITE | OPEN_CREATE | OPEN_CREATE_TOO,
                                    f_four_char_code("TAVO"), f_four_char_code("INDX"), nullptr);
  if (!db) {
    std::fprintf(stderr, "bookdump v7build: %s: cannot create the database\n", path);
    return false;
  }
  db->SetDatabaseName("v7build");
  SIndexRecords records;
  const bool failed = indexes.write_indexes(db.get(), String(), String(), records);
  if (failed) {
    db->dont_save();
    return false;
  }
  if (!db->save()) return false;
  const std::pair<int, int32_t> fields[] = {
      {40, records.default_index}, {44, records.inflections},      {48, records.naming},
      {52, records.first_key},     {68, records.external_anchors}, {72, records.forms},
      {76, records.default_key},   {164, records.reserved},        {232, records.anchors}};
  for (const auto& [offset, record] : fields)
    if (record != -1) std::printf("index\t%d\t%d\n", offset, record);
  return true;
}

}  // namespace

int bookdump_v7build(int argc, char** argv) {
  bool body = false, scripts = false, special = false;
  const char* cover_page = nullptr;
  const char* cover_image = nullptr;
  const char* index_path = nullptr;
  int i = 0;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (std::strcmp(argv[i], "-cover") == 0 && i + 2 < argc) {
      cover_page = argv[++i];
      cover_image = argv[++i];
    } else if (std::strcmp(argv[i], "-index") == 0 && i + 1 < argc) {
      index_path = argv[++i];
    } else if (std::strcmp(argv[i], "-body") == 0)
      body = true;
    else if (std::strcmp(argv[i], "-scripts") == 0)
      scripts = true;
    else if (std::strcmp(argv[i], "-special") == 0)
      special = true;
    else
      return v7build_usage();
  }
  if (argc - i < 2) return v7build_usage();
  const char* out_path = argv[i++];

  RawFile stream;
  if (!stream.Open(out_path, OPEN_NEW_FILE, 0)) {
    std::fprintf(stderr, "bookdump v7build: cannot create %s\n", out_path);
    return 1;
  }
  PositionMap& map = PositionMap::instance();
  map.restart(true);
  LinkResolver links;
  TavoGen generator(0, &links, nullptr);
  MediaCollection media(nullptr, true, nullptr, true, false, false);
  FilenameString folder(String(argv[i], String::ENC_UTF8));
  folder.select_all();
  folder.select_path(false);
  folder.crop();
  media.book_folder = folder;
  // The book's folder bounds the slave frames' files; the build's streams
  // hold their flows.
  String book(argv[i], String::ENC_UTF8);
  (void)f_resolve_real_path(book);  // unresolved: the path as given
  generator.source_path = book;
  generator.source_path.select_all();
  if (!generator.reset() ||
      (index_path != nullptr && !generator.reset_indexes(65001, 9, String(), String()))) {
    std::fprintf(stderr, "bookdump v7build: cannot start the build\n");
    return 1;
  }
  if (cover_page != nullptr) {
    media.removed_cover_page = String(cover_page, String::ENC_UTF8);
    media.cover_path = String(cover_image, String::ENC_UTF8);
  }
  HtmlParser parser(&generator, &media, &links);

  bool all = true;
  std::vector<Event> events;
  MediaEvents media_events(events);
  FrameEvents frame_events(events);
  parser.frame_observer = &frame_events;
  std::vector<FileStart> file_starts;
  parser.media_observer = &media_events;
  for (int n = 0; i < argc; ++i, ++n) {
    const String path(argv[i], String::ENC_UTF8);
    parser.reset();
    String loaded;
    int32_t code_page = -1;
    const uint32_t start = static_cast<uint32_t>(std::max(0, stream.Seek(0, RAWFILE_SEEK_CUR)));
    bool ok = parser.load_source(path, loaded, &code_page, -1, false, false, false);
    if (ok) {
      // The loaded text is handed over, not copied (a fresh copy's
      // cursor and state).
      ParsedString text;
      if (loaded.get_selection_start() == 0 && loaded.get_selection_end() == loaded.nb_bytes()) {
        text.move_from(loaded);
        text.reset();
      } else {
        text = ParsedString(loaded);
      }
      text.select_all();
      ok = parser.parse_to_stream(stream, text, code_page, body, scripts, special);
    }
    const uint32_t end = static_cast<uint32_t>(std::max(0, stream.Seek(0, RAWFILE_SEEK_CUR)));
    all = all && ok;
    file_starts.push_back({argv[i], start});
    std::printf("file\t%d\t%s\t%u\t%u\t%d\t%d\n", n, f_tool_field(argv[i]).c_str(), start, end,
                ok ? 1 : 0, parser.get_error());
  }

  std::vector<std::string> external;
  CombStorage<uint32_t>& breaks = generator.get_page_break_positions();
  CombStorage<bool>& break_flags = generator.get_page_break_flags();
  for (uint32_t b = 0; b < breaks.get_count(); ++b) {
    const int flag = b < break_flags.get_count() && break_flags[b] ? 1 : 0;
    events.push_back({breaks[b], 2, events.size(),
                      "pagebreak\t" + std::to_string(breaks[b]) + "\t" + std::to_string(flag)});
  }
  // External names are known only to a build with indexes (this one has
  // none): every anchor then prints "-".
  CombStorage<Tag>& anchors = links.get_anchors();
  for (uint32_t a = 0; a < anchors.get_count(); ++a) {
    const std::string name = f_utf8_text(anchors[a].name);
    const bool is_external = std::find(external.begin(), external.end(), name) != external.end();
    events.push_back({anchors[a].position.offset, 0, events.size(),
                      "anchor\t" + std::to_string(anchors[a].position.offset) + "\t" +
                          f_tool_field(f_utf8_text(anchors[a].file) + "#" + name) + "\t" +
                          (is_external ? "ext" : "-")});
  }
  CombStorage<HyperlinkTag>& hyperlinks = links.get_hyperlinks();
  for (uint32_t h = 0; h < hyperlinks.get_count(); ++h)
    events.push_back({hyperlinks[h].position.offset, 3, events.size(),
                      "link\t" + std::to_string(hyperlinks[h].position.offset) + "\t" +
                          f_tool_field(f_utf8_text(hyperlinks[h].file) + "#" +
                                       f_utf8_text(hyperlinks[h].name))});
  const auto& bindings = map.get_version7_bindings();
  for (uint32_t b = 0; b < bindings.get_count(); ++b)
    events.push_back({bindings[b].position.offset, 1, events.size(),
                      "binding\t" + std::to_string(bindings[b].position.offset) + "\t" +
                          std::to_string(bindings[b].line) + "\t" +
                          f_tool_field(bindings[b].text)});
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    if (a.offset != b.offset) return a.offset < b.offset;
    return a.order < b.order;
  });
  for (const Event& event : events) std::printf("%s\n", event.line.c_str());

  // The file anchors the generator keeps for links without "#": each at
  // the start of its file's stretch.
  for (const FileStart& file : file_starts) {
    Tag anchor;
    anchor.file = String(file.path.c_str(), String::ENC_UTF8);
    anchor.file.select_all();
    anchor.position.offset = file.start;
    links.add_anchor(anchor);
  }
  // Resolves the links itself, once, as the build's generator has it.
  links.write_filepos_links(stream, 0);
  const int32_t length = stream.Seek(0, RAWFILE_SEEK_END);
  media.write_recindexes(stream, static_cast<uint32_t>(std::max(0, length)), 0);
  stream.Close();
  if (index_path != nullptr && generator.get_index_collection() != nullptr &&
      !write_indexes(*generator.get_index_collection(), index_path))
    all = false;
  return all ? 0 : 1;
}
