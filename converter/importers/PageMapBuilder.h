// Page maps: the pages of a printed edition, read from page lists (the
// NCX's pageList, a page-map XML file), tied to the text positions of the
// anchors they link to, folded into label ranges and written as the body
// of the container's PAGE record; and the reader of such a body.
//
// PAGE record body (integers big-endian; PageMapBuilder::write_record
// writes it, PageMapReader decodes what it writes):
//
//   offset     size    field
//   0          2       version, always 1
//   2          2       N, number of edition page maps
//   4          4 x N   offset of each edition page map from byte 0
//   4 + 4N     4       L, byte length of the metadata text
//   8 + 4N     L       metadata text, UTF-8 JSON
//   offset[k]          edition page map k, one after another
//
// Edition page map:
//
//   offset     size        field
//   0          2           marker, always 1
//   2          2           T, byte length of the text
//   4          2           P, number of pages
//   6          2           W, bits of one page position: 16 or 32
//   8          T           text, UTF-8 JSON ("description", "pageMap")
//   8 + T      P x W/8     offset of each page's position, in page order
//
// A map whose text reaches 65536 bytes or that has over 65535 pages cannot
// be written in these 16-bit fields: it is left out (warning 24002).
//
// Thread safety: one builder per package build, used by one thread at a
// time (the builds take the generator's global lock around it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "Unicode/FilenameString.h"
#include "Unicode/String.h"
#include "converter/importers/Position.h"
#include "converter/pipeline/Tag.h"

class RawFile;
class XmlParser;

struct PageMapMetaData {
  String key;
  String value;
};

struct PageInputItem {
  String label;
  String href;  // absolute, UTF-8
};

struct PageSymbolPosition {
  String label;
  String href;
  Position position;
};

// One range of labels of an edition map.
struct PageMap {
  uint32_t first = 0;               // number of the range's first page, from 1
  uint32_t kind = 0;                // 0 Arabic, 1 Roman, 2 custom
  uint32_t start = 0;               // kinds 0 and 1
  std::vector<std::string> labels;  // kind 2, UTF-8
};

struct EditionPageMap {
  uint16_t marker = 1;
  uint16_t text_length = 0;
  uint16_t width = 16;
  String text;  // UTF-8 JSON
  std::vector<Position> pages;
  // Writes the map; false when a write falls short.
  bool write(RawFile& file) const;
};

// Stateless Roman numeral helpers.
class RomanNumerals {
 public:
  // I 1, V 5, X 10, L 50, C 100, D 500, M 1000 (either case); 0 otherwise.
  static uint32_t digit_value(uint32_t c);
  // True for 1, 10 and 100.
  static bool is_repeatable(uint32_t value);
  // Letters only; a run of four equal letters, or a repeat of V, L or D,
  // is invalid. The order of the letters is not checked.
  static bool is_valid(const String& text);
  // Sum from the right, subtracting a value smaller than its right
  // neighbour's; other characters count 0.
  static uint32_t to_integer(const String& text);
};

// Reads one page-list file.
class PageMapParser : public Error {
 public:
  static constexpr int32_t kWarnCannotLoad = 24001;
  static constexpr int32_t kWarnNoLabel = 24003;

  ~PageMapParser() override = default;
  // The list element; kNoNode when absent.
  virtual uint32_t find_page_list(XmlParser& parser) = 0;
  // The name of the page elements.
  virtual String page_element_name() = 0;
  // Label and href of one page element; false skips it.
  virtual bool read_page(XmlParser& parser, uint32_t node, PageInputItem& item) = 0;

  // Reads the file's pages, hrefs resolved against the file's path; true
  // when at least one was read. Warning 24001 when it cannot be loaded.
  [[nodiscard]] bool parse_file(const String& path, CombStorage<PageInputItem>& items);
  // The same over a text already in memory (path names its place).
  [[nodiscard]] bool parse_text(const String& path, const std::string& text,
                                CombStorage<PageInputItem>& items);

 private:
  [[nodiscard]] bool collect(XmlParser& parser, const String& path,
                             CombStorage<PageInputItem>& items);
};

