// Page maps: page-list parsers, Roman numerals, matching pages to anchors,
// edition maps and the PAGE record body.
#include "converter/importers/PageMapBuilder.h"

#include <json/json.h>

#include <algorithm>
#include <numeric>
#include <string>

#include "Foundation/ParsedString.h"
#include "Foundation/XmlParser.h"
#include "SystemUnix/RawFile.h"
#include "Unicode/Escaping.h"
#include "Unicode/HrefPath.h"
#include "converter/pipeline/Tag.h"

namespace {

constexpr uint32_t kNoNode = XmlParser::kNoNode;

// Converts a copy, so the caller's string keeps its encoding; a null buffer gives an empty string.
std::string utf8_of(const String& s) {
  String copy(s);
  if (copy.get_encoding() != String::ENC_UTF8 && copy.get_type() != String::ST_NONE)
    copy.convert(String::ENC_UTF8);
  const unsigned char* b = copy.get_buffer();
  return b ? std::string(reinterpret_cast<const char*>(b), copy.nb_bytes()) : std::string();
}

String from_utf8(const std::string& bytes) {
  String out;
  out.set_encoding(String::ENC_UTF8);
  if (!bytes.empty()) out.copy(bytes.data(), static_cast<uint32_t>(bytes.size()), String::ENC_UTF8);
  out.select_all();
  return out;
}

// Folds ASCII letters only. Bytes above 0x7F stay as they are, so UTF-8 sequences remain intact
// and accented capitals still differ from their small letters.
std::string fold(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

// Messages carry numbers, so a text is registered first and its id passed to set_warning.
int register_long(const String& text) {
  return Error::register_name(text, Error::PERSIST_LONG);
}

// The decoded (file, anchor) key of a page's href: percent escapes decoded
// (a plus stays a plus), then character references; the anchor is the part
// after the first "#" unless a "?" comes before it.
void page_key(const String& href, std::string& file, std::string& anchor) {
  String decoded;
  if (!f_href_to_path(href, decoded)) decoded = href;
  String references;
  f_html_entities_code(decoded, references, false);
  const std::string text = utf8_of(references.is_empty() ? decoded : references);
  const size_t hash = text.find('#');
  const size_t query = text.find('?');
  file = text.substr(0, hash);
  anchor = hash == std::string::npos || (query != std::string::npos && query < hash)
               ? std::string()
               : text.substr(hash + 1);
}

// Big-endian, as PageMapReader reads it back. Bits above the low 16 are dropped, so callers have
// to check the range beforehand.
void put16(std::string& out, uint32_t v) {
  out += static_cast<char>((v >> 8) & 0xFF);
  out += static_cast<char>(v & 0xFF);
}

void put32(std::string& out, uint32_t v) {
  put16(out, v >> 16);
  put16(out, v & 0xFFFF);
}

// An empty string succeeds without touching the file; a short write counts as failure.
bool write_all(RawFile& file, const std::string& bytes) {
  return bytes.empty() ||
         file.Write(bytes.data(), static_cast<uint32_t>(bytes.size())) == bytes.size();
}

}  // namespace

// ---- Roman numerals
// ------------------------------------------------------------------------------

uint32_t RomanNumerals::digit_value(uint32_t c) {
  switch (c) {
    case 'I':
    case 'i':
      return 1;
    case 'V':
    case 'v':
      return 5;
    case 'X':
    case 'x':
      return 10;
    case 'L':
    case 'l':
      return 50;
    case 'C':
    case 'c':
      return 100;
    case 'D':
    case 'd':
      return 500;
    case 'M':
    case 'm':
      return 1000;
    default:
      return 0;
  }
}

// I, X and C may repeat; V, L, D and M may not, so "VV" and "MM" fail is_valid.
bool RomanNumerals::is_repeatable(uint32_t value) {
  return value == 1 || value == 10 || value == 100;
}

// Tests only the characters and the length of runs, not the order of the digits. "III" passes with
// a run of 3, while the fourth letter of "IIII" brings the run to 4 and fails.
bool RomanNumerals::is_valid(const String& text) {
  const std::string s = utf8_of(text);
  if (s.empty()) return false;
  uint32_t run = 0;
  char previous = 0;
  for (char c : s) {
    const uint32_t value = digit_value(static_cast<unsigned char>(c));
    if (value == 0) return false;
    if (c == previous) {
      if (!is_repeatable(value) || ++run >= 4) return false;
    } else {
      run = 1;
    }
    previous = c;
  }
  return true;
}

uint32_t RomanNumerals::to_integer(const String& text) {
  const std::string s = utf8_of(text);
  uint32_t total = 0;
  uint32_t right = 0;
  for (size_t i = s.size(); i > 0; --i) {
    const uint32_t value = digit_value(static_cast<unsigned char>(s[i - 1]));
    if (value < right)
      total -= value;
    else
      total += value;
    right = value;
  }
  return total;
}

// ---- Page-list parsers
// --------------------------------------------------------------------------------

bool PageMapParser::parse_file(const String& path, CombStorage<PageInputItem>& items) {
  XmlParser parser;
  const int32_t loaded = parser.load(path, XmlParser::PARSE_XML, String::ENC_NONE);
  // A load can fail through the returned encoding or through the parser's error state, so both are
  // tested.
  if (loaded == String::ENC_NONE || !parser.is_ok()) {
    set_warning(kWarnCannotLoad);
    return false;
  }
  return collect(parser, path, items);
}

// Nothing is opened at path; it serves only as the base against which collect makes the hrefs
// absolute.
bool PageMapParser::parse_text(const String& path, const std::string& text,
                               CombStorage<PageInputItem>& items) {
  XmlParser parser;
  ParsedString source;
  source.copy(text.data(), static_cast<uint32_t>(text.size()), String::ENC_UTF8);
  source.reset();
  parser.parse(source);
  if (!parser.is_ok()) {
    set_warning(kWarnCannotLoad);
    return false;
  }
  return collect(parser, path, items);
}

// The loop shared by both formats: the subclass finds the list, names its page element and reads
// one page. Only direct children of the list are considered, and a page that read_page refuses is
// skipped without ending the loop. A list that yields no item counts as failure.
bool PageMapParser::collect(XmlParser& parser, const String& path,
                            CombStorage<PageInputItem>& items) {
  const uint32_t list = find_page_list(parser);
  if (list == kNoNode || list >= parser.nb_nodes()) return false;
  const String name = page_element_name();
  const uint32_t children = parser.get_node(list).nb_children();
  for (uint32_t i = 0; i < children; ++i) {
    const uint32_t c = parser.get_node(list).child(i);
    if (c >= parser.nb_nodes() || !parser.get_node(c).is_element()) continue;
    if (!parser.has_local_name(c, name)) continue;
    PageInputItem item;
    if (!read_page(parser, c, item)) continue;
    String href = from_utf8(utf8_of(item.href));
    // Hrefs are relative to the page-list file, while match_pages compares them with the anchors'
    // files, so they are made absolute here.
    FilenameString::absolutize(href, path, true);
    item.href = href;
    item.href.select_all();
    items.push(item);
  }
  return items.get_count() > 0;
}

uint32_t NCXPageMapParser::find_page_list(XmlParser& parser) {
  const uint32_t ncx = parser.find_node(0, String("ncx"), 0);
  if (ncx == kNoNode) return kNoNode;
  return parser.find_node(ncx, String("pageList"), 0);
}

String NCXPageMapParser::page_element_name() {
  return String("pageTarget");
}

// A page without a content element or its src is dropped silently; one without a label is dropped
// with a warning that names its href.
bool NCXPageMapParser::read_page(XmlParser& parser, uint32_t node, PageInputItem& item) {
  const uint32_t content = parser.find_node(node, String("content"), 0);
  if (content == kNoNode) return false;
  if (!parser.find_attribute(content, String("src"), item.href, false)) return false;
  const uint32_t label = parser.find_node(node, String("navLabel"), 0);
  if (label != kNoNode) {
    const uint32_t text = parser.find_node(label, String("text"), 0);
    if (text != kNoNode) parser.get_content(parser.get_node(text), item.label, false);
  }
  // The value attribute stands in for a missing or empty navLabel text: a pageTarget with
  // value="12" and no label becomes page "12".
  if (item.label.is_empty()) parser.find_attribute(node, String("value"), item.label, false);
  if (item.label.is_empty()) {
    const int id = register_name(item.href, PERSIST_SHORT);
    set_warning(kWarnNoLabel, static_cast<uint32_t>(id));
    return false;
  }
  return true;
}

uint32_t XMLPageMapParser::find_page_list(XmlParser& parser) {
  return parser.find_node(0, String("page-map"), 0);
}

String XMLPageMapParser::page_element_name() {
  return String("page");
}

// Both attributes are required; a page element lacking either is skipped without a warning.
bool XMLPageMapParser::read_page(XmlParser& parser, uint32_t node, PageInputItem& item) {
  return parser.find_attribute(node, String("name"), item.label, false) &&
         parser.find_attribute(node, String("href"), item.href, false);
}

// ---- The builder
// --------------------------------------------------------------------------------------

PageMapBuilder::PageMapBuilder() {
  add_metadata(String("fileRevisionId"), String("1"));
}

// Keys are not checked for duplicates here. styled_json assigns the pairs in order, so the last
// value added for a key is the one written.
void PageMapBuilder::add_metadata(const String& key, const String& value) {
  PageMapMetaData pair;
  pair.key = key;
  pair.value = value;
  metadata_.push_back(pair);
}

void PageMapBuilder::add_page_list_file(const FilenameString& path) {
  page_list_files_.push_back(path);
}

PageMapBuilder::ELabelKind PageMapBuilder::label_kind(const String& label) {
  const std::string s = utf8_of(label);
  // Has to come first: all_of is true for an empty range, so an empty label would otherwise count
  // as Arabic.
  if (s.empty()) return KIND_EMPTY;
  if (std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return KIND_ARABIC;
  // A word made of Roman digits is taken as a number: "mix" is valid here and label_value reads it
  // as 1009.
  if (RomanNumerals::is_valid(label)) return KIND_ROMAN;
  return KIND_CUSTOM;
}

uint32_t PageMapBuilder::label_value(const String& label) {
  switch (label_kind(label)) {
    case KIND_ARABIC: {
      uint32_t v = 0;
      // Leading zeros do not matter ("007" is 7). A number beyond 32 bits wraps round, so
      // "4294967296" gives 0.
      for (char c : utf8_of(label)) v = v * 10 + static_cast<uint32_t>(c - '0');
      return v;
    }
    case KIND_ROMAN:
      return RomanNumerals::to_integer(label);
    default:
      return 0;
  }
}

std::string PageMapBuilder::styled_json(
    const std::vector<std::pair<std::string, std::string>>& pairs) {
  // Created as an object so that an empty list of pairs is written as an object and not as null.
  Json::Value object(Json::objectValue);
  for (const auto& [key, value] : pairs) object[key] = value;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // The lengths stored in the record are measured on this writer's output, which is why callers
  // keep the resulting text and do not format it a second time.
  Json::StyledWriter writer;
  return writer.write(object);
#pragma GCC diagnostic pop
}

// Merges two sorted sequences in one pass: the pages by folded href and the anchors by folded file
// and name. The order argument must already be sorted that way, as resolve_positions does, because
// the cursor only moves forward. Symbols come out in href order; build_edition_map sorts them by
// position afterwards.
void PageMapBuilder::match_pages(PageMapParser& parser, const String& file,
                                 const CombStorage<PageMapAnchor>& anchors,
                                 const std::vector<uint32_t>& order,
                                 CombStorage<PageSymbolPosition>& symbols) {
  CombStorage<PageInputItem> items;
  // An unreadable or empty page list leaves symbols empty, which makes resolve_positions go on to
  // the next file.
  if (!parser.parse_file(file, items)) return;
  const uint32_t n = items.get_count();
  std::vector<std::string> hrefs(n);
  for (uint32_t i = 0; i < n; ++i) hrefs[i] = fold(utf8_of(items[i].href));
  std::vector<uint32_t> item_order(n);
  std::iota(item_order.begin(), item_order.end(), 0u);
  std::stable_sort(item_order.begin(), item_order.end(),
                   [&](uint32_t a, uint32_t b) { return hrefs[a] < hrefs[b]; });
  // The anchors' folded keys, in their sorted order.
  std::vector<std::string> files(order.size());
  // Both lists are indexed by rank in the sorted order, not by anchor number, so one cursor serves
  // them and order alike.
  std::vector<std::string> names(order.size());
  for (size_t k = 0; k < order.size(); ++k) {
    files[k] = fold(utf8_of(anchors[order[k]].file));
    names[k] = fold(utf8_of(anchors[order[k]].name));
  }
  size_t cursor = 0;
  for (uint32_t i : item_order) {
    if (cursor >= order.size()) break;  // the rest is dropped without a message
    const PageInputItem& item = items[i];
    std::string file_key;
    std::string anchor_key;
    page_key(item.href, file_key, anchor_key);
    file_key = fold(file_key);
    anchor_key = fold(anchor_key);
    bool matched = false;
    while (cursor < order.size()) {
      const int by_file = file_key.compare(files[cursor]);
      // The name decides only when the files are equal. With anchors p1 and p3 in one file, page
      // p2 passes p1, stops at p3 and stays unmatched; the cursor remains on p3 for a following
      // page p3.
      const int by_name = by_file == 0 ? anchor_key.compare(names[cursor]) : by_file;
      if (by_name > 0) {
        ++cursor;
        continue;
      }
      matched = by_name == 0;
      break;
    }
    if (matched) {
      // The cursor is not advanced after a match, so several pages with the same target all
      // receive that anchor's position.
      PageSymbolPosition symbol;
      symbol.label = item.label;
      symbol.href = item.href;
      symbol.position = anchors[order[cursor]].position;
      symbols.push(symbol);
    } else {
      // An unmatched page costs a warning and is left out; the remaining pages are still matched.
      const int a = register_long(item.label);
      const int b = register_long(item.href);
      set_warning(kWarnNoAnchor, static_cast<uint32_t>(a), static_cast<uint32_t>(b));
    }
  }
}

// Turns the symbols into sorted page positions and a text of numbering ranges. Labels "i", "ii",
// "iii", "1", "2", "4" give "(1,r,1),(4,a,1),(6,a,4)": a new range starts where the kind changes
// or the number does not rise by exactly one. Returns false when no page remains or the 16-bit
// fields would overflow.
bool PageMapBuilder::build_edition_map(const CombStorage<PageSymbolPosition>& symbols,
                                       EditionPageMap& map, std::string* ranges_out) {
  const uint32_t n = symbols.get_count();
  std::vector<uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  // The sort is stable, so pages at the same offset keep the order in which match_pages found
  // them, and the first of them is the one kept below.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return symbols[a].position.offset < symbols[b].position.offset;
  });
  uint32_t previous_kind = KIND_EMPTY;
  uint32_t previous_value = 0;
  uint32_t value = 0;
  const PageSymbolPosition* previous = nullptr;
  std::vector<PageMap> ranges;
  map.pages.clear();
  for (uint32_t i : order) {
    const PageSymbolPosition& symbol = symbols[i];
    uint32_t kind = label_kind(symbol.label);
    const std::string label = utf8_of(symbol.label);
    // Keeps lettered pages together: in "A", "B", "C" the last would be Roman 100, but after a
    // custom label a single letter stays custom. The kind carried forward is then custom too, so a
    // following "D" is treated the same way.
    if (kind == KIND_ROMAN && previous_kind == KIND_CUSTOM && label.size() == 1) kind = KIND_CUSTOM;
    // The comparison is with the last page kept, not the last one seen, so a run of duplicates
    // collapses onto its first page. A skipped page leaves previous, the kind and the value
    // untouched, and the numbering carries on as if it were absent. The same label further away is
    // not a duplicate.
    if (!map.pages.empty() && previous &&
        (symbol.position == previous->position || symbol.label == previous->label)) {
      const int a = register_long(symbol.label);
      const int b = register_long(symbol.href);
      const int c = register_long(previous->label);
      const int d = register_long(previous->href);
      set_warning(kWarnDuplicate, static_cast<uint32_t>(a), static_cast<uint32_t>(b),
                  static_cast<uint32_t>(c), static_cast<uint32_t>(d));
      continue;
    }
    map.pages.push_back(symbol.position);
    previous = &symbol;
    if (kind != KIND_CUSTOM) value = kind == KIND_EMPTY ? 0 : label_value(symbol.label);
    bool continues = false;
    if (!ranges.empty() && kind == previous_kind) {
      if (kind == KIND_CUSTOM) {
        // Custom labels have no successor rule; neighbouring ones simply collect in a single
        // range.
        ranges.back().labels.push_back(label);
        continues = true;
      } else if (value == previous_value + 1) {
        continues = true;
      }
    }
    if (!continues) {
      // An unlabelled page keeps its place in map.pages but gets no range. Recording the empty
      // kind forces the next labelled page to open a new range, even if its number would have
      // continued the old one.
      if (kind == KIND_EMPTY) {
        previous_kind = KIND_EMPTY;
        continue;
      }
      PageMap range;
      // The page was already pushed, so the size is its number counted from 1.
      range.first = static_cast<uint32_t>(map.pages.size());
      range.kind = kind;
      range.start = kind == KIND_CUSTOM ? 0 : value;
      if (kind == KIND_CUSTOM) range.labels.push_back(label);
      ranges.push_back(range);
    }
    previous_kind = kind;
    previous_value = value;
  }
  std::string text;
  for (const PageMap& range : ranges) {
    if (!text.empty()) text += ",";
    // Indexed by the range's kind, so the order of the letters has to agree with the values of
    // KIND_ARABIC, KIND_ROMAN and KIND_CUSTOM. Empty kinds do not reach this point because they
    // open no range.
    static const char letters[] = {'a', 'r', 'c'};
    text += "(" + std::to_string(range.first) + "," + letters[range.kind] + ",";
    if (range.kind == KIND_CUSTOM) {
      // Custom ranges list their labels instead of a start number, as in "(1,c,A|B|C)".
      for (size_t k = 0; k < range.labels.size(); ++k) text += (k ? "|" : "") + range.labels[k];
    } else {
      text += std::to_string(range.start);
    }
    text += ")";
  }
  // Filled before the size checks, so the caller gets the ranges even when the function returns
  // false.
  if (ranges_out) *ranges_out = text;
  const std::string json =
      styled_json({{"description", "PageMap from source by tomeforge"}, {"pageMap", text}});
  map.text = from_utf8(json);
  map.marker = 1;
  uint32_t last = 0;
  for (const Position& p : map.pages) last = std::max(last, p.offset);
  // One width serves the whole map: a largest offset of 0xFFFF still fits 16 bits, 0x10000 makes
  // each position 32 bits wide.
  map.width = last > 0xFFFF ? 32 : 16;
  // The 16-bit fields cannot hold a longer text or more pages.
  if (json.size() >= 0x10000 || map.pages.size() > 0xFFFF) {
    set_warning(kWarnWriteFailed);
    return false;
  }
  // The cast loses nothing, since the check above has already refused texts of 0x10000 bytes or
  // more.
  map.text_length = static_cast<uint16_t>(json.size());
  return !map.pages.empty();
}

