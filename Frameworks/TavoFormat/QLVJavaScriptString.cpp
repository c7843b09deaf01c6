#include "TavoFormat/QLVJavaScriptString.h"

#include <cmath>
#include <limits>

#include "TavoFormat/QLVInterpretHeap.h"
#include "TavoFormat/QLVInterpretScopeChain.h"
#include "TavoFormat/QLVJavaScript.h"
#include "Unicode/QLVUnicode.h"
#include "Unicode/String.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

enum EStringMember : uint32_t {
  SM_REPLACE = 114,
  SM_TO_STRING = 186,
  SM_CHAR_AT = 187,
  SM_CHAR_CODE_AT = 188,
  SM_INDEX_OF = 189,
  SM_LAST_INDEX_OF = 190,
  SM_SLICE = 191,
  SM_SPLIT = 192,
  SM_SUBSTRING = 193,
  SM_FOLD = 194,
  SM_TO_LOWER = 195,
  SM_TO_UPPER = 196,
  SM_FROM_CHAR_CODE = 197,
  SM_LENGTH = 283,
};

// The arguments of a call: argument i (from 0) lies count - 1 - i below the
// top.
struct Arguments {
  QLVInterpretStack& stack;
  QLVInterpretHeap& heap;
  uint32_t count;
  QLVInterpretRef at(uint32_t i) const { return stack.from_top(count - 1 - i); }
  int32_t integer(uint32_t i, int32_t& out) const { return heap.integer_from(at(i), out); }
  int32_t number(uint32_t i, double& out) const { return heap.number_from(at(i), out); }
  int32_t text(uint32_t i, StrDescriptor& out) const { return heap.string_from(at(i), out, false); }
};

StrDescriptor from_units(const std::u16string& units, size_t from, size_t to) {
  if (to <= from) return StrDescriptor();
  return StrDescriptor(reinterpret_cast<const unsigned short*>(units.data() + from),
                       static_cast<uint32_t>(to - from));
}

bool to_units(const StrDescriptor& text, std::u16string& out) {
  out.clear();
  if (text.is_empty()) return true;
  String s;
  if (!s.copy(text.get_data(), text.get_length(), String::ENC_UTF8) || !s.convert(65002))
    return false;
  const char16_t* units = s.to_wcharnz();
  out.assign(units, units + s.get_length());
  return true;
}

// Clamps a position to [0, length]; a negative one counts from the end when
// from_end is set, else becomes 0.
int64_t clamp_position(int64_t position, int64_t length, bool from_end) {
  if (position < 0) position = from_end ? std::max<int64_t>(length + position, 0) : 0;
  return std::min(position, length);
}

}  // namespace

QLVJavaScriptString::QLVJavaScriptString() : constructor_(true) {}

QLVJavaScriptString::QLVJavaScriptString(const StrDescriptor& text) : text_(text) {}

bool QLVJavaScriptString::upgrade_to_unicode() const {
  if (upgraded_) return true;
  if (!to_units(text_, units_)) return false;
  upgraded_ = true;
  return true;
}

int32_t QLVJavaScriptString::find_member(const SUnifiedIdentifier& name, QLVIObject& member,
                                         bool) const {
  if (member.is_member()) return 4;
  const uint32_t code = name.code;
  const bool known = constructor_ ? (code == SM_FROM_CHAR_CODE || code == JSW_CALL)
                                  : (code == SM_LENGTH || code == SM_REPLACE ||
                                     (code >= SM_TO_STRING && code <= SM_TO_UPPER));
  if (!known) return 4;
  member = QLVIObject(const_cast<QLVJavaScriptString*>(this), QLVIObject::kSelf, code, 0);
  return 0;
}

int32_t QLVJavaScriptString::get_state(const QLVIObject& member, QLVInterpretHeap& heap,
                                       QLVInterpretRef& out, EInterpretRefType) const {
  QLVInterpretRef made;
  int32_t r;
  if (member.member_code == SM_LENGTH && !constructor_) {
    if (!upgrade_to_unicode()) return 1;
    r = heap.create_number_value(static_cast<double>(units_.size()), made);
  } else if (member.member_code == 0 && member.member_index == QLVIObject::kSelf) {
    r = heap.create_string_value(text_, made);
  } else {
    return 7;
  }
  if (r != 0) return r;
  heap.move_reference(made, out);
  return 0;
}

void QLVJavaScriptString::heap_action(EHeapAction action, QLVInterpretHeap&) {
  if (action == HEAP_RELEASE) delete this;
}

int32_t QLVJavaScriptString::execute_method(const QLVIObject& member, uint32_t count,
                                            QLVInterpretStack& stack, QLVInterpretRef& result) {
  if (!stack.get_heap()) return 26;
  int32_t error = 0;
  if (!stack.has_enough_for(count, error)) return error;
  QLVInterpretRef made;
  const int32_t r = run_member(member.member_code, count, stack, made);
  if (r != 0) {
    stack.get_heap()->remove_reference(made);
    return r;
  }
  stack.get_heap()->move_reference(made, result);
  return 0;
}