// The NCX's ncx/pageList/pageTarget elements.
class NCXPageMapParser : public PageMapParser {
 public:
  uint32_t find_page_list(XmlParser& parser) override;
  String page_element_name() override;
  bool read_page(XmlParser& parser, uint32_t node, PageInputItem& item) override;
};

// A page-map file's page-map/page elements.
class XMLPageMapParser : public PageMapParser {
 public:
  uint32_t find_page_list(XmlParser& parser) override;
  String page_element_name() override;
  bool read_page(XmlParser& parser, uint32_t node, PageInputItem& item) override;
};

// An anchor a page may link to: its file, its name and its position. The
// link resolver's Tag records give these three.
struct PageMapAnchor {
  String file;
  String name;
  Position position;
};

class PageMapBuilder : public Error {
 public:
  static constexpr int32_t kInfoNoPageMap = 8000;
  static constexpr int32_t kInfoFromNcx = 8003;
  static constexpr int32_t kWarnWriteFailed = 24002;
  static constexpr int32_t kWarnNoAnchor = 24004;
  static constexpr int32_t kWarnDuplicate = 24005;

  // Label kinds.
  enum ELabelKind : uint32_t { KIND_ARABIC = 0, KIND_ROMAN = 1, KIND_CUSTOM = 2, KIND_EMPTY = 3 };

  // The metadata holds ("fileRevisionId", "1").
  PageMapBuilder();

  void add_metadata(const String& key, const String& value);
  // An NCX or page-map file (absolute path).
  void add_page_list_file(const FilenameString& path);

  // Rebuilds the edition maps from the page-list files against the anchors
  // of one version build; true when at least one map resulted.
  bool resolve_positions(const CombStorage<PageMapAnchor>& anchors);
  // The same over the link resolver's anchor records.
  bool resolve_positions(const CombStorage<Tag>& anchors);
  // Writes the record body at the file's position; false when there is
  // nothing to write or a write fell short (warning 24002).
  [[nodiscard]] bool write_record(RawFile& file);

  static ELabelKind label_kind(const String& label);
  static uint32_t label_value(const String& label);
  // The edition map of a file's symbols (also its page-map string).
  [[nodiscard]] bool build_edition_map(const CombStorage<PageSymbolPosition>& symbols,
                                       EditionPageMap& map, std::string* ranges = nullptr);
  // The pages of one file matched to the anchors (sorted by sort_anchors).
  void match_pages(PageMapParser& parser, const String& file,
                   const CombStorage<PageMapAnchor>& anchors, const std::vector<uint32_t>& order,
                   CombStorage<PageSymbolPosition>& symbols);
  // The styled JSON object of the pairs (members sorted by key).
  static std::string styled_json(const std::vector<std::pair<std::string, std::string>>& pairs);

  uint16_t get_map_count() const { return map_count_; }
  const std::vector<uint32_t>& get_offsets() const { return offsets_; }
  const String& get_metadata_text() const { return metadata_text_; }
  const std::vector<EditionPageMap>& get_edition_maps() const { return edition_maps_; }

 private:
  uint16_t version_ = 1;
  uint16_t map_count_ = 0;
  std::vector<uint32_t> offsets_;
  uint32_t metadata_length_ = 0;
  String metadata_text_;
  std::vector<EditionPageMap> edition_maps_;
  std::vector<FilenameString> page_list_files_;
  std::vector<PageMapMetaData> metadata_;
};

// Reads a PAGE record body (decodes what PageMapBuilder::write_record
// writes), every field bounds-checked against the bytes given.
class PageMapReader {
 public:
  struct Map {
    uint16_t marker = 0;
    uint16_t width = 0;
    std::string text;
    std::vector<uint32_t> pages;
  };
  // False, with a reason, when the body is truncated or inconsistent.
  [[nodiscard]] bool read(const uint8_t* bytes, size_t size);
  const std::string& error() const { return error_; }

  uint16_t version = 0;
  std::vector<uint32_t> offsets;
  std::string metadata;
  std::vector<Map> maps;

 private:
  std::string error_;
};