// Reduces each tag to the file, name and position that matching needs, then runs the other
// overload.
bool PageMapBuilder::resolve_positions(const CombStorage<Tag>& anchors) {
  CombStorage<PageMapAnchor> copies;
  for (uint32_t i = 0; i < anchors.get_count(); ++i) {
    PageMapAnchor a;
    a.file = anchors[i].file;
    a.name = anchors[i].name;
    a.position = anchors[i].position;
    copies.push(a);
  }
  return resolve_positions(copies);
}

// Runs the whole build: sorts the anchors, makes at most one edition map from each page-list file
// and computes the record's offsets. It has to succeed before write_record has anything to write.
bool PageMapBuilder::resolve_positions(const CombStorage<PageMapAnchor>& anchors) {
  // Results of an earlier call are dropped before the first return, so a failed call leaves no
  // maps behind. The file list and the metadata pairs stay for the next call.
  offsets_.clear();
  metadata_text_.reuse();
  metadata_length_ = 0;
  map_count_ = 0;
  edition_maps_.clear();
  if (page_list_files_.empty()) {
    set_info(kInfoNoPageMap);
    return false;
  }
  const uint32_t count = anchors.get_count();
  // Keys are converted and folded once here, not at each comparison of the sort.
  std::vector<std::string> files(count);
  std::vector<std::string> names(count);
  for (uint32_t i = 0; i < count; ++i) {
    files[i] = fold(utf8_of(anchors[i].file));
    names[i] = fold(utf8_of(anchors[i].name));
  }
  std::vector<uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0u);
  // This is the order match_pages depends on: byte order of the folded file, then of the folded
  // name.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return files[a] != files[b] ? files[a] < files[b] : names[a] < names[b];
  });
  for (const FilenameString& file : page_list_files_) {
    const std::string path = utf8_of(file);
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // The dot must follow the last slash, so "a.ncx/pages" does not count as NCX. Files with
    // another extension, or none, go to the page-map parser.
    const bool ncx = dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
                     fold(path.substr(dot + 1)) == "ncx";
    NCXPageMapParser ncx_parser;
    XMLPageMapParser xml_parser;
    PageMapParser& parser = ncx ? static_cast<PageMapParser&>(ncx_parser) : xml_parser;
    CombStorage<PageSymbolPosition> symbols;
    match_pages(parser, file, anchors, order, symbols);
    if (symbols.get_count() == 0) continue;
    if (ncx) set_info(kInfoFromNcx, static_cast<uint32_t>(register_long(file)));
    EditionPageMap map;
    // A map that cannot be built is left out, and the other files can still supply theirs.
    if (build_edition_map(symbols, map)) edition_maps_.push_back(map);
  }
  if (edition_maps_.empty()) {
    set_info(kInfoNoPageMap);
    return false;
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const PageMapMetaData& m : metadata_) pairs.emplace_back(utf8_of(m.key), utf8_of(m.value));
  const std::string metadata = styled_json(pairs);
  metadata_text_ = from_utf8(metadata);
  metadata_length_ = static_cast<uint32_t>(metadata.size());
  map_count_ = static_cast<uint16_t>(edition_maps_.size());
  // The fixed 8 bytes are version (2), map count (2) and metadata length (4); each map adds a
  // 4-byte offset. Two maps and 30 bytes of metadata put the first map at 8 + 8 + 30 = 46, counted
  // from the start of the record.
  uint32_t offset = 8 + 4 * map_count_ + metadata_length_;
  for (const EditionPageMap& map : edition_maps_) {
    offsets_.push_back(offset);
    // Has to agree with EditionPageMap::write: an 8-byte header, the text, then the positions.
    // With 100 bytes of text and 20 pages of 16 bits a map takes 148 bytes, so one at 46 is
    // followed by the next at 194.
    offset += 8 + map.text_length + static_cast<uint32_t>(map.pages.size()) * (map.width / 8);
  }
  return true;
}

