// What a book reads from its own header markup: whether it is markup at
// all, where its first page starts, and its guide, title and language.
#include <memory>
#include <new>

#include "Foundation/Language.h"
#include "TavoFormat/EBookBase.h"
#include "TavoFormat/EBookParser.h"
#include "TavoFormat/HTMLEBookParser.h"

namespace {

constexpr int32_t kFirstPageBudget = 100;
constexpr int32_t kTocScanReach = 2048;

// A parser attached to flow 0 of book at position 0; null when none can be
// made.
std::unique_ptr<EBookParser> make_parser(EBookBase* book) {
  std::unique_ptr<EBookParser> parser = f_make_unique<HTMLEBookParser>(true, false);
  if (!parser) return nullptr;
  parser->attach(book, 0);
  (void)parser->init(0, false);  // cannot fail without recovery
  return parser;
}

bool is_text_kind(int32_t kind) {
  return kind == ENTITY_TEXT || kind == ENTITY_TEXT_ALT;
}

bool named(const StrDescriptor& name, const char* text) {
  return name.compare(reinterpret_cast<const unsigned char*>(text),
                      static_cast<uint32_t>(std::char_traits<char>::length(text)), false) == 0;
}

StrDescriptor descriptor_of(const char* text) {
  return StrDescriptor(text, static_cast<uint32_t>(std::char_traits<char>::length(text)));
}

// A guide element from the current REFERENCE tag; false when it carries
// neither a numeric position nor a link text.
bool read_reference(EBookParser& parser, EBookBase::SNamedElement& element) {
  element = EBookBase::SNamedElement();
  element.type = EBookBase::NE_GUIDE;
  parser.get_attr_value(TAG_TITLE, element.target);
  parser.get_attr_value(ATTR_TYPE, element.name);
  uint32_t position = 0;
  if (parser.get_attr_value(ATTR_FILEPOS, position)) {
    element.position = static_cast<int32_t>(position);
    return true;
  }
  element.position = -1;
  parser.get_attr_value(ATTR_HREF, element.link);
  if (element.link.is_empty()) {
    parser.get_attr_value(ATTR_ONCLICK, element.link);
    element.position = -2;
  }
  return !element.link.is_empty();
}

}  // namespace

bool EBookBase::is_html(bool& flag) {
  flag = false;
  std::unique_ptr<EBookParser> parser = make_parser(this);
  if (!parser) return false;
  for (;;) {
    const int32_t kind = parser->get_next_entity();
    if (kind == ENTITY_TAG) {
      bool closing = false;
      bool empty = false;
      flag = parser->get_tag(closing, empty) == TAG_HTML;
      break;
    }
    if (kind == ENTITY_NONE || is_text_kind(kind)) break;
  }
  return true;
}

int32_t EBookBase::get_first_page_start_position() {
  const int32_t content_type = find_content_type();
  if (content_type == 1) return 0;
  if (content_type != 2) return -1;
  std::unique_ptr<EBookParser> parser = make_parser(this);
  if (!parser) return -1;
  int32_t budget = kFirstPageBudget;
  bool in_metadata = false;
  while (budget > 0) {
    // The page starts where the body start tag does: the position before
    // the entity is read.
    int32_t position = -1;
    parser->get_position(position);
    const int32_t kind = parser->get_next_entity();
    if (kind == ENTITY_NONE) return -1;
    if (kind == ENTITY_TAG) {
      bool closing = false;
      bool empty = false;
      const uint32_t code = parser->get_tag(closing, empty);
      if (code == TAG_BODY && !closing) return position;
      if (code == TAG_METADATA) {
        in_metadata = !closing;
        continue;
      }
      if (!in_metadata && code != TAG_REFERENCE && code != TAG_GUIDE) --budget;
    } else if (is_text_kind(kind) && !in_metadata) {
      --budget;
    }
  }
  return -1;
}

namespace {

// Scans the header markup for the guide, title and language (steps of
// parse_oeb_header up to the end of the head).
struct HeaderScan {
  EBookParser& parser;
  CombStorage<EBookBase::SNamedElement>& elements;
  StrDescriptor* title;
  uint16_t* language;

