// The heap's conversions between value kinds, and the script's number text
// forms.
//
//   source        boolean_from   number_from  integer_from      string_from
//   boolean       itself         1 / 0        1 / 0             "true" / "false"
//   number        not 0 or NaN   itself       truncated; NaN or number_to_string
//                                             out of range:
//                                             -2147483648
//   null object   false          +0           0                 "null"
//   object        get_state for the wanted kind, then converted
//   int32         not 0          exact        itself            signed decimal
//   string        not empty      parse_string whole text in     the text
//                                _to_number   base 10, else 1
//   word, undefined, empty  26   NaN          0                 "undefined"
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "TavoFormat/QLVInterpretHeap.h"
#include "TavoFormat/QLVJavaScript.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Slices of the constant text "truefalseundefinednull0NaNInfinity".
struct Cut {
  uint32_t at, length;
};
constexpr Cut kTrue{0, 4}, kFalse{4, 5}, kUndefined{9, 9}, kNull{18, 4};

bool is_blank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool append(StrDescriptor& out, const char* text) {
  return out.concat(reinterpret_cast<const unsigned char*>(text),
                    static_cast<uint32_t>(std::strlen(text)));
}

}  // namespace

// ---- Object values -------------------------------------------------------------------

int32_t QLVInterpretHeap::object_state(const void* slot, EInterpretRefType wanted,
                                       QLVInterpretRef& answer) {
  const QLVIObject* o = static_cast<const QLVIObject*>(slot);
  // An object answering with objects that answer with objects ... is cut
  // off instead of recursing without end.
  if (depth_ >= kMaxConversionDepth) return 12;
  ++depth_;
  const int32_t r = o->object->get_state(*o, *this, answer, wanted);
  --depth_;
  if (r != 0) remove_reference(answer);
  return r;
}

// ---- Conversions by kind -------------------------------------------------------------

int32_t QLVInterpretHeap::boolean_from(EInterpretRefType kind, const void* slot, bool& out) {
  switch (kind) {
    case REF_BOOLEAN:
      out = static_cast<const SBooleanSlot*>(slot)->value != 0;
      return 0;
    case REF_NUMBER: {
      const double v = static_cast<const SNumberSlot*>(slot)->value;
      out = !(v == 0 || std::isnan(v));
      return 0;
    }
    case REF_INT32:
      out = static_cast<const SInt32Slot*>(slot)->value != 0;
      return 0;
    case REF_STRING:
      out = !static_cast<const QLVIString*>(slot)->text.is_empty();
      return 0;
    case REF_OBJECT: {
      if (!static_cast<const QLVIObject*>(slot)->object) {
        out = false;
        return 0;
      }
      QLVInterpretRef answer;
      int32_t r = object_state(slot, REF_BOOLEAN, answer);
      if (r != 0) return r;
      ++depth_;
      r = depth_ > kMaxConversionDepth ? 12 : boolean_from(answer, out);
      --depth_;
      remove_reference(answer);
      return r;
    }
    default:
      return 26;
  }
}

int32_t QLVInterpretHeap::number_from(EInterpretRefType kind, const void* slot, double& out) {
  switch (kind) {
    case REF_BOOLEAN:
      out = static_cast<const SBooleanSlot*>(slot)->value ? 1.0 : 0.0;
      return 0;
    case REF_NUMBER:
      out = static_cast<const SNumberSlot*>(slot)->value;
      return 0;
    case REF_INT32:
      out = static_cast<const SInt32Slot*>(slot)->value;
      return 0;
    case REF_STRING:
      return parse_string_to_number(static_cast<const QLVIString*>(slot)->text, out);
    case REF_OBJECT: {
      if (!static_cast<const QLVIObject*>(slot)->object) {
        out = 0;
        return 0;
      }
      QLVInterpretRef answer;
      int32_t r = object_state(slot, REF_NUMBER, answer);
      if (r != 0) return r;
      ++depth_;
      r = depth_ > kMaxConversionDepth ? 12 : number_from(answer, out);
      --depth_;
      remove_reference(answer);
      return r;
    }
    default:
      out = kNaN;
      return 0;
  }
}

