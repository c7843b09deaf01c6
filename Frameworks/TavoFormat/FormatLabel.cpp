// FormatLabel: the label template compiler and the formatter of entries
// (template language in FormatLabel.h).
#include "TavoFormat/FormatLabel.h"

#include <cstring>

#include "Foundation/Memory.h"
#include "TavoFormat/DictionarySearch.h"
#include "TavoFormat/EmbeddedIndex.h"
#include "TavoFormat/RecordSetFieldBase.h"

namespace {

constexpr uint8_t kQuote = '\'';
constexpr uint8_t kBar = '|';
constexpr uint8_t kKeyTag = 255;
// Most values of one column a label shows.
constexpr uint32_t kMaxValues = 4096;

// A label whose identifiers are never resolved (syntax checks only).
class SyntaxLabel : public FormatLabel {
 public:
  Outcome get_id(uint32_t, const StrDescriptor&, const uint8_t*, uint32_t, SColumnId&) override {
    return Outcome::failure();
  }
};

}  // namespace

FormatLabel::~FormatLabel() {
  f_free(buffer_);
}

bool FormatLabel::set_format(uint32_t length) {
  empty();
  if (length == 0) return true;
  buffer_ = static_cast<uint8_t*>(f_alloc(length));
  if (buffer_ == nullptr) return false;
  capacity_ = length;
  return true;
}

void FormatLabel::empty() {
  f_free(buffer_);
  buffer_ = nullptr;
  used_ = 0;
  capacity_ = 0;
  elements_.empty();
}

void FormatLabel::add_element(int32_t kind, const SColumnId& column, const uint8_t* text,
                              uint32_t length) {
  SFormatElem element;
  element.kind = kind;
  element.column = column;
  element.text = text;
  element.length = length;
  // Out of memory drops the element; compiling goes on.
  elements_.push(element);
}

bool FormatLabel::read_identifier(const uint8_t*& text, uint32_t& length) {
  const uint32_t start = used_;
  while (position_ < template_length_ && m_format_isalnum(template_[position_])) {
    if (used_ < capacity_) buffer_[used_++] = template_[position_];
    ++position_;
  }
  text = buffer_ + start;
  length = used_ - start;
  return length > 0;
}

bool FormatLabel::read_string(bool separator, const uint8_t*& text, uint32_t& length) {
  text = buffer_ + used_;
  length = 0;
  if (position_ >= template_length_) return false;
  const uint32_t start = used_;
  bool quoted = false;
  auto add = [&](uint8_t c) {
    if (used_ < capacity_) buffer_[used_++] = c;
  };
  for (;;) {
    if (position_ >= template_length_) {
      // The end closes literal text, never a quote nor a separator.
      if (quoted || separator) return false;
      break;
    }
    const uint8_t c = template_[position_];
    const bool doubled =
        c == kQuote && position_ + 1 < template_length_ && template_[position_ + 1] == kQuote;
    if (doubled) {
      add(kQuote);
      position_ += 2;
      continue;
    }
    if (quoted) {
      ++position_;
      if (c == kQuote) {
        quoted = false;
      } else {
        add(c);
      }
      continue;
    }
    if (c == kQuote) {
      if (position_ + 1 >= template_length_) return false;  // a quote as the last character
      quoted = true;
      ++position_;
      continue;
    }
    if (!separator && m_format_isal(c)) break;  // an identifier starts here
    ++position_;
    if (separator && c == kBar) break;
    add(c);
  }
  text = buffer_ + start;
  length = used_ - start;
  return true;
}

bool FormatLabel::read_separator(const uint8_t*& text, uint32_t& length) {
  if (position_ >= template_length_ || template_[position_] != kBar) return false;
  ++position_;
  return read_string(true, text, length);
}

