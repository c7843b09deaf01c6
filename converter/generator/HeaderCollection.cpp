// HeaderCollection: the EXTH items with their budget and reports.
#include "converter/generator/HeaderCollection.h"

#include <mutex>
#include <string>

#include "converter/generator/RandomSource.h"
#include "converter/startup/ModuleObjects.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

struct Label {
  uint32_t type;
  const char* text;
};

// Fixed-width field names, blanks included, as the messages show them.
constexpr Label kLabels[] = {
    {99, "dc:Title        "},      {100, "dc:Creator      "}, {101, "dc:Publisher    "},
    {102, "Imprint         "},     {103, "dc:Description  "}, {104, "ISBN            "},
    {105, "dc:Subject      "},     {106, "dc:Date         "}, {107, "Review          "},
    {108, "dc:Contributor  "},     {109, "dc:Rights       "}, {110, "BASICCode       "},
    {111, "dc:Type         "},     {112, "dc:Source       "}, {116, "Start reading   "},
    {117, "Adult only      "},     {118, "Retail price    "}, {119, "Retail currency "},
    {122, "fixed-layout    "},     {123, "book-type       "}, {124, "orientation-lock "},
    {126, "original-resolution "}, {127, "zero-gutter     "}, {128, "zero-margin     "},
    {132, "region-mag  "},         {200, "Short dic label "}, {528, "override-brevel-fonts "},
};

constexpr uint32_t kReview = 107;
constexpr uint32_t kDescription = 103;

// The largest byte count up to keep at which text can be cut without
// splitting a character: UTF-8 backs off over continuation bytes, UTF-16
// to a whole unit and off a lead surrogate; other code pages cut anywhere.
uint32_t character_boundary(const String& text, uint32_t keep) {
  const unsigned char* b = text.get_buffer();
  if (!b || keep == 0) return 0;
  if (text.get_encoding() == String::ENC_UTF8) {
    while (keep > 0 && (b[keep] & 0xC0) == 0x80) --keep;
    return keep;
  }
  if (text.get_type() == String::ST_UTF16) {
    keep &= ~1u;
    if (keep >= 2) {
      uint16_t unit = static_cast<uint16_t>(b[keep - 2] | (b[keep - 1] << 8));
      if (unit >= 0xD800 && unit <= 0xDBFF) keep -= 2;
    }
    return keep;
  }
  return keep;
}

}  // namespace

HeaderCollection::HeaderCollection() : unique_id_(f_random_u32()) {}

HeaderCollection::~HeaderCollection() = default;

HeaderCollection& HeaderCollection::operator=(const HeaderCollection& other) {
  Guard guard(gHeaderCollectionLock);
  if (&other == this) return *this;
  // An assignment cannot report: out of memory leaves the tables incomplete.
  (void)number_values_.copy(other.number_values_);
  (void)number_types_.copy(other.number_types_);
  (void)text_values_.copy(other.text_values_);
  (void)text_types_.copy(other.text_types_);
  title_ = other.title_;
  database_name_ = other.database_name_;
  unique_id_ = other.unique_id_;
  return *this;
}

uint32_t HeaderCollection::get_unique_id() {
  Guard guard(gHeaderCollectionLock);
  return unique_id_;
}

void HeaderCollection::set_title(const String& title) {
  Guard guard(gHeaderCollectionLock);
  title_ = title;
  report_item(title_, static_cast<EExtraHeaderDataType>(99));
}

const String& HeaderCollection::get_title() {
  Guard guard(gHeaderCollectionLock);
  return title_;
}

void HeaderCollection::set_database_name(const String& name) {
  Guard guard(gHeaderCollectionLock);
  database_name_ = name;
}

const String& HeaderCollection::get_database_name() {
  Guard guard(gHeaderCollectionLock);
  return database_name_;
}

const char* HeaderCollection::label_of(uint32_t type) {
  for (const Label& l : kLabels)
    if (l.type == type) return l.text;
  return nullptr;
}

bool HeaderCollection::apply_budget(uint64_t total) {
  if (total <= kBudget) return true;
  // The last review and the last description are the candidates.
  uint32_t candidates[2] = {CombTable::kNoIndex, CombTable::kNoIndex};
  for (uint32_t i = 0; i < text_types_.get_count() && i < text_values_.get_count(); ++i) {
    if (text_types_[i] == kReview) candidates[0] = i;
    if (text_types_[i] == kDescription) candidates[1] = i;
  }
  for (uint32_t c : candidates) {
    if (c == CombTable::kNoIndex) continue;
    String& value = text_values_[c];
    const uint32_t size = value.nb_bytes();
    const uint64_t excess = total - kBudget;
    uint32_t keep = size > excess ? static_cast<uint32_t>(size - excess) : 0;
    keep = character_boundary(value, keep);
    String cut;
    if (keep > 0) cut.copy(value.get_buffer(), keep, value.get_encoding());
    cut.set_encoding(value.get_encoding());
    cut.select_all();
    value = cut;
    total -= size - value.nb_bytes();
    set_warning(kWarnTruncated);
    if (total <= kBudget) return true;
  }
  set_error(kErrTooMuch);
  return false;
}

void HeaderCollection::add_text_item(const String& value, EExtraHeaderDataType type,
                                     int32_t code_page) {
  Guard guard(gHeaderCollectionLock);
  const uint32_t n = text_values_.get_count();
  if (text_values_.push(value) == CombTable::kNoIndex) return;
  if (text_types_.push(type) == CombTable::kNoIndex) {
    text_values_.truncate(n);
    return;
  }
  text_values_[n].convert(code_page);
  text_values_[n].select_all();
  uint64_t total = 0;
  for (uint32_t i = 0; i < text_values_.get_count(); ++i) total += text_values_[i].nb_bytes();
  if (!apply_budget(total)) return;
  report_item(text_values_[n], type);
}

void HeaderCollection::add_number_item(uint32_t value, EExtraHeaderDataType type) {
  Guard guard(gHeaderCollectionLock);
  const uint32_t n = number_values_.get_count();
  if (number_values_.push(value) == CombTable::kNoIndex) return;
  if (number_types_.push(type) == CombTable::kNoIndex) {
    number_values_.truncate(n);
    return;
  }
  uint64_t total = 4ull * number_values_.get_count();
  for (uint32_t i = 0; i < text_values_.get_count(); ++i) total += text_values_[i].nb_bytes();
  if (!apply_budget(total)) return;
  report_number_item(value, type);
}

void HeaderCollection::report_item(const String& value, EExtraHeaderDataType type) {
  Guard guard(gHeaderCollectionLock);
  const char* label = label_of(type);
  if (!label) return;
  String utf8(value);
  utf8.convert(String::ENC_UTF8);
  std::string text(label);
  text += '"';
  if (utf8.get_buffer())
    text.append(reinterpret_cast<const char*>(utf8.get_buffer()), utf8.nb_bytes());
  text += '"';
  String parameter;
  parameter.copy(text.data(), static_cast<uint32_t>(text.size()), String::ENC_UTF8);
  parameter.select_all();
  const int id = register_name(parameter, PERSIST_SHORT);
  set_info(kInfoAdded, static_cast<uint32_t>(id));
}

void HeaderCollection::report_number_item(uint32_t value, EExtraHeaderDataType type) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  do {
    hex.insert(hex.begin(), kDigits[value & 15]);
    value >>= 4;
  } while (value != 0);
  String text;
  text.copy(hex.data(), static_cast<uint32_t>(hex.size()), String::ENC_UTF8);
  text.select_all();
  report_item(text, type);
}