int32_t QLVJavaScriptString::run_member(uint32_t code, uint32_t count, QLVInterpretStack& stack,
                                        QLVInterpretRef& result) {
  QLVInterpretHeap& heap = *stack.get_heap();
  const Arguments args{stack, heap, count};
  int32_t r = 0;
  // The constructor's members.
  if (constructor_) {
    if (code == 0 || code == JSW_CALL) {
      StrDescriptor text;
      if (count > 0 && (r = args.text(count - 1, text)) != 0) return r;
      if ((r = heap.create_string_value(text, result)) != 0) return r;
      return code == JSW_CALL ? QLVJavaScript::to_object(heap, result) : 0;
    }
    if (code != SM_FROM_CHAR_CODE) return 1;
    std::u16string units;
    for (uint32_t i = 0; i < count; ++i) {
      int32_t value = 0;
      if ((r = args.integer(i, value)) != 0) return r;
      units.push_back(static_cast<char16_t>(value & 0xFFFF));
    }
    const StrDescriptor text = from_units(units, 0, units.size());
    if (!units.empty() && text.is_empty()) return 1;
    return heap.create_string_value(text, result);
  }
  if (code == SM_TO_STRING) return heap.create_string_value(text_, result);
  if (code == SM_SPLIT || code == SM_LENGTH) return 1;
  if (code == SM_REPLACE) {
    if (count != 2 && count != 3) return 1;
    StrDescriptor pattern;
    StrDescriptor replacement;
    if ((r = args.text(0, pattern)) != 0 || (r = args.text(1, replacement)) != 0) return r;
    double limit = 1;
    if (count == 3) {
      if ((r = args.number(2, limit)) != 0) return r;
      if (std::isnan(limit)) limit = 1;
    }
    const double wanted = std::trunc(limit);
    StrDescriptor out;
    uint32_t from = 0;
    uint32_t done = 0;
    while (!pattern.is_empty() && (wanted <= 0 || done < wanted)) {
      const uint32_t at = text_.find_substring(pattern, from);
      if (at >= text_.get_length()) break;
      if (!out.concat(text_, from, at - from) || !out.concat(replacement)) return 1;
      from = at + pattern.get_length();
      ++done;
    }
    if (done == 0) return heap.create_string_value(text_, result);
    if (!out.concat(text_, from, text_.get_length() - from)) return 1;
    return heap.create_string_value(out, result);
  }
  if (!upgrade_to_unicode()) return 1;
  const std::u16string& u = units_;
  const int64_t length = static_cast<int64_t>(u.size());
  switch (code) {
    case SM_CHAR_AT:
    case SM_CHAR_CODE_AT: {
      int32_t index = 0;
      if (count > 0 && (r = args.integer(count - 1, index)) != 0) return r;
      const bool inside = index >= 0 && index < length && index < int64_t{text_.get_length()};
      if (code == SM_CHAR_CODE_AT)
        return heap.create_number_value(inside ? static_cast<double>(u[index]) : kNaN, result);
      const StrDescriptor one = inside ? from_units(u, index, index + 1) : StrDescriptor();
      if (inside && one.is_empty()) return 1;
      return heap.create_string_value(one, result);
    }
    case SM_INDEX_OF:
    case SM_LAST_INDEX_OF: {
      if (count != 1 && count != 2) return 1;
      StrDescriptor needle_text;
      if ((r = args.text(0, needle_text)) != 0) return r;
      std::u16string needle;
      if (!to_units(needle_text, needle)) return 1;
      int64_t found = -1;
      if (code == SM_INDEX_OF) {
        int32_t start = 0;
        if (count == 2 && (r = args.integer(1, start)) != 0) return r;
        const int64_t s = clamp_position(start, length, false);
        if (needle.empty()) {
          found = s == length ? -1 : s;
        } else {
          const size_t at = u.find(needle, static_cast<size_t>(s));
          found = at == std::u16string::npos ? -1 : static_cast<int64_t>(at);
        }
      } else {
        int64_t s = length - 1;
        if (count == 2) {
          double start = 0;
          if ((r = args.number(1, start)) != 0) return r;
          if (!std::isnan(start))
            s = static_cast<int64_t>(
                std::trunc(std::clamp<double>(start, 0, std::max<int64_t>(length - 1, 0))));
        }
        if (needle.empty()) {
          found = s;
        } else if (s >= 0) {
          const size_t at = u.rfind(needle, static_cast<size_t>(s));
          found = at == std::u16string::npos ? -1 : static_cast<int64_t>(at);
        }
      }
      return heap.create_number_value(static_cast<double>(found), result);
    }
    case SM_SLICE:
    case SM_SUBSTRING: {
      if (count > 2) return 1;
      int64_t start = 0;
      int64_t end = length;
      if (count >= 1) {
        int32_t value = 0;
        if ((r = args.integer(0, value)) != 0) return r;
        start = value;
      }
      if (count == 2 && args.at(1).kind() != REF_UNDEFINED) {
        int32_t value = 0;
        if ((r = args.integer(1, value)) != 0) return r;
        end = value;
      }
      const bool slice = code == SM_SLICE;
      start = clamp_position(start, length, slice);
      end = clamp_position(end, length, slice);
      if (!slice && end < start) std::swap(start, end);
      const StrDescriptor part =
          from_units(u, static_cast<size_t>(start), static_cast<size_t>(end));
      if (start < end && part.is_empty()) return 1;
      return heap.create_string_value(count == 0 ? text_ : part, result);
    }
    case SM_FOLD:
    case SM_TO_LOWER:
    case SM_TO_UPPER: {
      std::u16string mapped = u;
      for (char16_t& c : mapped)
        c = static_cast<char16_t>(code == SM_FOLD       ? QLVUnicode::root(c)
                                  : code == SM_TO_LOWER ? QLVUnicode::lower_case(c)
                                                        : QLVUnicode::upper_case(c));
      const StrDescriptor out = from_units(mapped, 0, mapped.size());
      if (!mapped.empty() && out.is_empty()) return 1;
      return heap.create_string_value(out, result);
    }
    default:
      return 1;
  }
}
