// PositionMap: binding points of the two parse threads, their alignment
// into offset pairs, the POSI JSON and the fragment table.
#include "converter/importers/PositionMap.h"

#include <json/json.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Foundation/XmlOutput.h"
#include "Foundation/XmlParser.h"
#include "TavoFormat/BrevelUri.h"
#include "Unicode/Escaping.h"

namespace {

constexpr const char* kRemoved = "data-NrvnRemoved";
// Characters an entity may span after its "&", the ";" included.
constexpr uint32_t kMaxEntityChars = 11;

std::string utf8_of(const String& s) {
  String copy(s);
  if (copy.get_encoding() != String::ENC_UTF8 && copy.get_type() != String::ST_NONE)
    copy.convert(String::ENC_UTF8);
  const unsigned char* b = copy.get_buffer();
  return b ? std::string(reinterpret_cast<const char*>(b), copy.nb_bytes()) : std::string();
}

// a == b, answered without decoding when the selected bytes of one
// encoding are the same (every binding of a file asks it of its path).
bool same_text(const String& a, const String& b) {
  const uint32_t as = a.get_selection_start(), ae = std::min(a.get_selection_end(), a.nb_bytes());
  const uint32_t bs = b.get_selection_start(), be = std::min(b.get_selection_end(), b.nb_bytes());
  if (a.get_encoding() == b.get_encoding() && a.get_buffer() != nullptr &&
      b.get_buffer() != nullptr && as <= ae && bs <= be && ae - as == be - bs &&
      std::memcmp(a.get_buffer() + as, b.get_buffer() + bs, ae - as) == 0)
    return true;
  return a == b;
}

bool is_ignorable(uint32_t c) {
  return (c >= 1 && c <= 32) || c == 127 || c == 129 || c == 141 || c == 143 || c == 144 ||
         c == 157 || c == 160 || c == 173 || c == 194;
}

bool is_wildcard(uint32_t c) {
  return c >= 128 && c <= 159;
}

// The bytes of a and b after their matched characters that both sides
// read alike: equal plain ASCII (no "&", which may start an entity), up to
// and with the last one that is not ignorable. Across them every character
// lies as far from the one matched before it on both sides.
uint32_t lockstep_bytes(const char* a, size_t na, const char* b, size_t nb) {
  const size_t n = std::min(na, nb);
  size_t i = 0;
  size_t last = 0;
  while (i < n && a[i] == b[i]) {
    const auto c = static_cast<unsigned char>(a[i]);
    if (c == 0 || c >= 0x80 || c == '&') break;
    ++i;
    if (!is_ignorable(c)) last = i;
  }
  return static_cast<uint32_t>(last);
}

bool all_blanks(const String& text) {
  const unsigned char* b = text.get_buffer();
  const uint32_t n = text.nb_bytes();
  for (uint32_t i = 0; b && i < n; ++i)
    if (b[i] != ' ' && b[i] != '\t' && b[i] != '\n' && b[i] != '\r' && b[i] != 0) return false;
  return true;
}

// What a binding node stands for: removed content, an image (the element
// binding nodes are images), or text.
PositionInfo::Kind binding_kind(bool removed, const XmlNode& node) {
  if (removed) return PositionInfo::kRemoved;
  return node.is_element() ? PositionInfo::kImage : PositionInfo::kText;
}

// The code point at text[pos] and its byte length (an ill-formed byte is a
// character of its own); 0 and length 0 at the end.
uint32_t decode_at(const std::string& text, size_t pos, uint32_t& length) {
  if (pos >= text.size()) {
    length = 0;
    return 0;
  }
  const unsigned char b = static_cast<unsigned char>(text[pos]);
  uint32_t need = 0;
  uint32_t value = b;
  if (b >= 0xC0 && b <= 0xDF) {
    need = 1;
    value = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    value = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF7) {
    need = 3;
    value = b & 0x07;
  }
  if (need > 0 && pos + need >= text.size()) {  // cut short: a byte of its own
    length = 1;
    return b;
  }
  for (uint32_t k = 1; k <= need; ++k) {
    const unsigned char c = static_cast<unsigned char>(text[pos + k]);
    if ((c & 0xC0) != 0x80) {
      length = 1;
      return b;
    }
    value = (value << 6) | (c & 0x3F);
  }
  length = need + 1;
  return value;
}

}  // namespace