int FormatLabel::compile(const uint8_t* text, uint32_t length, uint32_t object_id,
                         const StrDescriptor& context, const uint8_t* switch_name,
                         uint32_t switch_length, bool build) {
  if (!set_format(length) || (text == nullptr && length != 0)) return kCompileError;
  template_ = text;
  template_length_ = length;
  position_ = 0;
  int result = kCompileOk;
  const SColumnId none;
  while (position_ < template_length_ && result != kCompileError) {
    const uint8_t* piece = nullptr;
    uint32_t piece_length = 0;
    if (!m_format_isal(template_[position_])) {
      if (!read_string(false, piece, piece_length)) {
        result = kCompileError;
      } else if (build) {
        add_element(ELEMENT_LITERAL, none, piece, piece_length);
      }
      continue;
    }
    (void)read_identifier(piece, piece_length);  // not empty: it starts with a letter
    SColumnId column;
    if (build) {
      if (get_id(object_id, context, piece, piece_length, column).failed()) {
        result = kCompileError;
        continue;
      }
      add_element(ELEMENT_COLUMN, column, piece, piece_length);
    }
    if (position_ + 1 < template_length_ && template_[position_] == ' ' &&
        template_[position_ + 1] == kBar) {
      result = kCompileWarning;
    } else if (position_ < template_length_ && template_[position_] == kBar) {
      if (!read_separator(piece, piece_length)) {
        result = kCompileError;
      } else if (build) {
        add_element(ELEMENT_SEPARATOR, column, piece, piece_length);
      }
    }
  }
  template_ = nullptr;
  if (result == kCompileError) return result;
  if (switch_column(object_id, context, switch_name, switch_length).failed()) return kCompileError;
  return result;
}

int FormatLabel::check_syntax(const StrDescriptor& text) {
  SyntaxLabel label;
  return label.compile(text.get_data(), text.get_length(), 0xFFFFFFFFu, StrDescriptor(), nullptr, 0,
                       false);
}

Outcome FormatLabel::switch_column(uint32_t object_id, const StrDescriptor& context,
                                   const uint8_t* name, uint32_t length) {
  if (name == nullptr || length == 0 || elements_.get_count() == 0) return Outcome::success();
  SColumnId resolved;
  if (get_id(object_id, context, name, length, resolved).failed()) return Outcome::failure();
  if (resolved.kind == COLUMN_KIND_NONE) return Outcome::success();
  int32_t first = -1, last = -1;
  for (uint32_t i = 0; i < elements_.get_count(); ++i) {
    const SFormatElem& element = elements_[i];
    if (element.kind != ELEMENT_COLUMN) continue;
    if (first < 0) first = static_cast<int32_t>(i);
    if (element.column == resolved) last = static_cast<int32_t>(i);
  }
  if (first >= 0 && last >= 0 && first != last) {
    elements_[static_cast<uint32_t>(first)].partner = last;
    elements_[static_cast<uint32_t>(last)].partner = first;
  }
  return Outcome::success();
}

void FormatLabel::m_format_strcat(const uint8_t* piece, uint32_t length, uint8_t* out,
                                  uint32_t& used, uint32_t capacity) {
  if (piece == nullptr || out == nullptr) return;
  for (uint32_t i = 0; i < length && uint64_t{length} + used < capacity; ++i)
    out[used++] = piece[i];
}

int FormatLabel::m_format_strcmp(const uint8_t* a, uint32_t a_length, const uint8_t* b,
                                 uint32_t b_length) {
  const uint32_t common = a_length < b_length ? a_length : b_length;
  for (uint32_t i = 0; i < common; ++i) {
    if (a[i] != b[i]) return a[i] > b[i] ? 1 : 2;
  }
  if (a_length == b_length) return 0;
  return a_length > b_length ? 1 : 2;
}

// ---- Labels of index entries -------------------------------------------------------

FormatLabelForIndex::FormatLabelForIndex(Index* column_index, EmbeddedIndex* embedded_column_index,
                                         DictionarySearch* dictionary)
    : embedded_(embedded_column_index), column_index_(column_index), dictionary_(dictionary) {
  if (embedded_ != nullptr) embedded_->add_ref();
}

