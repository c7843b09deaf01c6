#include "converter/pipeline/UnsupportedTagListener.h"

#include "Foundation/XmlParser.h"

namespace {

struct Row {
  const char* name;
  bool structured;
  int32_t action;
  int32_t allowed;
  const char* replacement;
};

// Lookups take the first matching row, in this order.
constexpr Row kTagTable[] = {
    {"abbr", false, 2, 1, ""},
    {"base", false, 0, 1, ""},
    {"bdo", false, 2, 1, ""},
    {"canvas", true, 0, 1, ""},
    {"command", true, 0, 1, ""},
    {"datalist", true, 0, 1, ""},
    {"details", false, 2, 1, ""},
    {"embed", false, 0, 1, ""},
    {"eventsource", false, 0, 1, ""},
    {"form", false, 0, 1, ""},
    {"iframe", true, 0, 1, ""},
    {"keygen", false, 0, 1, ""},
    {"input", false, 0, 1, ""},
    {"noscript", true, 0, 1, ""},
    {"object", false, 0, 1, ""},
    {"script", true, 0, 1, ""},
    {"TestTagKK", true, 1, 1, "YourTag"},
    {"MyTestTT", true, 0, 0, ""},
    {"marquee", false, 0, 1, ""},
};

constexpr uint32_t kEmbedRow = 7;
constexpr uint32_t kObjectRow = 14;

constexpr const char* kEventAttributes[] = {
    "onblur",     "onchange",    "onclick",   "ondblclick", "onerror",     "onfocus",
    "onkeydown",  "onkeypress",  "onkeyup",   "onload",     "onmousedown", "onmousemove",
    "onmouseout", "onmouseover", "onmouseup", "onresize",   "onselect",    "onunload",
};

// ASCII letters compared without case over the bytes of a single-byte or
// UTF-8 name (the names of both tables are ASCII); other encodings compare
// as String does.
bool same_name(const String& a, const String& b) {
  if (a.get_encoding() == String::ENC_UTF16 || b.get_encoding() == String::ENC_UTF16) return a == b;
  const uint32_t n = a.nb_bytes();
  if (n != b.nb_bytes()) return false;
  const unsigned char* x = a.get_buffer();
  const unsigned char* y = b.get_buffer();
  for (uint32_t i = 0; i < n; ++i) {
    unsigned char c = x[i];
    unsigned char d = y[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    if (d >= 'A' && d <= 'Z') d = static_cast<unsigned char>(d + 32);
    if (c != d) return false;
  }
  return true;
}

// All the bytes of a single-byte or UTF-8 name with ASCII letters in lower
// case: two names are the same for same_name when these are equal.
std::string folded(const String& name) {
  std::string out;
  if (name.get_buffer() == nullptr) return out;
  out.assign(reinterpret_cast<const char*>(name.get_buffer()), name.nb_bytes());
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// Every event attribute name begins with "on".
bool may_be_event(const String& name) {
  if (name.get_encoding() == String::ENC_UTF16) return true;
  const unsigned char* b = name.get_buffer();
  return name.nb_bytes() >= 6 && (b[0] | 32) == 'o' && (b[1] | 32) == 'n';
}

uint32_t name_id(const String& text) {
  return static_cast<uint32_t>(Error::register_name(text, Error::PERSIST_SHORT));
}

// An embed with src, or an object with data, whose type is absent or
// "image/svg+xml": an SVG image, which passes.
bool is_svg_image(XmlParser& parser, uint32_t index, const char* source_attribute) {
  String ignored;
  if (!parser.find_attribute(index, String(source_attribute), ignored, false)) return false;
  String type;
  if (!parser.find_attribute(index, String("type"), type, true)) return true;
  return type.compare("image/svg+xml");
}

}  // namespace

UnsupportedTagListener::UnsupportedTagListener() : table_(4), event_attributes_(4) {
  for (const Row& row : kTagTable) {
    MetadataUT entry;
    entry.name = String(row.name, String::ENC_UTF8);
    entry.structured = row.structured;
    entry.action = row.action;
    entry.allowed = row.allowed;
    entry.replacement = String(row.replacement, String::ENC_UTF8);
    const uint32_t at = table_.push(entry);
    if (at != CombTable::kNoIndex) rows_by_name_[folded(entry.name)].push_back(at);
  }
  for (const char* name : kEventAttributes) event_attributes_.push(String(name, String::ENC_UTF8));
}

void UnsupportedTagListener::begin_file(const String& path) {
  path_ = path;
  open_embeds_.clear();
  open_objects_.clear();
}

void UnsupportedTagListener::declare_structured(XmlParser& parser) const {
  for (uint32_t i = 0; i < table_.get_count(); ++i) {
    if (table_[i].structured) parser.declare_structured_tag(table_[i].name);
  }
}

bool UnsupportedTagListener::has_media_tag_mark(XmlParser& parser, uint32_t node) {
  return parser.find_attribute_node(node, String("data-NrvnAudioTag")) != XmlParser::kNoNode ||
         parser.find_attribute_node(node, String("data-NrvnVideoTag")) != XmlParser::kNoNode;
}

// The event attributes go in the order of their list, each named one the
// first attribute of that name.
void UnsupportedTagListener::remove_event_attributes(XmlParser& parser, uint32_t index) {
  uint32_t found = 0;  // bit i: the element has an attribute named event i
  const XmlNode& element = static_cast<const XmlParser&>(parser).get_node(index);
  for (uint32_t c = 0; c < element.nb_children(); ++c) {
    const uint32_t child = element.child(c);
    if (child >= parser.nb_nodes()) continue;
    const XmlNode& attribute = static_cast<const XmlParser&>(parser).get_node(child);
    if (!attribute.is_attribute() || !may_be_event(attribute.attr_name)) continue;
    for (uint32_t i = 0; i < event_attributes_.get_count(); ++i) {
      if (same_name(attribute.attr_name, event_attributes_[i])) found |= 1u << i;
    }
  }
  if (found == 0 || has_media_tag_mark(parser, index)) return;
  for (uint32_t i = 0; i < event_attributes_.get_count(); ++i) {
    if ((found & (1u << i)) == 0) continue;
    const uint32_t attribute = parser.find_attribute_node(index, event_attributes_[i]);
    if (attribute == XmlParser::kNoNode) continue;
    parser.delete_node(attribute, false);
    parser.set_warning(kWarnAttributeRemoved, name_id(event_attributes_[i]), name_id(path_));
  }
}

const MetadataUT* UnsupportedTagListener::find_row(XmlParser& parser, uint32_t index) {
  const XmlNode& node = static_cast<const XmlParser&>(parser).get_node(index);
  const String& name = node.text;
  const bool end_tag = node.type == XmlNode::NODE_END_TAG;
  // Whether row i is the node's; its name is known to match.
  const auto takes = [&](uint32_t i) {
    const bool embed = i == kEmbedRow;
    if (!embed && i != kObjectRow) return true;
    std::vector<bool>& open = embed ? open_embeds_ : open_objects_;
    bool passes = false;
    if (end_tag) {
      if (!open.empty()) {
        passes = open.back();
        open.pop_back();
      }
    } else {
      passes = is_svg_image(parser, index, embed ? "src" : "data");
      if (!node.self_closed) open.push_back(passes);
    }
    return !passes;
  };
  if (name.get_encoding() == String::ENC_UTF16) {
    for (uint32_t i = 0; i < table_.get_count(); ++i)
      if (same_name(table_[i].name, name) && takes(i)) return &table_[i];
    return nullptr;
  }
  // The rows of the name, found by its bytes with ASCII letters in lower
  // case (what same_name compares).
  const auto rows = rows_by_name_.find(folded(name));
  if (rows == rows_by_name_.end()) return nullptr;
  for (const uint32_t i : rows->second)
    if (takes(i)) return &table_[i];
  return nullptr;
}

bool UnsupportedTagListener::on_node(XmlParser& parser, XmlNode& node, uint32_t index,
                                     bool* node_removed) {
  if (node.is_element()) remove_event_attributes(parser, index);
  const XmlNode& current = parser.get_node(index);
  if (current.type != XmlNode::NODE_ELEMENT && current.type != XmlNode::NODE_END_TAG) return true;
  const MetadataUT* row = find_row(parser, index);
  if (row == nullptr) return true;
  const String name = current.text;
  if (row->allowed == 0) {
    // The error prints its second value as the tag and its third as the file.
    parser.set_error(kErrNotSupported, Error::kNoValue, name_id(name), name_id(path_));
    return false;
  }
  if (row->action == 0) {
    parser.delete_node(index, false);
    if (node_removed != nullptr) *node_removed = true;
    parser.set_warning(kWarnTagRemoved, name_id(name), name_id(path_));
  } else if (row->action == 1) {
    parser.set_warning(kWarnTagReplaced, name_id(name), name_id(row->replacement), name_id(path_));
    parser.get_node(index).text = row->replacement;
    parser.get_node(index).text.select_all();
  } else {
    parser.set_warning(kWarnDoNotUse, name_id(name), name_id(path_));
  }
  return true;
}