// ---- The binding cursor ---------------------------------------------------------------------
// Walks one binding list. The offset is always that of the current
// character; reading adds the byte length of the character left behind.
class PositionMap::Cursor {
 public:
  explicit Cursor(const CombStorage<PositionInfo>& list) : list_(list) {}

  // Loads the next binding (read position before its first character);
  // false at the end of the list.
  bool load() {
    if (next_ >= list_.get_count()) return false;
    current_ = &list_[next_++];
    pos_ = 0;
    length_ = 0;
    started_ = false;
    offset_ = current_->position.offset;
    return true;
  }
  // The next code point of the current text; 0 at its end.
  uint32_t read() {
    if (!current_) return 0;
    if (started_) {
      pos_ += length_;
      offset_ += length_;
    }
    started_ = true;
    return decode_at(current_->text, pos_, length_);
  }
  uint32_t offset() const { return offset_; }
  // The kind of the current binding when it stands for no text and its
  // first character has just been read; kText otherwise.
  PositionInfo::Kind placeholder_start() const {
    return current_ && started_ && pos_ == 0 ? current_->kind : PositionInfo::kText;
  }
  // The byte length of the current character (0 before the first read and
  // at the text's end).
  uint32_t length() const { return length_; }
  // The bytes after the current character, count of them.
  const char* following(size_t& count) const {
    const size_t from = pos_ + length_;
    if (!current_ || !started_ || from >= current_->text.size()) {
      count = 0;
      return nullptr;
    }
    count = current_->text.size() - from;
    return current_->text.data() + from;
  }
  // Makes the character n bytes on the current one: the bytes between
  // are characters of one byte each.
  void step_bytes(uint32_t n) {
    pos_ += length_ + n - 1;
    offset_ += length_ + n - 1;
    length_ = 1;
  }
  uint32_t line() const {
    if (current_) return current_->line;
    return list_.get_count() ? list_[0].line : 0;
  }
  struct Mark {
    size_t pos;
    uint32_t length;
    uint32_t offset;
  };
  Mark mark() const { return {pos_, length_, offset_}; }
  void restore(const Mark& m) {
    pos_ = m.pos;
    length_ = m.length;
    offset_ = m.offset;
  }
  // Up to max characters of the current text from the current one on.
  std::string snippet(uint32_t max) const {
    if (!current_) return std::string();
    size_t end = pos_;
    for (uint32_t n = 0; n < max && end < current_->text.size(); ++n) {
      uint32_t len = 0;
      decode_at(current_->text, end, len);
      end += len ? len : 1;
    }
    return current_->text.substr(pos_, end - pos_);
  }

  // Skips ignorable characters and entities that stand for them; on a
  // significant entity, c is its character and entity_length the number
  // of characters after its "&".
  void skip_ignorable(uint32_t& c, bool& entity, uint32_t& entity_length) {
    for (;;) {
      if (c == '&') {
        const Mark start = mark();
        std::string collected = "&";
        uint32_t read_count = 0;
        uint32_t ch = 0;
        bool closed = false;
        while (read_count < kMaxEntityChars) {
          ch = read();
          ++read_count;
          if (ch == 0) break;
          uint32_t len = length_;
          collected.append(current_->text, pos_, len);
          if (ch == ';') {
            closed = true;
            break;
          }
        }
        String source;
        String decoded;
        bool ordinary = !closed;
        if (closed) {
          source.copy(collected.data(), static_cast<uint32_t>(collected.size()), String::ENC_UTF8);
          source.select_all();
          f_html_entities_code(source, decoded, false);
          decoded.select_all();
          ordinary = decoded.is_empty() || decoded == source;
        }
        if (ordinary) {
          restore(start);
          return;
        }
        const std::string text = utf8_of(decoded);
        uint32_t len = 0;
        c = decode_at(text, 0, len);
        if (!is_ignorable(c)) {
          entity = true;
          entity_length = read_count;
          return;
        }
        c = read();
        continue;
      }
      if (is_ignorable(c)) {
        c = read();
        continue;
      }
      return;
    }
  }