int32_t QLVInterpretHeap::integer_from(EInterpretRefType kind, const void* slot, int32_t& out) {
  switch (kind) {
    case REF_BOOLEAN:
      out = static_cast<const SBooleanSlot*>(slot)->value ? 1 : 0;
      return 0;
    case REF_NUMBER: {
      const double v = static_cast<const SNumberSlot*>(slot)->value;
      out = std::isnan(v) || v <= -2147483649.0 || v >= 2147483648.0
                ? std::numeric_limits<int32_t>::min()
                : static_cast<int32_t>(v);
      return 0;
    }
    case REF_INT32:
      out = static_cast<const SInt32Slot*>(slot)->value;
      return 0;
    case REF_STRING: {
      int value = 0;
      if (!static_cast<const QLVIString*>(slot)->text.to_integer(10, value)) return 1;
      out = value;
      return 0;
    }
    case REF_OBJECT: {
      if (!static_cast<const QLVIObject*>(slot)->object) {
        out = 0;
        return 0;
      }
      QLVInterpretRef answer;
      int32_t r = object_state(slot, REF_INT32, answer);
      if (r != 0) return r;
      ++depth_;
      r = depth_ > kMaxConversionDepth ? 12 : integer_from(answer, out);
      --depth_;
      remove_reference(answer);
      return r;
    }
    default:
      out = 0;
      return 0;
  }
}

int32_t QLVInterpretHeap::string_from(EInterpretRefType kind, const void* slot, StrDescriptor& out,
                                      bool quoted) {
  auto constant = [&](Cut cut) {
    out.mid_of(constants_, cut.at, cut.length);
    return 0;
  };
  switch (kind) {
    case REF_BOOLEAN:
      return constant(static_cast<const SBooleanSlot*>(slot)->value ? kTrue : kFalse);
    case REF_NUMBER:
      return number_to_string(static_cast<const SNumberSlot*>(slot)->value, out) ? 0 : 1;
    case REF_INT32:
      out.empty();
      return out.cat_signed_num(static_cast<const SInt32Slot*>(slot)->value) ? 0 : 1;
    case REF_STRING: {
      const StrDescriptor& text = static_cast<const QLVIString*>(slot)->text;
      if (!quoted) {
        out = text;
        return 0;
      }
      StrDescriptor escaped;
      if (!QLVJavaScript::escape(text, escaped)) return 1;
      out.empty();
      return out.concat('\'', 1) && out.concat(escaped) && out.concat('\'', 1) ? 0 : 1;
    }
    case REF_OBJECT: {
      if (!static_cast<const QLVIObject*>(slot)->object) return constant(kNull);
      QLVInterpretRef answer;
      int32_t r = object_state(slot, REF_STRING, answer);
      if (r != 0) return r;
      ++depth_;
      // The quoted form quotes an answer that is a string.
      r = depth_ > kMaxConversionDepth ? 12 : string_from(answer, out, quoted);
      --depth_;
      remove_reference(answer);
      return r;
    }
    default:
      return constant(kUndefined);
  }
}

int32_t QLVInterpretHeap::boolean_from(const QLVInterpretRef& ref, bool& out) {
  return boolean_from(ref.kind(), get_value(ref), out);
}
int32_t QLVInterpretHeap::number_from(const QLVInterpretRef& ref, double& out) {
  return number_from(ref.kind(), get_value(ref), out);
}
int32_t QLVInterpretHeap::integer_from(const QLVInterpretRef& ref, int32_t& out) {
  return integer_from(ref.kind(), get_value(ref), out);
}
int32_t QLVInterpretHeap::string_from(const QLVInterpretRef& ref, StrDescriptor& out, bool quoted) {
  return string_from(ref.kind(), get_value(ref), out, quoted);
}

