/*
 * Answers the script's Math members and four global functions through numeric codes. A name is
 * first turned into a member handle carrying its code; the same code then selects a constant when
 * the value is read, or a function when the handle is called. A call converts its operands to
 * doubles, computes, and puts a new heap value into the result. The two parsing functions take
 * their first operand as text and rely on QLVJavaScript's number readers. Only the random function
 * changes state held by the object.
 */
#include "TavoFormat/QLVJavaScriptMath.h"

#include <cmath>
#include <limits>

#include "TavoFormat/QLVInterpretHeap.h"
#include "TavoFormat/QLVInterpretScopeChain.h"
#include "TavoFormat/QLVJavaScript.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The values are the word codes themselves, so the order is fixed. The functions must stay one
// unbroken run for the range test in find_member, and a constant's distance from MM_FIRST_CONSTANT
// is its index in kgMathConsts.
enum EMathMember : uint32_t {
  MM_ABS = 168,
  MM_ACOS,
  MM_ASIN,
  MM_ATAN,
  MM_CEIL,
  MM_COS,
  MM_EXP,
  MM_FLOOR,
  MM_LOG,
  MM_ROUND,
  MM_SIN,
  MM_SQRT,
  MM_TAN,
  MM_MAX,
  MM_ATAN2,
  MM_MIN,
  MM_POW,
  MM_RANDOM,  // 185
  MM_PARSE_INT = 247,
  MM_PARSE_FLOAT,
  MM_IS_NAN,
  MM_IS_FINITE,
  MM_FIRST_CONSTANT = 270,
  MM_LAST_CONSTANT = 277,
};

// Halves go towards positive infinity: 2.5 gives 3, while -2.5 gives -2 because its fraction is
// not below -0.5. Splitting off the fraction avoids x + 0.5, which can itself round up to the next
// integer.
double round_half_up(double x) {
  double integral = 0;
  const double fraction = std::modf(x, &integral);
  if (fraction < -0.5) return integral - 1;
  if (fraction >= 0.5) return integral + 1;
  return integral;
}

// parseInt of text in radix (0: none given).
double parse_int(const StrDescriptor& text, uint32_t radix) {
  const unsigned char* p = text.get_data();
  uint32_t n = text.get_length();
  uint32_t base = radix;
  // This also settles base when no radix was given, so the parse below uses the base by which the
  // text was cut.
  if (!QLVJavaScript::trim_to_number(p, n, base, false)) return kNaN;
  bool negative = false;
  // The digit reader takes no sign, so it is removed here and applied at the end. For " -0x1Fz"
  // the reader gets "0x1F" and the result is -31.
  if (n > 0 && (p[0] == '+' || p[0] == '-')) {
    negative = p[0] == '-';
    ++p;
    --n;
  }
  int32_t value = 0;
  double big = 0;
  if (n == 0 || !QLVJavaScript::parse_integer_number(p, n, value, big, base)) return kNaN;
  // A NaN in big means that the number was short enough to be returned in value.
  const double x = std::isnan(big) ? static_cast<double>(value) : big;
  return negative ? -x : x;
}

// parseFloat: the longest decimal number after leading blanks.
double parse_float(const StrDescriptor& text) {
  const unsigned char* p = text.get_data();
  uint32_t n = text.get_length();
  uint32_t base = 10;
  if (!QLVJavaScript::trim_to_number(p, n, base, true)) return kNaN;
  bool negative = false;
  if (n > 0 && (p[0] == '+' || p[0] == '-')) {
    negative = p[0] == '-';
    ++p;
    --n;
  }
  double x = 0;
  if (n == 0 || !QLVJavaScript::parse_real_number(p, n, x)) return kNaN;
  return negative ? -x : x;
}

}  // namespace

extern const double kgMathConsts[8] = {2.718281828459045,  2.302585092994046,  0.6931471805599453,
                                       0.4342944819032518, 1.4426950408889634, 3.141592653589793,
                                       0.7071067811865476, 1.4142135623730951};

int32_t QLVJavaScriptMath::find_member(const SUnifiedIdentifier& name, QLVIObject& member,
                                       bool) const {
  // Only the Math object itself has members. For a handle that already names one, code 4 makes the
  // interpreter look in that member's value instead.
  if (member.member_index != QLVIObject::kSelf) return 4;
  const uint32_t code = name.code;
  // The global function codes 247 to 250 are not found here; their callers build the handle
  // directly.
  if ((code >= MM_ABS && code <= MM_RANDOM) ||
      (code >= MM_FIRST_CONSTANT && code <= MM_LAST_CONSTANT)) {
    member = QLVIObject(const_cast<QLVJavaScriptMath*>(this), code, 0, 0);
    return 0;
  }
  return 4;
}