 private:
  const CombStorage<PositionInfo>& list_;
  uint32_t next_ = 0;
  const PositionInfo* current_ = nullptr;
  size_t pos_ = 0;
  uint32_t length_ = 0;
  uint32_t offset_ = 0;
  bool started_ = false;
};

// ---- Life and recording ----------------------------------------------------------------------

PositionMap::PositionMap() = default;

PositionMap& PositionMap::instance() {
  static PositionMap* map = new PositionMap();  // never destroyed
  return *map;
}

void PositionMap::restart(bool enabled) {
  clear();
  enabled_ = enabled;
}

void PositionMap::clear() {
  version7_bindings_.empty();
  version8_bindings_.empty();
  version7_offsets_.empty();
  version8_offsets_.empty();
  fragment_positions_.empty();
  fragment_table_.empty();
  page_breaks_.empty();
  source_files_.empty();
  removed_name_.reuse();
  svg_depth_ = 0;
  removed_depth_ = 0;
  last_version7_offset_ = kNone;
  track_fragments_ = false;
}

void PositionMap::set_enabled(bool enabled) {
  enabled_ = enabled;
}

void PositionMap::set_track_fragments(bool track) {
  track_fragments_ = track;
}

bool PositionMap::tracks_fragments() const {
  return track_fragments_;
}

// A switched-off map records nothing, its lengths included: a builder that
// runs while it is off leaves it alone.
void PositionMap::set_version7_length(uint32_t length) {
  if (enabled_) version7_length_ = length;
}

void PositionMap::set_version8_length(uint32_t length) {
  if (enabled_) version8_length_ = length;
}

void PositionMap::add_fragment_position(uint32_t number, uint32_t position) {
  if (!track_fragments_) return;
  FragmentPosition record;
  record.position = position;
  record.number = number;
  fragment_positions_.push(record);
}

bool PositionMap::append_binding(CombStorage<PositionInfo>& list, PositionInfo::Kind kind,
                                 const Position& position, const String& text, uint32_t line) {
  PositionInfo info;
  info.position = position;
  info.text = utf8_of(text);
  info.line = line;
  info.kind = kind;
  return list.push(info) != CombTable::kNoIndex;
}

bool PositionMap::is_removed_node(XmlParser& parser, uint32_t node) {
  if (node >= parser.nb_nodes()) return false;
  const XmlNode& n = parser.get_node(node);
  if (!n.is_element()) return false;
  static const String removed(kRemoved);
  return parser.has_local_name(node, removed) ||
         parser.find_attribute_node(node, removed) != XmlParser::kNoNode;
}

bool PositionMap::is_page_break(XmlParser& parser, uint32_t node) {
  if (node >= parser.nb_nodes()) return false;
  const XmlNode& n = parser.get_node(node);
  static const String pagebreak("pagebreak");
  static const String qlv("qlv");
  return n.is_element() && n.self_closed && parser.is_node_named(node, pagebreak, qlv);
}

bool PositionMap::is_version7_binding_node(XmlParser& parser, uint32_t node) {
  if (node >= parser.nb_nodes()) return false;
  const XmlNode& n = parser.get_node(node);
  static const String svg("svg");
  static const String img("img");
  if (n.type == XmlNode::NODE_ELEMENT && parser.has_local_name(node, svg)) {
    if (!n.self_closed) ++svg_depth_;
    return false;
  }
  if (n.type == XmlNode::NODE_END_TAG && parser.has_local_name(node, svg)) {
    if (svg_depth_ > 0) --svg_depth_;
    return false;
  }
  if (svg_depth_ > 0) return false;
  if (n.type == XmlNode::NODE_ELEMENT) return parser.has_local_name(node, img);
  return n.type == XmlNode::NODE_TEXT && !all_blanks(n.text);
}