  void run() {
    bool in_title = false;
    bool in_guide = false;
    bool want_language = false;
    for (;;) {
      const int32_t kind = parser.get_next_entity();
      if (kind == ENTITY_NONE) return;
      if (is_text_kind(kind)) {
        const StrDescriptor& text = parser.get_text();
        if (in_title && title) title->concat(text);
        if (want_language) {
          *language = f_find_lid(reinterpret_cast<const char*>(text.get_data()), text.get_length());
          want_language = false;
        }
        continue;
      }
      if (kind == ENTITY_SPACE) {
        if (in_title && title) title->concat(' ', 1);
        continue;
      }
      if (kind != ENTITY_TAG) continue;
      bool closing = false;
      bool empty = false;
      switch (parser.get_tag(closing, empty)) {
        case TAG_BODY:
          return;
        case TAG_HEAD:
          if (closing) return;
          break;
        case TAG_DC_TITLE:
          in_title = !closing;
          break;
        case TAG_DC_LANGUAGE:
          if (language && !closing) want_language = true;
          break;
        case TAG_GUIDE:
          in_guide = !closing;
          break;
        case TAG_REFERENCE:
          if (in_guide && !closing && !add_reference()) return;
          break;
        case TAG_METADATA:
          if (!closing && !add_info()) return;
          break;
        default:
          break;
      }
    }
  }

  // False when the list cannot grow.
  bool add_reference() {
    EBookBase::SNamedElement element;
    if (!read_reference(parser, element)) return true;
    return elements.push(element) != CombTable::kNoIndex;
  }

  bool add_info() {
    StrDescriptor href;
    uint32_t position = 0;
    if (!parser.get_attr_value(ATTR_HREF, href) || !parser.get_attr_value(ATTR_FILEPOS, position))
      return true;
    EBookBase::SNamedElement element;
    element.type = EBookBase::NE_GUIDE;
    element.name = descriptor_of("eBook Info");
    element.target = element.name;
    element.position = static_cast<int32_t>(position);
    return elements.push(element) != CombTable::kNoIndex;
  }
};

}  // namespace

bool EBookBase::parse_oeb_header(CombStorage<SNamedElement>& elements, StrDescriptor* title,
                                 uint16_t* language, bool derive_start) {
  if (find_content_type() != 2) return true;
  if (title) title->empty();
  std::unique_ptr<EBookParser> parser = make_parser(this);
  if (!parser) return false;
  HeaderScan{*parser, elements, title, language}.run();

  const int32_t start = get_nrvn_start_reading_location();
  if (start != -1) {
    SNamedElement element;
    element.type = NE_GUIDE;
    element.name = descriptor_of("start_reading");
    element.position = start;
    elements.push(element);
  } else if (derive_start) {
    derive_start_reading(*parser, elements);
  }
  (void)parser->init(0, false);  // cannot fail without recovery
  return true;
}

void EBookBase::derive_start_reading(EBookParser& parser, CombStorage<SNamedElement>& elements) {
  // The last element of each name, text positions only.
  const uint32_t kNone = 0xFFFFFFFFu;
  uint32_t start = kNone, first_page = kNone, toc = kNone;
  for (uint32_t i = 0; i < elements.get_count(); ++i) {
    const SNamedElement& element = elements[i];
    if (element.position < 0) continue;
    if (named(element.name, "start")) start = i;
    if (named(element.name, "other.ms-firstpage")) first_page = i;
    if (named(element.name, "toc")) toc = i;
  }
  const uint32_t chosen = start != kNone ? start : first_page;
  if (chosen != kNone) {
    SNamedElement element = elements[chosen];
    element.name = descriptor_of("start_reading");
    element.target.empty();
    elements.push(element);
    return;
  }
  if (toc == kNone) return;
  const int32_t from = elements[toc].position;
  const int64_t half = size() / 2;
  (void)parser.init(from, false);  // cannot fail without recovery
  for (;;) {
    const int32_t kind = parser.get_next_entity();
    int32_t position = -1;
    parser.get_position(position);
    if (kind == ENTITY_NONE || position < from || int64_t{position} > int64_t{from} + kTocScanReach)
      return;
    if (kind != ENTITY_TAG) continue;
    bool closing = false;
    bool empty = false;
    const uint32_t code = parser.get_tag(closing, empty);
    if (code == TAG_BODY && closing) return;
    if (code != TAG_A || closing) continue;
    LinkObj* link = nullptr;
    f_compute_new_link_object(parser, link);
    if (!link) continue;
    const int64_t target = link->position;
    const bool found = link->kind == 3 && target > 0 && target < 0xFFFFFFFF && target < half &&
                       (from > half || target > from);
    link->release();
    if (!found) continue;
    SNamedElement element;
    element.type = NE_GUIDE;
    element.name = descriptor_of("start_reading");
    element.position = static_cast<int32_t>(target);
    elements.push(element);
    return;
  }
}
