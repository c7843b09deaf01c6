// Anchors, external anchors, page breaks and guide references as the
// producers report them while the sources are parsed.
#include <string>

#include "Foundation/Memory.h"
#include "Unicode/Escaping.h"
#include "Unicode/FilenameString.h"
#include "converter/generator/IndexCollection.h"
#include "converter/generator/MemBuildIndex.h"
#include "converter/generator/TavoGen.h"
#include "converter/generator/TavoGenMessages.h"

namespace {

// Anchor-kind boundary: kinds from 32 on carry media items.
constexpr int32_t kFirstMediaKind = 32;

// Tag codes of the anchors index: low byte the tag, second byte the values
// per group.
constexpr uint32_t kTagKind = 325;      // tag 69, one value
constexpr uint32_t kTagRange = 613;     // tag 101, two values
constexpr uint32_t kTagExtra = 326;     // tag 70, one value
constexpr uint32_t kTagValue = 261;     // tag 5, one value
constexpr uint32_t kTagPosition = 257;  // tag 1, one value

std::string utf8_of(const String& text) {
  String copy(text);
  copy.select_all();
  if (copy.nb_bytes() > 0 && copy.get_encoding() != String::ENC_UTF8)
    copy.convert(String::ENC_UTF8);
  const unsigned char* bytes = copy.get_buffer();
  return bytes ? std::string(reinterpret_cast<const char*>(bytes), copy.nb_bytes()) : std::string();
}

String utf8_string(const std::string& text) {
  String out;
  out.copy(text.data(), static_cast<uint32_t>(text.size()), String::ENC_UTF8);
  out.select_all();
  return out;
}

// The anchor's label: the last path component (file name and fragment)
// without a base, else the reference relative to the base.
String anchor_label(const String& reference, const String& base) {
  if (base.is_empty()) {
    const std::string text = utf8_of(reference);
    const size_t hash = text.find('#');
    const size_t slash = text.rfind('/', hash == std::string::npos ? std::string::npos : hash);
    return utf8_string(slash == std::string::npos ? text : text.substr(slash + 1));
  }
  String label(reference);
  label.select_all();
  // A base that names a file stands for its folder.
  const bool base_is_file = base.nb_bytes() > 0 && base.get_buffer()[base.nb_bytes() - 1] != '/';
  FilenameString::relativize(label, base, base_is_file, true);
  label.select_all();
  return label;
}

}  // namespace

void TavoGen::add_anchor(const String& reference, const SAnchorRecord& record) {
  if (!index_collection_) return;
  const long refused = f_refused_allocations();
  String label = anchor_label(reference, package_path);
  label.convert(static_cast<String::EEncoding>(index_collection_->get_code_page()));
  label.select_all();
  MemBuildIndex& anchors = index_collection_->get_anchors_index();
  int32_t entry = -1;
  const bool added = anchors.add_label(label.get_buffer(), label.nb_bytes(), entry, false);
  if (entry < 0 || f_refused_allocations() != refused) {
    // A label that could not be made or stored is no duplicate: the
    // anchor is lost, and the build with it.
    set_error(Error::kErrContainerMemory);
    return;
  }
  if (!added) {
    const std::string text = utf8_of(reference);
    const size_t hash = text.find('#');
    const std::string file = hash == std::string::npos ? text : text.substr(0, hash);
    const std::string id = hash == std::string::npos ? std::string() : text.substr(hash + 1);
    // The file goes where the warning names its file, the id where it
    // names the element; there is no line.
    set_warning(kWarnDuplicateId, kNoValue, f_message_name(utf8_string(file)),
                f_message_name(utf8_string(id)));
    return;
  }
  const uint32_t kind = static_cast<uint32_t>(record.kind);
  f_store_tag_value(anchors, entry, &kind, kTagKind, *this);
  const bool media = record.kind >= kFirstMediaKind;
  if (media || record.start != 0 || record.end != -1) {
    const uint32_t range[2] = {static_cast<uint32_t>(record.start),
                               static_cast<uint32_t>(record.end - record.start)};
    f_store_tag_value(anchors, entry, range, kTagRange, *this);
  }
  if (media) {
    if (record.extra != 0) {
      const uint32_t extra = static_cast<uint32_t>(record.extra);
      f_store_tag_value(anchors, entry, &extra, kTagExtra, *this);
    }
    return;
  }
  if (record.value != 0) {
    const uint32_t value = static_cast<uint32_t>(record.value);
    f_store_tag_value(anchors, entry, &value, kTagValue, *this);
  } else if (record.end > record.start) {
    // (An end of -1 marks an anchor without a range.)
    SIndexPosInfo info;
    info.start = record.start;
    info.length = record.end - record.start;
    info.owner = -2;
    info.entry = entry;
    if (index_collection_->add_position_info(info)) set_error(Error::kErrContainerMemory);
  }
}