bool PositionMap::is_version8_binding_node(XmlParser& parser, uint32_t node) {
  if (node >= parser.nb_nodes()) return false;
  const XmlNode& n = parser.get_node(node);
  if (n.type == XmlNode::NODE_TEXT) return !all_blanks(n.text);
  static const String img("img");
  static const String src("src");
  if (n.type != XmlNode::NODE_ELEMENT || !parser.has_local_name(node, img)) return false;
  String value;
  if (!parser.find_attribute(node, src, value, true)) return false;
  URIDataExtractor uri(value);
  String mime;
  uri.getMimeType(mime);
  return !(mime == "image/svg+xml");
}

void PositionMap::add_version7_node(XmlParser& parser, uint32_t node, const Position& position,
                                    const String& source_path) {
  if (!enabled_ || node >= parser.nb_nodes()) return;
  const XmlNode& n = parser.get_node(node);
  String text;
  bool page_break = false;
  const bool removed = is_removed_node(parser, node);
  if (removed) {
    text = String(kRemoved);
  } else if (is_version7_binding_node(parser, node)) {
    text = n.text;
  } else if (is_page_break(parser, node)) {
    page_break = true;
  } else {
    return;
  }
  if (page_break) {
    page_breaks_.push(position.offset);
    return;
  }
  if (!append_binding(version7_bindings_, binding_kind(removed, n), position, text, n.line)) return;
  const uint32_t files = source_files_.get_count();
  if (files == 0 || !same_text(source_files_[files - 1].name, source_path)) {
    SourceFileInfo file;
    file.name = source_path;
    file.name.select_all();
    file.start = position.offset;
    source_files_.push(file);
  }
}

void PositionMap::add_version8_node(XmlParser& parser, uint32_t node, const Position& position) {
  if (!enabled_ || node >= parser.nb_nodes()) return;
  const XmlNode& n = parser.get_node(node);
  if (removed_depth_ > 0) {
    if ((n.type == XmlNode::NODE_ELEMENT || n.type == XmlNode::NODE_END_TAG) &&
        n.text == removed_name_) {
      if (n.type == XmlNode::NODE_END_TAG)
        --removed_depth_;
      else if (!n.self_closed)
        ++removed_depth_;
      if (removed_depth_ == 0) removed_name_.reuse();
    }
    return;
  }
  String text;
  const bool removed = is_removed_node(parser, node);
  if (removed) {
    text = String(kRemoved);
    if (!n.self_closed) {
      removed_name_ = n.text;
      removed_name_.select_all();
      removed_depth_ = 1;
    }
  } else if (is_version8_binding_node(parser, node)) {
    text = n.text;
  } else {
    return;
  }
  // A binding that cannot be kept is dropped, as for version 7.
  (void)append_binding(version8_bindings_, binding_kind(removed, n), position, text, n.line);
}

// ---- Alignment
// -------------------------------------------------------------------------------------

void PositionMap::add_offset_pair(uint32_t a, uint32_t b) {
  const uint32_t breaks = page_breaks_.get_count();
  if (breaks > 0 && last_version7_offset_ != kNone) {
    // The first page break after the last pair (the breaks are in writing
    // order, so ascending): binary search.
    uint32_t lo = 0;
    uint32_t hi = breaks;
    while (lo < hi) {
      const uint32_t mid = lo + (hi - lo) / 2;
      if (page_breaks_[mid] > last_version7_offset_)
        hi = mid;
      else
        lo = mid + 1;
    }
    const uint32_t count8 = version8_offsets_.get_count();
    // b = 0 has no b - 1: no page-break pair then.
    if (lo < breaks && page_breaks_[lo] < a && count8 > 0 && b > 0 &&
        version8_offsets_[count8 - 1].offset < b - 1) {
      Position e;
      e.offset = page_breaks_[lo];
      e.flag = 0;
      Position f;
      f.offset = b - 1;
      f.flag = 0;
      version7_offsets_.push(e);
      version8_offsets_.push(f);
    }
  }
  Position pa;
  pa.offset = a;
  Position pb;
  pb.offset = b;
  version7_offsets_.push(pa);
  version8_offsets_.push(pb);
  last_version7_offset_ = a;
}

