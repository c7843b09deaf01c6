/*
 * Turns a position in an index into display text. compile moves control_ to the entry, looks for a
 * tag 5 reference and keeps label_ compiled for the last reference read; the two text methods move
 * field_ to the entry themselves and read its columns through it. The formatted text depends on
 * compile running first, since that sets has_template_ and readies the label for this entry.
 */
#include "TavoFormat/IndexFormat.h"

#include "TavoFormat/EmbeddedIndex.h"
#include "TavoFormat/IndexEntryControl.h"

namespace {

constexpr uint8_t kTagTemplate = 5;
const char kIncorrectIdentifier[] = "error:incorrect identifier";

// Column 255 with the key kind addresses the key itself; the marker picks which form of it is
// read.
SColumnId key_column(int32_t marker) {
  SColumnId column;
  column.column = 255;
  column.kind = COLUMN_KIND_KEY;
  column.key_marker = marker;
  return column;
}

}  // namespace

IndexFormat::IndexFormat(const Index* index, const Index* column_index,
                         DictionarySearch* dictionary)
    : field_(index), label_(const_cast<Index*>(column_index), nullptr, dictionary) {
  // With a null index control_ stays empty, so compile fails and the formatted text is the error
  // text.
  if (index != nullptr) {
    control_ = std::make_unique<IndexEntryControl>(*index);
    // An index without a readable name keeps an empty one.
    static_cast<void>(index->get_index_name(name_));
  }
}

IndexFormat::IndexFormat(EmbeddedIndex* index, EmbeddedIndex* column_index)
    : field_(index), label_(nullptr, column_index, nullptr) {
  if (index != nullptr) {
    control_ = std::make_unique<IndexEntryControl>(*index);
    // An index without a readable name keeps an empty one.
    static_cast<void>(index->get_index_name(name_));
  }
}

IndexFormat::~IndexFormat() = default;

void IndexFormat::empty() {
  field_.reset();
  used_ = 0;
  // Dropping the remembered reference makes the next entry with a template compile its label
  // again; control_ and name_ are kept.
  template_ref_ = 0xFFFFFFFFu;
  compile_result_ = FormatLabel::kCompileOk;
  has_template_ = false;
}

Outcome IndexFormat::compile(const IndexState& state, const StrDescriptor& switch_column) {
  has_template_ = false;
  if (!control_ || !control_->is_valid() || control_->set_entry(state).failed())
    return Outcome::failure();
  uint32_t length = 0, per_element = 0;
  // A tag that cannot be read and an empty one both count as no template: success, with
  // has_template_ still false.
  if (control_->get_tagged_subgroup(kTagTemplate, length, per_element).failed() || length == 0)
    return Outcome::success();
  has_template_ = true;
  uint32_t reference = 0;
  if (control_->get_next_sub(&reference, 1).failed()) return Outcome::failure();
  // Entries read in the order of references 7, 7, 9 compile twice. The result is kept with the
  // reference, so a template that failed fails again without a second compile.
  if (reference != template_ref_) {
    StrDescriptor text;
    if (control_->get_pool_string(reference, text, false).failed()) {
      template_ref_ = 0xFFFFFFFFu;
      return Outcome::failure();
    }
    template_ref_ = reference;
    compile_result_ =
        label_.compile(text.get_data(), text.get_length(), control_->get_object_id(), name_,
                       switch_column.get_data(), switch_column.get_length(), true);
  }
  return Outcome::failure_if(compile_result_ == FormatLabel::kCompileError);
}

void IndexFormat::get_formatted_entry_text(StrDescriptor& out, const IndexState& state,
                                           const StrDescriptor& switch_column) {
  out.empty();
  if (compile(state, switch_column).failed()) {
    out.concat(reinterpret_cast<const unsigned char*>(kIncorrectIdentifier),
               sizeof kIncorrectIdentifier - 1);
    return;
  }
  field_.set_entry(state);
  uint32_t number = 0, number2 = 0;
  bool end = false;
  if (!has_template_) {
    // A key that cannot be read or marked shows nothing rather than part of it.
    if (field_
            .get_column_value(key_column(kKeyColumnNumbered), 0, out, number, number2, nullptr, end)
            .failed())
      out.empty();
    return;
  }
  used_ = 0;
  label_.apply_format(output_, used_, kOutputSize, field_);
  out.concat(output_, used_);
}

void IndexFormat::get_entry_text(StrDescriptor& out, const IndexState& state) {
  field_.set_entry(state);
  uint32_t number = 0, number2 = 0;
  bool end = false;
  if (field_.get_column_value(key_column(kKeyColumnPlain), 0, out, number, number2, nullptr, end)
          .failed())
    out.empty();
}
