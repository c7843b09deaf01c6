// RecordSetFieldBase: the column value reader (column coding in
// RecordSetFieldBase.h).
#include "TavoFormat/RecordSetFieldBase.h"

#include "TavoFormat/EmbeddedIndex.h"
#include "TavoFormat/IndexEntryControl.h"

namespace {

// Reads one value of an entry's column, or the entry's key, through two cursors on the same table.
// The column forms lead to the one taking an Index target, except that key pseudo-columns go to
// get_key_text. The reader keeps the selected entry, its base position and its place in the tag
// walk between calls, so rising value numbers continue the walk. Reading indent and style moves
// the table's shared current record, so it discards that selection.
constexpr uint8_t kTagPosition = 1;
constexpr uint8_t kTagIndent = 3;
constexpr uint8_t kTagStyle = 4;
constexpr uint32_t kTypeText = 0;
constexpr uint32_t kTypePosition = 1;
constexpr uint32_t kTypeNumber = 3;
constexpr uint32_t kTypePair = 4;
constexpr uint32_t kMaxPerElement = 256;

}  // namespace

RecordSetFieldBase::RecordSetFieldBase(const Index* index) : index_(const_cast<Index*>(index)) {
  if (index_ != nullptr) {
    value_cursor_ = std::make_unique<IndexEntryControl>(*index_);
    style_cursor_ = std::make_unique<IndexEntryControl>(*index_);
  }
}

// The cast picks the borrowing constructor; without it the delegation would choose this one again.
RecordSetFieldBase::RecordSetFieldBase(EmbeddedIndex* index)
    : RecordSetFieldBase(static_cast<const Index*>(index)) {
  embedded_ = index;
  if (embedded_ != nullptr) embedded_->add_ref();
}

RecordSetFieldBase::~RecordSetFieldBase() {
  // The cursors refer to the table, so they go before the reference that may be keeping it alive.
  value_cursor_.reset();
  style_cursor_.reset();
  if (embedded_ != nullptr) embedded_->release();
}

void RecordSetFieldBase::reset() {
  entry_ = IndexState{};
  selected_ = IndexState{};
  requested_ = IndexState{};
  last_value_number_ = 0xFFFFFFFFu;
  base_position_ = 0xFFFFFFFFu;
  base_position_read_ = false;
  per_element_ = 0xFFFFFFFFu;
  last_column_ = kNoColumn;
}