int32_t QLVInterpretHeap::convert(EInterpretRefType from, const void* from_slot,
                                  EInterpretRefType to, void* to_slot) {
  if (from == to && from_slot) {
    switch (to) {
      case REF_BOOLEAN:
        static_cast<SBooleanSlot*>(to_slot)->value =
            static_cast<const SBooleanSlot*>(from_slot)->value;
        return 0;
      case REF_NUMBER:
        static_cast<SNumberSlot*>(to_slot)->value =
            static_cast<const SNumberSlot*>(from_slot)->value;
        return 0;
      case REF_OBJECT:
        *static_cast<QLVIObject*>(to_slot) = *static_cast<const QLVIObject*>(from_slot);
        return 0;
      case REF_INT32:
        static_cast<SInt32Slot*>(to_slot)->value = static_cast<const SInt32Slot*>(from_slot)->value;
        return 0;
      case REF_STRING: {
        QLVIString* s = static_cast<QLVIString*>(to_slot);
        s->text = static_cast<const QLVIString*>(from_slot)->text;
        return account_text(*s) ? 0 : 1;
      }
      default:
        return 26;
    }
  }
  switch (to) {
    case REF_BOOLEAN: {
      bool value = false;
      const int32_t r = boolean_from(from, from_slot, value);
      if (r == 0) static_cast<SBooleanSlot*>(to_slot)->value = value ? 1 : 0;
      return r;
    }
    case REF_NUMBER: {
      double value = 0;
      const int32_t r = number_from(from, from_slot, value);
      if (r == 0) static_cast<SNumberSlot*>(to_slot)->value = value;
      return r;
    }
    case REF_INT32: {
      int32_t value = 0;
      const int32_t r = integer_from(from, from_slot, value);
      if (r == 0) static_cast<SInt32Slot*>(to_slot)->value = value;
      return r;
    }
    case REF_STRING: {
      StrDescriptor text;
      const int32_t r = string_from(from, from_slot, text, false);
      if (r != 0) return r;
      QLVIString* s = static_cast<QLVIString*>(to_slot);
      s->text = text;
      return account_text(*s) ? 0 : 1;
    }
    default:
      return 26;
  }
}

int32_t QLVInterpretHeap::copy_value(const QLVInterpretRef& src, EInterpretRefType kind,
                                     QLVInterpretRef& dst, void*& slot) {
  slot = nullptr;
  if (kind >= kSlotKinds || kind == REF_OBJECT) {
    if (kind != REF_OBJECT || src.kind() != REF_OBJECT) return 26;
  }
  QLVInterpretRef made;
  void* made_slot = nullptr;
  int32_t r = create_value(kind, made, made_slot);
  if (r != 0) return r;
  r = convert(src.kind(), get_value(src), kind, made_slot);
  if (r != 0) {
    remove_reference(made);
    return r;
  }
  dst = made;
  slot = made_slot;
  return 0;
}

int32_t QLVInterpretHeap::convert_inplace(QLVInterpretRef& ref, EInterpretRefType kind,
                                          void** slot) {
  if (ref.kind() == kind && reference_count(ref) == 1) {
    if (slot) *slot = get_value(ref);
    return 0;
  }
  QLVInterpretRef made;
  void* made_slot = nullptr;
  const int32_t r = copy_value(ref, kind, made, made_slot);
  if (r != 0) return r;
  remove_reference(ref);
  ref = made;
  if (slot) *slot = made_slot;
  return 0;
}

int32_t QLVInterpretHeap::primitive_from(const QLVInterpretRef& ref, QLVInterpretRef& out) {
  QLVInterpretRef copy;
  duplicate_reference(ref, copy);
  const QLVIObject* o = get_object(copy);
  if (o && o->is_member()) {
    QLVInterpretRef answer;
    const int32_t r = o->object ? o->object->get_state(*o, *this, answer, REF_EMPTY) : 7;
    if (r != 0) {
      remove_reference(answer);
      remove_reference(copy);
      return r;
    }
    remove_reference(copy);
    copy = answer;
  }
  move_reference(copy, out);
  return 0;
}