FormatLabelForIndex::~FormatLabelForIndex() {
  if (embedded_ != nullptr) embedded_->release();
}

Outcome FormatLabelForIndex::get_id(uint32_t object_id, const StrDescriptor& context,
                                    const uint8_t* identifier, uint32_t length, SColumnId& out) {
  out = SColumnId{};
  const StrDescriptor name(identifier, length);
  if (length == 4 && std::memcmp(identifier, "orth", 4) == 0) {
    out.column = kKeyTag;
    out.kind = COLUMN_KIND_KEY;
    out.key_marker = kKeyColumnNumbered;
    return Outcome::success();
  }
  Index* naming = column_index_ != nullptr ? column_index_ : embedded_;
  if (naming == nullptr) return Outcome::failure();
  EDatabaseColumnType type = COLUMN_STRINGS;
  const uint8_t tag = EmbeddedIndex::s_find_column(name, naming, type, object_id);
  if (tag != EmbeddedIndex::kNoTag) {
    out.column = tag;
    out.type = type;
    out.kind = COLUMN_KIND_TABLE;
    return Outcome::success();
  }
  if (embedded_ != nullptr && holder_.get_xlink_column_id(embedded_, name, out, context))
    return Outcome::success();
  if (dictionary_ != nullptr) {
    Index* target = nullptr;
    const int32_t link = dictionary_->getXlinkColumnId(name, target);
    if (link < 0) return Outcome::failure();
    out = SColumnId{};
    out.column = static_cast<uint8_t>(link);
    out.kind = COLUMN_KIND_XLINK;
    out.target = target;
    return Outcome::success();
  }
  return Outcome::failure();
}

void FormatLabelForIndex::append_column(const SFormatElem& column, const SFormatElem* separator,
                                        uint8_t* out, uint32_t& used, uint32_t capacity,
                                        const RecordSetFieldBase& field) {
  const uint32_t limit =
      (separator != nullptr && column.column.kind != COLUMN_KIND_KEY) ? kMaxValues : 1;
  for (uint32_t v = 0; v < limit; ++v) {
    StrDescriptor text;
    uint32_t number = 0, number2 = 0;
    bool end = false;
    if (field.get_column_value(column.column, v, text, number, number2, &holder_, end).failed() ||
        end)
      return;
    if (v > 0) m_format_strcat(separator->text, separator->length, out, used, capacity);
    if (column.column.kind == COLUMN_KIND_KEY || column.column.type == 0) {
      m_format_strcat(text.get_data(), text.get_length(), out, used, capacity);
    } else {
      StrDescriptor digits;
      digits.cat_num(number, 10);
      m_format_strcat(digits.get_data(), digits.get_length(), out, used, capacity);
    }
  }
}

uint32_t FormatLabelForIndex::apply_format(uint8_t* out, uint32_t& used, uint32_t capacity,
                                           const RecordSetFieldBase& field) {
  const uint32_t start = used;
  const uint32_t count = elements_.get_count();
  auto separator_after = [&](uint32_t i) -> const SFormatElem* {
    return i + 1 < count && elements_[i + 1].kind == ELEMENT_SEPARATOR ? &elements_[i + 1]
                                                                       : nullptr;
  };
  for (uint32_t i = 0; i < count; ++i) {
    const SFormatElem& element = elements_[i];
    if (element.kind == ELEMENT_LITERAL) {
      m_format_strcat(element.text, element.length, out, used, capacity);
      continue;
    }
    if (element.kind != ELEMENT_COLUMN) continue;
    // A switched column shows its partner, with the partner's separator.
    const uint32_t shown = element.partner >= 0 ? static_cast<uint32_t>(element.partner) : i;
    append_column(elements_[shown], separator_after(shown), out, used, capacity, field);
    if (separator_after(i) != nullptr) ++i;
  }
  return used - start;
}