bool EditionPageMap::write(RawFile& file) const {
  std::string bytes;
  put16(bytes, marker);
  put16(bytes, text_length);
  put16(bytes, static_cast<uint32_t>(pages.size()));
  put16(bytes, width);
  if (!write_all(file, bytes)) return false;
  // The empty literal replaces a null buffer, so assign gets a valid pointer along with its zero
  // length.
  bytes.assign(
      reinterpret_cast<const char*>(text.get_buffer() ? text.get_buffer()
                                                      : reinterpret_cast<const unsigned char*>("")),
      text.nb_bytes());
  if (!write_all(file, bytes)) return false;
  bytes.clear();
  for (const Position& p : pages) {
    // The mask drops nothing for maps from build_edition_map, which picks 16 bits only when the
    // largest offset fits.
    if (width == 16)
      put16(bytes, p.offset & 0xFFFF);
    else
      put32(bytes, p.offset);
  }
  return write_all(file, bytes);
}

// Writes header, offsets, metadata length, metadata and maps, in the order the offsets were
// computed for. Without maps it returns false and raises no warning. Writing stops at the first
// failure, and what was already written stays in the file.
bool PageMapBuilder::write_record(RawFile& file) {
  if (edition_maps_.empty()) return false;
  std::string head;
  put16(head, version_);
  put16(head, map_count_);
  for (uint32_t offset : offsets_) put32(head, offset);
  put32(head, metadata_length_);
  bool ok = write_all(file, head);
  if (ok) {
    const std::string metadata = utf8_of(metadata_text_);
    ok = write_all(file, metadata);
  }
  for (size_t k = 0; ok && k < edition_maps_.size(); ++k) ok = edition_maps_[k].write(file);
  if (!ok) set_warning(kWarnWriteFailed);
  return ok;
}