// ---- Number texts --------------------------------------------------------------------

bool QLVInterpretHeap::number_to_string(double x, StrDescriptor& out) {
  out.empty();
  if (std::isnan(x)) return append(out, "NaN");
  if (x == 0) return append(out, "0");
  if (x < 0) {
    if (!append(out, "-")) return false;
    x = -x;
  }
  if (std::isinf(x)) return append(out, "Infinity");
  // Whole numbers below 2^31 in decimal; every number below 1e-308 is 0.
  if (x < 2147483648.0) {
    const int32_t i = static_cast<int32_t>(x);
    if (std::fabs(x - i) < 1e-308) return out.cat_signed_num(i);
  }
  // The first 16 significant digits of the exact value (truncated), then
  // rounded half up to 15 by the 16th, with the decimal exponent a.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.40e", x);
  char digits[18] = {};
  uint32_t n = 0;
  const char* p = buffer;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9' && n < 16) digits[n++] = *p;
  int32_t a = static_cast<int32_t>(std::strtol(p + 1, nullptr, 10));
  const int r = digits[15] - '0';
  digits[15] = '0';
  if (r >= 5) {
    int32_t i = 14;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = '1';  // all nines: a new leading digit
      ++a;
    }
  }
  // Layout by the exponent.
  char text[64];
  uint32_t t = 0;
  bool strip = true;
  bool exponent = false;
  if (a >= 0 && a <= 15) {
    for (int32_t i = 0; i < 16; ++i) {
      if (i == a + 1) text[t++] = '.';
      text[t++] = digits[i];
    }
  } else if (a >= 16 && a <= 21) {
    for (int32_t i = 0; i < 16; ++i) text[t++] = digits[i];
    for (int32_t i = 0; i < a - 15; ++i) text[t++] = '0';
    strip = false;
  } else if (a >= -6 && a <= -1) {
    text[t++] = '0';
    text[t++] = '.';
    for (int32_t i = 0; i < -a - 1; ++i) text[t++] = '0';
    for (int32_t i = 0; i < 16; ++i) text[t++] = digits[i];
  } else {
    text[t++] = digits[0];
    text[t++] = '.';
    for (int32_t i = 1; i < 16; ++i) text[t++] = digits[i];
    exponent = true;
  }
  if (strip) {
    bool has_point = false;
    for (uint32_t i = 0; i < t; ++i) has_point = has_point || text[i] == '.';
    while (has_point && t > 0 && text[t - 1] == '0') --t;
    if (t > 0 && text[t - 1] == '.') --t;
  }
  if (exponent)
    t += static_cast<uint32_t>(
        std::snprintf(text + t, sizeof text - t, "e%s%d", a < 0 ? "-" : "", a < 0 ? -a : a));
  return out.concat(reinterpret_cast<const unsigned char*>(text), t);
}

int32_t QLVInterpretHeap::parse_string_to_number(const StrDescriptor& text, double& out) {
  const unsigned char* p = text.get_data();
  uint32_t n = text.get_length();
  while (n > 0 && is_blank(p[0])) {
    ++p;
    --n;
  }
  while (n > 0 && is_blank(p[n - 1])) --n;
  bool negative = false;
  if (n > 0 && (p[0] == '+' || p[0] == '-')) {
    negative = p[0] == '-';
    ++p;
    --n;
    while (n > 0 && is_blank(p[0])) {
      ++p;
      --n;
    }
  }
  double value = 0;
  if (n > 0) {
    // "," reads as ".".
    std::string copy(reinterpret_cast<const char*>(p), n);
    for (char& c : copy)
      if (c == ',') c = '.';
    if (!QLVJavaScript::parse_real_number(reinterpret_cast<const unsigned char*>(copy.data()), n,
                                          value))
      value = kNaN;
  }
  out = negative ? -value : value;
  return 0;
}
