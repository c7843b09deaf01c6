#include "TavoFormat/QLVInterpretText.h"

#include <cstring>

namespace {

// Every table grows by teeth of 16 elements after construction.
constexpr uint8_t kTableShift = 4;
// The compiler compares a new string with the last few of the table.
constexpr uint32_t kStringReuseWindow = 3;

}  // namespace

QLVInterpretText::QLVInterpretText() : packer_(kPackLimit) {
  functions_.setup(sizeof(SFunctionDesc), kTableShift);
  declarations_.setup(sizeof(SDeclaration), kTableShift);
}

QLVInterpretText::~QLVInterpretText() = default;

QLVInterpretText* QLVInterpretText::create() {
  QLVInterpretText* text = f_make<QLVInterpretText>().release();
  if (text) text->counted_ = true;
  return text;
}

void QLVInterpretText::release() {
  if (references_ > 0 && --references_ == 0 && counted_) delete this;
}

bool QLVInterpretText::is_empty() const {
  return declarations_.get_count() == 0 && functions_.get_count() == 0 && code_.get_count() == 0 &&
         strings_.get_count() == 0;
}

// ---- Compile side -------------------------------------------------------------

void QLVInterpretText::start_instr(const SQLVInstrOpCode& instr) {
  append_coded_arg(instr.word);
}

void QLVInterpretText::append_coded_arg(uint32_t value) {
  if (failed_) return;
  grow_failed(code_.push(value) != CombTable::kNoIndex);
}

void QLVInterpretText::append_numeric_arg(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  append_coded_arg(static_cast<uint32_t>(bits));
  append_coded_arg(static_cast<uint32_t>(bits >> 32));
}

void QLVInterpretText::append_string_literal_arg(const StrDescriptor& text) {
  const uint32_t index = store_string(text, false, true);
  append_coded_arg(index);
}

void QLVInterpretText::append_string_literal_arg(const unsigned char* bytes, uint32_t length) {
  StrDescriptor text;
  if (length && !text.attach(bytes, length)) {
    failed_ = 1;
    return;
  }
  append_string_literal_arg(text);
}

uint32_t QLVInterpretText::store_string(const StrDescriptor& text, bool always_append, bool pack) {
  if (failed_) return 0;
  const uint32_t count = strings_.get_count();
  if (!always_append) {
    const uint32_t first = count > kStringReuseWindow ? count - kStringReuseWindow : 0;
    for (uint32_t i = first; i < count; ++i)
      if (strings_[i] == text) return i;
  }
  StrDescriptor* slot = strings_.new_top();
  if (!slot) {
    failed_ = 1;
    return 0;
  }
  // The stored copy must not view the caller's bytes (book buffers, lexer
  // parts): packing copies it, and so does making it sole-owned.
  *slot = text;
  if (pack)
    packer_.bufferize(*slot, true);
  else
    (void)slot->make_alone_or_empty();  // empty on failure: checked below
  if (!text.is_empty() && slot->is_empty()) {
    strings_[count].empty();
    failed_ = 1;
    return 0;
  }
  return count;
}

void QLVInterpretText::reserve_label(uint32_t& number) {
  number = 0;
  if (failed_) return;
  const uint32_t index = labels_.push(kNone);
  if (!grow_failed(index != CombTable::kNoIndex)) return;
  number = index;
}

void QLVInterpretText::reserve_label_and_set(uint32_t& number) {
  reserve_label(number);
  set_label(number);
}

void QLVInterpretText::set_label(uint32_t number) {
  if (failed_) return;
  while (labels_.get_count() <= number)
    if (!grow_failed(labels_.push(kNone) != CombTable::kNoIndex)) return;
  labels_[number] = code_.get_count();
}

void QLVInterpretText::copy_label(uint32_t to, uint32_t from) {
  if (failed_ || from >= labels_.get_count() || to >= labels_.get_count()) return;
  labels_[to] = labels_[from];
}

void QLVInterpretText::declare_object(const SDeclaration& declaration, uint32_t* function_index) {
  if (failed_) return;
  SDeclaration stored = declaration;
  if (declaration.kind == DECL_FUNCTION) {
    const SFunctionDesc empty{0, 0};
    const uint32_t index = functions_.push(&empty);
    if (!grow_failed(index != CombTable::kNoIndex)) return;
    stored.function = index;
    if (function_index) *function_index = index;
  }
  grow_failed(declarations_.push(&stored) != CombTable::kNoIndex);
}

void QLVInterpretText::store_function_definition(uint32_t index, const SFunctionDesc& range) {
  if (failed_ || index >= functions_.get_count()) return;
  functions_.set(index, &range, 1);
}

void QLVInterpretText::finalize_labels() {
  if (failed_ || labels_.get_count() == 0) return;
  const uint32_t count = code_.get_count();
  for (uint32_t at = 0; at < count;) {
    const uint32_t head = code_[at];
    const uint32_t operands = SQLVInstrOpCode::operands_of(head);
    const uint32_t opcode = SQLVInstrOpCode::opcode_of(head);
    if (opcode >= INSTR_JUMP && opcode <= INSTR_JUMP_IF_TRUE && operands >= 1 && at + 1 < count) {
      const uint32_t label = code_[at + 1];
      if (label >= labels_.get_count() || labels_[label] > count) {
        failed_ = 1;
        break;
      }
      code_[at + 1] = labels_[label];
    }
    at += 1 + operands;
  }
  labels_.empty();
}

// ---- Reading --------------------------------------------------------------------

SDeclaration QLVInterpretText::declaration(uint32_t index) const {
  SDeclaration d{};
  declarations_.get(index, &d, 1);
  return d;
}

SFunctionDesc QLVInterpretText::function(uint32_t index) const {
  SFunctionDesc f{};
  functions_.get(index, &f, 1);
  return f;
}

double QLVInterpretText::double_at(uint32_t position) const {
  const uint64_t bits =
      static_cast<uint64_t>(code_[position]) | (static_cast<uint64_t>(code_[position + 1]) << 32);
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