// ---- The reader
// -----------------------------------------------------------------------------------------

bool PageMapReader::read(const uint8_t* bytes, size_t size) {
  size_t pos = 0;
  auto need = [&](size_t n, const char* what) {
    // With pos beyond size the unsigned subtraction would wrap to a huge number and pass, hence
    // the second test.
    if (size - pos < n || pos > size) {
      error_ = std::string("truncated ") + what;
      return false;
    }
    return true;
  };
  // Neither this nor u32 checks bounds; a need call has to cover the bytes first.
  auto u16 = [&]() {
    const uint32_t v = (uint32_t{bytes[pos]} << 8) | bytes[pos + 1];
    pos += 2;
    return static_cast<uint16_t>(v);
  };
  auto u32 = [&]() {
    const uint32_t v = (uint32_t{bytes[pos]} << 24) | (uint32_t{bytes[pos + 1]} << 16) |
                       (uint32_t{bytes[pos + 2]} << 8) | bytes[pos + 3];
    pos += 4;
    return v;
  };
  if (!need(4, "header")) return false;
  version = u16();
  const uint16_t count = u16();
  // Widened to size_t before multiplying; the extra 4 bytes are the metadata length that follows
  // the offsets.
  if (!need(size_t{count} * 4 + 4, "offsets")) return false;
  offsets.clear();
  for (uint16_t k = 0; k < count; ++k) offsets.push_back(u32());
  const uint32_t length = u32();
  if (!need(length, "metadata")) return false;
  metadata.assign(reinterpret_cast<const char*>(bytes + pos), length);
  pos += length;
  maps.clear();
  for (uint16_t k = 0; k < count; ++k) {
    // Maps must follow one another directly, so a gap or an overlap between them is refused.
    if (offsets[k] != pos) {
      error_ = "edition map " + std::to_string(k) + " not where its offset says";
      return false;
    }
    if (!need(8, "edition map header")) return false;
    Map map;
    map.marker = u16();
    const uint16_t text_length = u16();
    const uint16_t pages = u16();
    map.width = u16();
    // Checked before use, because the width sets both the byte count requested below and the
    // choice between u16 and u32.
    if (map.width != 16 && map.width != 32) {
      error_ = "bad position width " + std::to_string(map.width);
      return false;
    }
    if (!need(text_length, "edition map text")) return false;
    map.text.assign(reinterpret_cast<const char*>(bytes + pos), text_length);
    pos += text_length;
    if (!need(size_t{pages} * (map.width / 8), "page positions")) return false;
    for (uint16_t p = 0; p < pages; ++p) map.pages.push_back(map.width == 16 ? u16() : u32());
    maps.push_back(map);
  }
  return true;
}
