// The minimal markup parser of book text: entities split from the bytes of
// one flow, read through an EBookEnumerator.
#include "TavoFormat/EBookParser.h"

#include <cstring>
#include <new>

#include "Foundation/Memory.h"
#include "TavoFormat/EBookBase.h"

namespace {

struct SNameCode {
  const char* name;
  uint32_t code;
};

// Names are matched in lower case.
constexpr SNameCode kNames[] = {
    {"html", TAG_HTML},
    {"body", TAG_BODY},
    {"title", TAG_TITLE},
    {"head", TAG_HEAD},
    {"br", TAG_BR},
    {"a", TAG_A},
    {"filepos", ATTR_FILEPOS},
    {"reference", TAG_REFERENCE},
    {"metadata", TAG_METADATA},
    {"type", ATTR_TYPE},
    {"guide", TAG_GUIDE},
    {"href", ATTR_HREF},
    {"onclick", ATTR_ONCLICK},
    {"dc:title", TAG_DC_TITLE},
    {"dc:language", TAG_DC_LANGUAGE},
};

bool is_space(int32_t c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

uint32_t name_code(const unsigned char* name, uint32_t length) {
  char lower[16];
  if (length == 0 || length >= sizeof lower) return kUnknownCode;
  for (uint32_t i = 0; i < length; ++i)
    lower[i] = static_cast<char>(name[i] >= 'A' && name[i] <= 'Z' ? name[i] + 32 : name[i]);
  lower[length] = 0;
  for (const SNameCode& entry : kNames)
    if (std::strcmp(entry.name, lower) == 0) return entry.code;
  return kUnknownCode;
}

// Collects bytes and appends them to a descriptor in chunks.
class ByteCollector {
 public:
  explicit ByteCollector(StrDescriptor& out) : out_(out) { out_.empty(); }
  ~ByteCollector() { flush(); }
  void add(uint8_t c) {
    if (used_ == sizeof chunk_) flush();
    chunk_[used_++] = c;
  }
  void flush() {
    if (used_) out_.concat(chunk_, used_);
    used_ = 0;
  }

 private:
  StrDescriptor& out_;
  unsigned char chunk_[256];
  uint32_t used_ = 0;
};

}  // namespace

LinkObj::~LinkObj() {
  f_free(bytes);
}

void LinkObj::release() {
  if (--use_count <= 0) delete this;
}

EBookParser::~EBookParser() = default;

void EBookParser::tweak_position(int32_t) {}

int32_t EBookParser::junk_tag_content() {
  bool closing = false;
  bool empty = false;
  if (get_cur_entity() != ENTITY_TAG) return 1;
  const uint32_t code = get_tag(closing, empty);
  if (closing || empty) return 1;
  uint32_t depth = 1;
  while (depth > 0) {
    const int32_t kind = get_next_entity();
    if (kind == ENTITY_NONE) return 0;
    if (kind != ENTITY_TAG || get_tag(closing, empty) != code || empty) continue;
    depth = closing ? depth - 1 : depth + 1;
  }
  return 1;
}

HTMLEBookParser::HTMLEBookParser(bool, bool) {}

HTMLEBookParser::~HTMLEBookParser() = default;

bool HTMLEBookParser::get_position(int32_t& position) {
  position = entity_;
  return true;
}

uint32_t HTMLEBookParser::get_tag(bool& closing, bool& empty) {
  closing = closing_;
  empty = empty_;
  return kind_ == ENTITY_TAG ? tag_ : 0;
}

const STagAttribute* HTMLEBookParser::get_attribute(uint32_t index) {
  return index < attributes_.get_count() ? &attributes_[index] : nullptr;
}

bool HTMLEBookParser::init(int32_t position, bool read_first) {
  set_position(position);
  if (position != 0 && read_first) get_next_entity();
  return true;
}

void HTMLEBookParser::set_position(int32_t position) {
  next_ = position;
  entity_ = position;
  buffer_ = nullptr;
  kind_ = ENTITY_NONE;
}

void HTMLEBookParser::attach(EBookBase* book, uint32_t flow) {
  buffer_ = nullptr;
  enumerator_.attach(book, flow);
}

void HTMLEBookParser::refresh_scope() {
  enumerator_.check_free_buffers(buffer_);
}

bool HTMLEBookParser::save_state(QLVStream&) {
  return false;
}
bool HTMLEBookParser::load_state(QLVStream&) {
  return false;
}

int32_t HTMLEBookParser::peek() {
  if (buffer_ && offset_ < buffer_->length) return buffer_->data[offset_];
  buffer_ = nullptr;
  if (next_ < 0 || !enumerator_.get_buffer(next_, buffer_, offset_)) return -1;
  enumerator_.check_free_buffers(buffer_);
  if (offset_ >= buffer_->length) {
    buffer_ = nullptr;
    return -1;
  }
  return buffer_->data[offset_];
}

void HTMLEBookParser::advance() {
  if (!buffer_) return;
  EBookBase* book = enumerator_.get_book();
  const uint32_t flow = enumerator_.get_flow();
  ++offset_;
  if (offset_ >= buffer_->length) {
    // A buffer that covers no position cannot move the reading on.
    next_ = buffer_->positions == 0
                ? -1
                : static_cast<int32_t>(int64_t{buffer_->position} + buffer_->positions);
    buffer_ = nullptr;
    return;
  }
  const int32_t base =
      book->translate_position_to_relbook(buffer_->record_start, buffer_->position, flow);
  next_ = book->translate_position_to_flowpos(buffer_->record_start,
                                              base + static_cast<int32_t>(offset_), flow);
}

bool HTMLEBookParser::skip_markup_declaration() {
  // At "!" or "?" after "<": a comment runs to "-->", anything else to ">".
  uint8_t last[3] = {0, 0, 0};
  bool comment = false;
  for (uint32_t n = 0;; ++n) {
    const int32_t c = peek();
    if (c < 0) return false;
    advance();
    last[0] = last[1];
    last[1] = last[2];
    last[2] = static_cast<uint8_t>(c);
    if (n == 2 && last[0] == '!' && last[1] == '-' && last[2] == '-') comment = true;
    if (c == '>' && (!comment || (n >= 5 && last[0] == '-' && last[1] == '-'))) return true;
  }
}

void HTMLEBookParser::read_tag() {
  StrDescriptor tag;
  {
    ByteCollector collect(tag);
    int32_t quote = 0;
    for (int32_t c = peek(); c >= 0; c = peek()) {
      advance();
      if (quote == 0 && c == '>') break;
      if (quote == 0 && (c == '"' || c == '\''))
        quote = c;
      else if (c == quote)
        quote = 0;
      collect.add(static_cast<uint8_t>(c));
    }
  }
  parse_tag_text(tag);
}

void HTMLEBookParser::parse_tag_text(const StrDescriptor& tag) {
  const unsigned char* bytes = tag.get_data();
  uint32_t n = tag.get_length();
  uint32_t i = 0;
  closing_ = n > 0 && bytes[0] == '/';
  empty_ = n > 1 && bytes[n - 1] == '/';
  if (empty_) --n;  // the slash of an empty tag ends the last value
  if (closing_) ++i;
  const uint32_t name_start = i;
  while (i < n && !is_space(bytes[i]) && bytes[i] != '/') ++i;
  tag_ = name_code(bytes + name_start, i - name_start);
  attributes_.empty();
  while (i < n) {
    while (i < n && (is_space(bytes[i]) || bytes[i] == '/')) ++i;
    const uint32_t start = i;
    while (i < n && !is_space(bytes[i]) && bytes[i] != '=' && bytes[i] != '/') ++i;
    if (i == start) break;
    STagAttribute* attribute = attributes_.new_top();
    if (!attribute) return;
    attribute->code = name_code(bytes + start, i - start);
    attribute->value.empty();
    while (i < n && is_space(bytes[i])) ++i;
    if (i >= n || bytes[i] != '=') continue;
    ++i;
    while (i < n && is_space(bytes[i])) ++i;
    uint32_t value_start = i;
    uint32_t value_end = i;
    if (i < n && (bytes[i] == '"' || bytes[i] == '\'')) {
      const unsigned char quote = bytes[i++];
      value_start = i;
      while (i < n && bytes[i] != quote) ++i;
      value_end = i;
      if (i < n) ++i;
    } else {
      while (i < n && !is_space(bytes[i])) ++i;
      value_end = i;
    }
    attribute->value.mid_of(tag, value_start, value_end - value_start);
  }
}

int32_t HTMLEBookParser::get_next_entity() {
  for (;;) {
    int32_t c = peek();
    kind_ = ENTITY_NONE;
    if (c < 0) return kind_;
    entity_ = next_;
    if (is_space(c)) {
      while (is_space(peek())) advance();
      kind_ = ENTITY_SPACE;
      return kind_;
    }
    if (c == '<') {
      advance();
      c = peek();
      if (c == '!' || c == '?') {
        if (!skip_markup_declaration()) return kind_;
        continue;
      }
      read_tag();
      kind_ = ENTITY_TAG;
      return kind_;
    }
    {
      ByteCollector collect(text_);
      for (; c >= 0 && c != '<' && !is_space(c); c = peek()) {
        collect.add(static_cast<uint8_t>(c));
        advance();
      }
    }
    kind_ = ENTITY_TEXT;
    return kind_;
  }
}

void f_compute_new_link_object(TagDescriber& parser, LinkObj*& link) {
  link = nullptr;
  uint32_t position = 0;
  StrDescriptor href;
  const bool numeric = parser.get_attr_value(ATTR_FILEPOS, position);
  if (!numeric && !parser.get_attr_value(ATTR_HREF, href)) return;
  if (!numeric && href.is_empty()) return;
  link = new (std::nothrow) LinkObj();
  if (!link) return;
  if (numeric) {
    link->kind = 3;
    link->position = static_cast<int32_t>(position);
  } else {
    link->kind = 1;
    link->texts[0] = href;
  }
}

IQLVAspEnvironment::~IQLVAspEnvironment() = default;