String PositionMap::file_for_offset(uint32_t offset) const {
  const uint32_t n = source_files_.get_count();
  if (n == 0) return String();
  uint32_t chosen = 0;
  for (uint32_t i = 0; i < n; ++i)
    if (source_files_[i].start <= offset) chosen = i;
  return source_files_[chosen].name;
}

void PositionMap::report_mismatch(const Cursor& side, uint32_t offset7) {
  const std::string snippet = side.snippet(20);
  String text;
  text.copy(snippet.data(), static_cast<uint32_t>(snippet.size()), String::ENC_UTF8);
  text.select_all();
  String line;
  line.set_encoding(String::ENC_UTF8);
  line.cat_num(side.line(), 10);
  line.select_all();
  const int a = register_name(text, PERSIST_LONG);
  const int b = register_name(file_for_offset(offset7), PERSIST_LONG);
  const int c = register_name(line, PERSIST_LONG);
  set_error(kErrMismatch, static_cast<uint32_t>(a), static_cast<uint32_t>(b),
            static_cast<uint32_t>(c));
}

bool PositionMap::check_remaining_text(Cursor& side, uint32_t c, uint32_t offset7) {
  bool entity = false;
  uint32_t length = 0;
  side.skip_ignorable(c, entity, length);
  // Placeholders of removed content and images stand for no text.
  while (c == 0 || side.placeholder_start() != PositionInfo::kText) {
    if (!side.load()) return true;
    c = side.read();
    side.skip_ignorable(c, entity, length);
  }
  report_mismatch(side, offset7);
  return false;
}

bool PositionMap::align_texts() {
  Cursor s7(version7_bindings_);
  Cursor s8(version8_bindings_);
  add_offset_pair(0, 0);
  const bool has7 = s7.load();
  const bool has8 = s8.load();
  if (!has7 && !has8) return true;
  // One side without any binding: the other must hold nothing significant.
  if (!has7) return check_remaining_text(s8, s8.read(), 0);
  if (!has8) return check_remaining_text(s7, s7.read(), s7.offset());
  uint32_t c7 = s7.read();
  uint32_t c8 = s8.read();
  // The first matched character always records a pair, also when the
  // ignorable characters before it differ in length on the two sides.
  uint32_t prev7 = s7.offset() - 1;
  uint32_t prev8 = s8.offset();
  bool first = true;
  for (;;) {
    bool entity7 = false;
    bool entity8 = false;
    uint32_t length7 = 0;
    uint32_t length8 = 0;
    s7.skip_ignorable(c7, entity7, length7);
    s8.skip_ignorable(c8, entity8, length8);
    while (c7 == 0) {
      if (!s7.load()) return check_remaining_text(s8, c8, s7.offset());
      c7 = s7.read();
      entity7 = false;
      length7 = 0;
      s7.skip_ignorable(c7, entity7, length7);
    }
    while (c8 == 0) {
      if (!s8.load()) return check_remaining_text(s7, c7, s7.offset());
      c8 = s8.read();
      entity8 = false;
      length8 = 0;
      s8.skip_ignorable(c8, entity8, length8);
    }
    // A placeholder that the other version does not hold at the same place
    // stands for no text of either and is passed over: removed content
    // that the other version drops whole (a form control the style sheets
    // hide), an image that it leaves out (a picture in SVG that the book
    // lacks, which version 8 shows as the missing image's picture).
    const PositionInfo::Kind kind7 = s7.placeholder_start();
    if (kind7 != s8.placeholder_start()) {
      (kind7 != PositionInfo::kText ? c7 : c8) = 0;
      continue;
    }
    if (c7 != c8 && !is_wildcard(c7) && !is_wildcard(c8)) {
      report_mismatch(s7, s7.offset());
      return false;
    }
    const uint32_t cur7 = s7.offset() - length7;
    const uint32_t cur8 = s8.offset() - length8;
    if (first || cur7 - prev7 != cur8 - prev8) add_offset_pair(cur7, cur8);
    first = false;
    prev7 = cur7;
    prev8 = cur8;
    // After two plain characters of one length, the text both sides read
    // alike goes by at once: no pair lies inside it.
    if (length7 == 0 && length8 == 0 && s7.length() == s8.length()) {
      size_t n7 = 0;
      size_t n8 = 0;
      const char* t7 = s7.following(n7);
      const char* t8 = s8.following(n8);
      if (const uint32_t n = t7 && t8 ? lockstep_bytes(t7, n7, t8, n8) : 0) {
        s7.step_bytes(n);
        s8.step_bytes(n);
        prev7 = s7.offset();
        prev8 = s8.offset();
      }
    }
    c7 = s7.read();
    c8 = s8.read();
  }
}