Outcome RecordSetFieldBase::get_column_value(const IndexState& entry, uint32_t column,
                                             Index* target, uint32_t value_number,
                                             StrDescriptor& text, uint32_t& number,
                                             uint32_t& number2, bool& end) const {
  end = false;
  if (entry.is_none() || entry.entry < 0 || !value_cursor_ || !value_cursor_->is_valid())
    return Outcome::failure();
  // 0x02030005, for example, splits into tag 5, type 0, kind 3 and, in the holder form, slot 2.
  const uint8_t tag = static_cast<uint8_t>(column & 0xFF);
  const uint32_t type = (column >> 8) & 0xFF;
  const uint32_t kind = (column >> 16) & 0xFF;
  IndexState base = entry;
  if (entry == requested_) {
    base = selected_;
  } else {
    requested_ = entry;
    value_cursor_->follow_to_base_orth(base);
  }
  // Someone else may have moved the table's current record since.
  const bool moved = index_->get_current_record_number() != static_cast<uint32_t>(selected_.record);
  if (!(base == selected_) || moved || selected_.is_none()) {
    if (value_cursor_->set_entry(base).failed()) {
      // requested_ already names the new entry here. If it stayed, a repeat of the call would take
      // the old selected_ as that entry's base form and return values of the wrong entry.
      selected_ = IndexState{};
      requested_ = IndexState{};
      return Outcome::failure();
    }
    selected_ = base;
    base_position_read_ = false;
    last_column_ = kNoColumn;
  }
  // From here on get_indent_style_attributes works on the base form, and so does get_entry() where
  // it is not overridden.
  entry_ = base;
  // Read once per selected entry. A missing tag 1 is remembered as 0xFFFFFFFF, so later calls fail
  // without another walk.
  if (type == kTypePosition && !base_position_read_) {
    uint32_t first = 0;
    base_position_ =
        f_read_tagged_values(*value_cursor_, kTagPosition, &first, 1) ? first : 0xFFFFFFFFu;
    base_position_read_ = true;
    last_column_ = kNoColumn;  // the tag walk moved
  }
  if (type == kTypePosition && base_position_ == 0xFFFFFFFFu) return Outcome::failure();

  uint32_t values[kMaxPerElement];
  uint32_t skip = value_number;
  // The walk resumes when the column is unchanged and the number does not go back: after value 3,
  // value 5 skips 2 and value 3 again skips 0. A smaller number reopens the tag group.
  if (column == last_column_ && last_value_number_ != 0xFFFFFFFFu &&
      value_number >= last_value_number_) {
    skip = value_number - last_value_number_;
  } else {
    uint32_t length = 0;
    uint32_t per_element = 0;
    // Cleared before the group is opened, so an absent or empty tag leaves no walk to resume.
    last_column_ = kNoColumn;
    if (value_cursor_->get_tagged_subgroup(tag, length, per_element).failed() || length == 0) {
      end = true;
      return Outcome::success();
    }
    per_element_ = per_element == 0 ? 1 : per_element;
  }
  for (uint32_t k = 0; k < skip; ++k) {
    if (value_cursor_->get_next_sub(values, per_element_).failed()) {
      end = true;
      last_column_ = kNoColumn;
      return Outcome::success();
    }
  }
  // Noted before decoding: the walk stands on this value even if its text cannot be read, so the
  // next call can count from here.
  last_column_ = column;
  last_value_number_ = value_number;
  if (value_cursor_->get_sub_internal(values, per_element_, false).failed()) {
    end = true;
    return Outcome::success();
  }
  switch (type) {
    case kTypeText:
      // Text of other kinds, or a cross-link with no target, succeeds with text left as the caller
      // passed it.
      if (kind == COLUMN_KIND_TABLE) {
        if (index_->get_pool_string(values[0], text, false).failed()) return Outcome::failure();
      } else if (kind == COLUMN_KIND_XLINK && target != nullptr) {
        const IndexState linked = target->follow_xlink(values[0]);
        if (linked.is_none() || target->get_entry_text(linked, text, false).failed())
          return Outcome::failure();
        // Following a link inside the same table can disturb this walk, so the next value reopens
        // the group.
        if (target == index_) last_column_ = kNoColumn;
      }
      break;
    case kTypePosition:
      // A base position of 1200 and a stored 35 give 1235.
      number = base_position_ + values[0];
      break;
    case kTypeNumber:
      number = values[0];
      break;
    case kTypePair:
      number = values[0];
      number2 = per_element_ > 1 ? values[1] : 0;
      break;
    default:
      break;
  }
  return Outcome::success();
}

Outcome RecordSetFieldBase::get_column_value(const IndexState& entry, uint32_t column,
                                             const KeyIndexHolder* holder, uint32_t value_number,
                                             StrDescriptor& text, uint32_t& number,
                                             uint32_t& number2, bool& end) const {
  Index* target = nullptr;
  const uint32_t type = (column >> 8) & 0xFF;
  const uint32_t kind = (column >> 16) & 0xFF;
  if (holder != nullptr && kind == COLUMN_KIND_XLINK && type == kTypeText)
    target = holder->get_key(column >> 24);
  return get_column_value(entry, column, target, value_number, text, number, number2, end);
}

Outcome RecordSetFieldBase::get_column_value(uint32_t column, const KeyIndexHolder* holder,
                                             StrDescriptor& text, uint32_t& number,
                                             uint32_t& number2, bool& end) const {
  return get_column_value(get_entry(), column, holder, 0, text, number, number2, end);
}