void TavoGen::add_external_anchor(Tag& anchor) {
  // The record becomes a frameset index entry, so that the anchor's
  // position can be reached.
  if (!stream_records_.empty()) stream_records_.back().keep = true;
  if (!index_collection_) return;
  String label(anchor.name);
  label.select_all();
  label.convert(static_cast<String::EEncoding>(index_collection_->get_code_page()));
  label.select_all();
  MemBuildIndex& external = index_collection_->get_external_anchor_index();
  int32_t entry = -1;
  if (!external.add_label(label.get_buffer(), label.nb_bytes(), entry, false) || entry < 0) {
    set_warning(kWarnExternalAnchorAgain, f_message_name(anchor.file), f_message_name(anchor.name));
    return;
  }
  const uint32_t position = anchor.position.offset;
  f_store_tag_value(external, entry, &position, kTagPosition, *this);
}

Outcome TavoGen::add_page_break(uint32_t position, uint8_t flag) {
  const uint32_t at = page_break_positions_.push(position);
  if (at == CombTable::kNoIndex) return Outcome::failure();
  if (page_break_flags_.push(flag != 0) == CombTable::kNoIndex) {
    // The lists stay parallel.
    page_break_positions_.truncate(at);
    return Outcome::failure();
  }
  return Outcome::success();
}

void TavoGen::add_guide_item(const String& title, const String& type, const String& href,
                             const String& onclick, int32_t code_page) {
  if (guide_text.get_encoding() == String::ENC_NONE)
    guide_text.set_encoding(static_cast<String::EEncoding>(code_page));
  if (title.is_empty()) {
    set_warning(kWarnGuideTitleEmpty);
    return;
  }
  if (type.is_empty()) {
    set_warning(kWarnGuideTypeEmpty);
    return;
  }
  if (version_index_ != 1) {
    add_guide_reference(title, type, href, onclick, code_page);
    return;
  }
  GuideItem item;
  String target(href);
  target.select_all();
  target.convert(String::ENC_UTF8);
  target.select_all();
  String decoded;
  decoded.set_encoding(String::ENC_UTF8);
  if (f_html_entities_code(target, decoded, false) || !decoded.is_empty()) target = decoded;
  const std::string text = utf8_of(target);
  const size_t hash = text.find('#');
  item.link.file = utf8_string(hash == std::string::npos ? text : text.substr(0, hash));
  item.link.name = utf8_string(hash == std::string::npos ? std::string() : text.substr(hash + 1));
  item.title = title;
  item.title.select_all();
  item.type = type;
  item.type.select_all();
  guide_items_.push_back(item);
}

void TavoGen::add_guide_reference(const String& title, const String& type, const String& href,
                                  const String& onclick, int32_t code_page) {
  // Values are escaped: a quote or "<" in a title would otherwise end the
  // attribute or open an element inside the guide.
  auto attribute = [](std::string& out, const char* name, const String& value) {
    String escaped;
    f_xml_string_code(value, escaped, true);
    out += ' ';
    out += name;
    out += "=\"";
    out += utf8_of(escaped);
    out += '"';
  };
  std::string element = "<reference";
  attribute(element, "title", title);
  attribute(element, "type", type);
  if (!href.is_empty()) attribute(element, "href", href);
  if (!onclick.is_empty()) attribute(element, "onclick", onclick);
  element += " />";
  String text = utf8_string(element);
  const String::EEncoding target = guide_text.get_encoding() != String::ENC_NONE
                                       ? guide_text.get_encoding()
                                       : static_cast<String::EEncoding>(code_page);
  text.convert(target);
  text.select_all();
  if (guide_text.is_empty()) {
    guide_text = text;
  } else {
    guide_text.select_all();
    guide_text.concat(text);
  }
  guide_text.select_all();
}