int32_t QLVJavaScriptMath::get_state(const QLVIObject& member, QLVInterpretHeap& heap,
                                     QLVInterpretRef& out, EInterpretRefType) const {
  const uint32_t code = member.member_index;
  // A function has no value to read. Code 7 lets resolve_primitive keep the handle, so the
  // function can still be called.
  if (code < MM_FIRST_CONSTANT || code > MM_LAST_CONSTANT) return 7;
  QLVInterpretRef made;
  const int32_t r = heap.create_number_value(kgMathConsts[code - MM_FIRST_CONSTANT], made);
  if (r == 0) heap.move_reference(made, out);
  return r;
}

int32_t QLVJavaScriptMath::execute_method(const QLVIObject& member, uint32_t count,
                                          QLVInterpretStack& stack, QLVInterpretRef& result) {
  QLVInterpretHeap* heap = stack.get_heap();
  if (!heap) return 26;
  const uint32_t code = member.member_index;
  const uint32_t required =
      code == MM_RANDOM                                                          ? 0
      : (code == MM_MAX || code == MM_ATAN2 || code == MM_MIN || code == MM_POW) ? 2
                                                                                 : 1;
  // The upper limit is also the size of args. Functions of one operand accept a second one; it is
  // still converted, so its failure ends the call.
  if (count < required || count > 2) return 13;
  int32_t error = 0;
  if (!stack.has_enough_for(count, error)) return error;
  const bool text_first = code == MM_PARSE_INT || code == MM_PARSE_FLOAT;
  double args[2] = {0, 0};
  for (uint32_t i = 0; i < count; ++i) {
    if (i == 0 && text_first) continue;
    // from_top counts from the last operand, so with two operands the first is from_top(1) and the
    // second from_top(0). Nothing here pops them.
    const int32_t r = heap->number_from(stack.from_top(count - 1 - i), args[i]);
    if (r != 0) return r;
  }
  const double x = args[0];
  const double y = args[1];
  double number = 0;
  bool boolean = false;
  bool is_boolean = false;
  switch (code) {
    case MM_ABS:
      number = std::fabs(x);
      break;
    case MM_ACOS:
      number = std::acos(x);
      break;
    case MM_ASIN:
      number = std::asin(x);
      break;
    case MM_ATAN:
      number = std::atan(x);
      break;
    case MM_CEIL:
      number = std::ceil(x);
      break;
    case MM_COS:
      number = std::cos(x);
      break;
    case MM_EXP:
      number = std::exp(x);
      break;
    case MM_FLOOR:
      number = std::floor(x);
      break;
    case MM_LOG:
      number = std::log(x);
      break;
    case MM_ROUND:
      number = round_half_up(x);
      break;
    case MM_SIN:
      number = std::sin(x);
      break;
    case MM_SQRT:
      number = std::sqrt(x);
      break;
    case MM_TAN:
      number = std::tan(x);
      break;
    case MM_MAX:
      number = x > y ? x : y;
      break;
    case MM_MIN:
      number = x > y ? y : x;
      break;
    case MM_ATAN2:
      number = std::atan2(x, y);
      break;
    case MM_POW:
      number = std::pow(x, y);
      break;
    case MM_RANDOM:
      number = random_.next_number() * 2.3283064365386963e-10;
      break;
    case MM_PARSE_INT:
    case MM_PARSE_FLOAT: {
      StrDescriptor text;
      const int32_t r = heap->string_from(stack.from_top(count - 1), text, false);
      if (r != 0) return r;
      if (code == MM_PARSE_FLOAT) {
        number = parse_float(text);
      } else {
        uint32_t radix = 0;
        if (count == 2) {
          const double t = std::trunc(y);
          // Written as a negated range so that a NaN radix fails too; converting NaN to an integer
          // would be undefined. A radix of 16.9 was already truncated to 16, and 1.9 to 1, which
          // gives NaN.
          if (!(t >= 2 && t <= 36)) {
            number = kNaN;
            break;
          }
          radix = static_cast<uint32_t>(t);
        }
        number = parse_int(text, radix);
      }
      break;
    }
    case MM_IS_NAN:
      is_boolean = true;
      boolean = std::isnan(x);
      break;
    case MM_IS_FINITE:
      is_boolean = true;
      boolean = std::isfinite(x);
      break;
    // Reached by a code that can be named but not called, such as a constant's.
    default:
      return 9;
  }
  QLVInterpretRef made;
  const int32_t r = is_boolean ? heap->create_boolean_value(boolean, made)
                               : heap->create_number_value(number, made);
  // The result is replaced only once the new value exists.
  if (r == 0) heap->move_reference(made, result);
  return r;
}