Outcome RecordSetFieldBase::get_column_value(const SColumnId& column, uint32_t value_number,
                                             StrDescriptor& text, uint32_t& number,
                                             uint32_t& number2, const KeyIndexHolder* holder,
                                             bool& end) const {
  text.empty();
  end = false;
  if (column.kind == COLUMN_KIND_KEY &&
      (column.key_marker == kKeyColumnPlain || column.key_marker == kKeyColumnNumbered)) {
    // A key pseudo-column has a single value, number 0.
    if (value_number > 0) {
      end = true;
      return Outcome::success();
    }
    return get_key_text(get_entry(), column.key_marker, text);
  }
  // A negative slot is packed as 0, which is also a real slot. The calls below then pass the
  // column's own target or a null holder, so that the key table in slot 0 is not read by mistake.
  const uint32_t composed =
      compose_column_slave_index(column.column, column.type, static_cast<uint32_t>(column.kind),
                                 column.key_slot < 0 ? 0 : static_cast<uint32_t>(column.key_slot));
  if (column.key_slot < 0 && column.target != nullptr)
    return get_column_value(get_entry(), composed, column.target, value_number, text, number,
                            number2, end);
  return get_column_value(get_entry(), composed, column.key_slot < 0 ? nullptr : holder,
                          value_number, text, number, number2, end);
}

Outcome RecordSetFieldBase::get_indent_style_attributes(uint32_t& indent, uint32_t& style) const {
  // Uses entry_ directly, not get_entry(), so entry_ must be set first, as get_key_text does.
  if (!style_cursor_ || !style_cursor_->is_valid() || style_cursor_->set_entry(entry_).failed())
    return Outcome::failure();
  uint32_t value = 0;
  if (f_read_tagged_values(*style_cursor_, kTagIndent, &value, 1)) indent = value;
  if (f_read_tagged_values(*style_cursor_, kTagStyle, &value, 1)) style = value;
  // The style cursor moved the table's current record under the value cursor.
  selected_ = IndexState{};
  // Cleared along with selected_, or the next read of the same entry would take the empty
  // selection as its base form.
  requested_ = IndexState{};
  return Outcome::success();
}

Outcome RecordSetFieldBase::apply_indent(StrDescriptor& text) const {
  uint32_t indent = 0, style = 0;
  if (get_indent_style_attributes(indent, style).failed()) return Outcome::failure();
  if (indent == 0) return Outcome::success();
  return Outcome::failure_if(!text.remove(0, indent));
}

Outcome RecordSetFieldBase::apply_indent_and_numbered(StrDescriptor& text) const {
  uint32_t indent = 0, style = 0;
  if (get_indent_style_attributes(indent, style).failed()) return Outcome::failure();
  if (indent != 0 && !text.remove(0, indent)) return Outcome::failure();
  // Four bits, so 0 to 15: style 0x40 gives mark 2 and a superscript two, 0xA0 gives mark 5 and "
  // (5)".
  const uint32_t mark = (style >> 5) & 0xF;
  if (mark == 0) return Outcome::success();
  if (mark <= 3) {
    // The superscript digits: U+00B9, U+00B2, U+00B3.
    static const uint32_t kSuperscripts[] = {0xB9, 0xB2, 0xB3};
    return Outcome::failure_if(!text.concat_wwchar(kSuperscripts[mark - 1]));
  }
  const unsigned char open[] = {' ', '('};
  const unsigned char close = ')';
  return Outcome::failure_if(
      !(text.concat(open, 2) && text.cat_num(mark, 10) && text.concat(&close, 1)));
}

Outcome RecordSetFieldBase::get_key_text(const IndexState& entry, int32_t marker,
                                         StrDescriptor& text) const {
  text.empty();
  if (index_ == nullptr || entry.is_none() || entry.entry < 0) return Outcome::failure();
  if (index_->get_entry_text(entry, text, false).failed()) return Outcome::failure();
  const IndexState kept = entry_;
  // The style reader takes its entry from entry_, so it is swapped in for the call and put back on
  // success and failure alike.
  entry_ = entry;
  const Outcome result =
      marker == kKeyColumnNumbered ? apply_indent_and_numbered(text) : apply_indent(text);
  entry_ = kept;
  return result;
}