bool PositionMap::finish() {
  if (!enabled_) return true;
  const bool ok = align_texts();
  Position seven;
  seven.offset = version7_length_;
  Position eight;
  eight.offset = version8_length_;
  version7_offsets_.push(seven);
  version8_offsets_.push(eight);
  return ok;
}

// ---- Outputs
// ------------------------------------------------------------------------------------------

const CombStorage<Position>& PositionMap::build_fragment_table() {
  fragment_table_.empty();
  const uint32_t n = fragment_positions_.get_count();
  uint32_t highest = 0;
  bool any = false;
  for (uint32_t i = 0; i < n; ++i) {
    highest =
        any && fragment_positions_[i].number < highest ? highest : fragment_positions_[i].number;
    any = true;
  }
  if (!any || highest == kNone || !fragment_table_.extends_to(highest + 1)) return fragment_table_;
  // A number never recorded keeps a new Position (all bits set, 0, -1, -1).
  for (uint32_t i = 0; i <= highest; ++i) fragment_table_[i] = Position();
  CombStorage<uint8_t> seen;
  if (!seen.extends_to(highest + 1)) return fragment_table_;
  for (uint32_t i = 0; i <= highest; ++i) seen[i] = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const FragmentPosition& f = fragment_positions_[i];
    if (seen[f.number]) continue;  // the first record wins
    seen[f.number] = 1;
    Position p;
    p.offset = f.position;
    p.flag = 0;
    fragment_table_[f.number] = p;
  }
  return fragment_table_;
}

bool PositionMap::write_json(String& out, const CombStorage<Position>& version7_offsets,
                             const CombStorage<Position>& version8_offsets,
                             uint32_t content_version_id) {
  const uint32_t n7 = version7_offsets.get_count();
  const uint32_t n8 = version8_offsets.get_count();
  if (n7 == 0 || n8 == 0) return false;
  Json::Value root(Json::objectValue);
  Json::Value data(Json::arrayValue);
  const uint32_t pairs = (n7 < n8 ? n7 : n8) - 1;
  for (uint32_t i = 0; i < pairs; ++i) {
    Json::Value pair(Json::arrayValue);
    pair.append(Json::UInt(version7_offsets[i].offset));
    pair.append(Json::UInt(version8_offsets[i].offset));
    data.append(pair);
  }
  root["data"] = data;
  Json::Value metadata(Json::objectValue);
  Json::Value bindings(Json::arrayValue);
  const std::string id = std::to_string(content_version_id);
  for (const char* type : {"tavo7-byteoffset", "tavo8-byteoffset"}) {
    Json::Value binding(Json::objectValue);
    binding["contentVersionId"] = id;
    binding["type"] = type;
    bindings.append(binding);
  }
  metadata["bindings"] = bindings;
  Json::Value max(Json::arrayValue);
  max.append(Json::UInt(version7_offsets[n7 - 1].offset));
  max.append(Json::UInt(version8_offsets[n8 - 1].offset));
  metadata["maxPosition"] = max;
  root["metadata"] = metadata;
  root["version"] = "1";
  Json::FastWriter writer;
  const std::string text = writer.write(root);
  out.reuse();
  out.copy(text.data(), static_cast<uint32_t>(text.size()), String::ENC_UTF8);
  out.select_all();
  return true;
}

bool f_write_pending_text(String& text, Writable& writer) {
  if (text.is_empty()) return false;
  if (writer.clean_write(text, false)) return false;
  Error* owner = writer.get_owner();
  if (owner && !owner->is_ok()) return false;
  text.reuse();
  return true;
}
