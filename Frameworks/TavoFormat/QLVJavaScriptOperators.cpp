// The interpreter's operators. n operands are popped (operand 1 deepest);
// for ".", "[", "=", the compound assignments, "++" and "--" the first
// operand stays a reference, every other operand is resolved to a
// primitive first. Results are pushed; the operands are released.
#include <cmath>
#include <cstring>
#include <limits>

#include "TavoFormat/QLVInterpretHeap.h"
#include "TavoFormat/QLVInterpretText.h"
#include "TavoFormat/ScriptCompiler.h"
#include "TavoFormat/ScriptInterpreter.h"

namespace {

// "undefinedobjectbooleannumberstringfunction" and the six answers of typeof.
const unsigned char kTypeofConstants[] = "undefinedobjectbooleannumberstringfunction";
// A piece of kTypeofConstants, given by offset and length.
struct Cut {
  uint32_t at, length;
};
// Each offset is the sum of the lengths before it (9, 9 + 6 = 15, 15 + 7 = 22 and so on), so a
// change to one word in the text moves all later ones.
constexpr Cut kUndefined{0, 9}, kObject{9, 6}, kBoolean{15, 7}, kNumber{22, 6}, kString{28, 6},
    kFunction{34, 8};

// These operators need the place itself, not its value: resolving the operand would leave nothing
// to write to or to look a member up in. The range test relies on the assignment codes being
// consecutive.
bool keeps_reference(int32_t op) {
  return op == JST_DOT || op == JST_LBRACKET || (op >= JST_ASSIGN && op <= JST_XOR_ASSIGN) ||
         op == JST_DECREMENT || op == JST_INCREMENT || op == JST_POST_DECREMENT ||
         op == JST_POST_INCREMENT;
}

// Tells compare which partners of a string are compared as text. Undefined counts as well, but
// numbers and booleans do not.
bool is_string_or_object(EInterpretRefType kind) {
  return kind == REF_STRING || kind == REF_OBJECT || kind == REF_UNDEFINED;
}

}  // namespace

// Runs one operator from operands to result. After the pop, failures are carried in r instead of
// returned at once, so that the releases at the end are always reached.
int32_t ScriptInterpreter::realize_operator(int32_t op) {
  uint32_t n = ScriptCompiler::operand_count(op);
  // The upper limit protects the operands array, which has three places.
  if (n == 0 || n > 3) return 21;
  if (!c_.stack.has_enough_for(n, c_.error)) return 22;
  QLVInterpretRef operands[3];
  c_.stack.pop(operands, n);
  int32_t r = 0;
  // The first failure stops the loop and skips the operator. Operators that keep their first
  // operand start at index 1.
  for (uint32_t i = keeps_reference(op) ? 1 : 0; i < n && r == 0; ++i)
    r = QLVJavaScript::resolve_primitive(heap_, operands[i]);
  QLVInterpretRef result;
  if (r == 0) {
    const QLVInterpretRef& a = operands[0];
    // For an operator with one operand this is an empty reference and must not be used.
    const QLVInterpretRef& b = operands[1];
    switch (op) {
      case JST_DOT:
      case JST_LBRACKET:
        r = member_access(operands, op == JST_LBRACKET, result);
        break;
      case JST_ASSIGN:
        r = assign(operands, result);
        break;
      case JST_MOD:
      case JST_MUL:
      case JST_DIV:
      case JST_MINUS: {
        double x = 0, y = 0;
        r = heap_.number_from(a, x);
        if (r == 0) r = heap_.number_from(b, y);
        if (r == 0) {
          // The work is done in doubles, so dividing by zero gives infinity or NaN and no error.
          // fmod keeps the sign of the left operand: -5 and 3 give -2.
          const double v = op == JST_MOD   ? std::fmod(x, y)
                           : op == JST_MUL ? x * y
                           : op == JST_DIV ? x / y
                                           : x - y;
          r = heap_.create_number_value(v, result);
        }
        break;
      }
      case JST_PLUS:
        r = add(a, b, result);
        break;
      case JST_DECREMENT:
      case JST_INCREMENT:
      case JST_POST_DECREMENT:
      case JST_POST_INCREMENT:
        r = step(operands[0], op, result);
        break;
      case JST_NOT_EQUAL:
      case JST_STRICT_EQUAL:
      case JST_EQUAL:
      case JST_GREATER_EQUAL:
      case JST_LESS_EQUAL:
      case JST_GREATER:
      case JST_LESS:
      case JST_STRICT_NOT_EQUAL: {
        bool truth = false;
        r = compare(op, a, b, truth);
        if (r == 0) r = heap_.create_boolean_value(truth, result);
        break;
      }
      case JST_NOT: {
        bool truth = false;
        r = heap_.boolean_from(a, truth);
        if (r == 0) r = heap_.create_boolean_value(!truth, result);
        break;
      }
      case JST_AND:
      case JST_OR: {
        bool x = false, y = false;
        r = heap_.boolean_from(a, x);
        if (r == 0) r = heap_.boolean_from(b, y);
        if (r == 0) r = heap_.create_boolean_value(op == JST_AND ? (x && y) : (x || y), result);
        break;
      }
      case JST_TYPEOF:
        r = type_of(a, result);
        break;
      case JST_LITTERALSTR: {
        int32_t index = 0;
        r = heap_.integer_from(a, index);
        // The operand is an index into the script's string table. The negative test must come
        // first, since the cast would turn -1 into a huge unsigned number.
        if (r == 0 && (index < 0 || static_cast<uint32_t>(index) >= c_.state.text->string_count()))
          r = 24;
        if (r == 0) r = heap_.create_string_value(c_.state.text->string_at(index), result);
        break;
      }
      case JST_NEGATE:
        // An integer stays an integer when negated. The smallest int32_t is left out because its
        // negative does not fit; it takes the double path and gives 2147483648.
        if (a.kind() == REF_INT32 && static_cast<SInt32Slot*>(heap_.get_value(a))->value !=
                                         std::numeric_limits<int32_t>::min()) {
          r = heap_.create_int32_value(-static_cast<SInt32Slot*>(heap_.get_value(a))->value,
                                       result);
        } else {
          double x = 0;
          r = heap_.number_from(a, x);
          if (r == 0) r = heap_.create_number_value(-x, result);
        }
        break;
      default:
        // Compound assignments, "^", "~", the shifts, "&", "|" and "?".
        r = (op >= JST_MINUS_ASSIGN && op <= JST_XOR_ASSIGN) || op == JST_XOR || op == JST_TILDE ||
                    op == JST_USHIFT_RIGHT || op == JST_SHIFT_RIGHT || op == JST_SHIFT_LEFT ||
                    op == JST_BIT_AND || op == JST_BIT_OR || op == JST_QUESTION
                ? 15
                : 21;
        break;
    }
  }
  // Runs on success and on failure alike. The operators leave the operands in place, apart from
  // exchanging one for its converted form, so each is released once, here.
  for (uint32_t i = 0; i < n; ++i) heap_.remove_reference(operands[i]);
  if (r != 0) {
    heap_.remove_reference(result);
    return r;
  }
  return c_.stack.push_data_ref(result);
}

// Turns the right operand into an identifier, looks it up in the left one and returns a new member
// handle, not the member's value. With by_value ("[") the right operand may be of other kinds and
// is read as text; for "." only a word, an integer or a string is accepted, and the rest give 9.
int32_t ScriptInterpreter::member_access(QLVInterpretRef* operands, bool by_value,
                                         QLVInterpretRef& result) {
  QLVInterpretRef& left = operands[0];
  QLVInterpretRef& right = operands[1];
  SUnifiedIdentifier id;
  if (right.kind() == REF_WORD) {
    id.set_code(right.index());
  } else if (by_value && right.kind() != REF_INT32) {
    StrDescriptor text;
    const int32_t r = heap_.string_from(right, text, false);
    if (r != 0) return r;
    int number = 0;
    // Text that reads as a decimal integer names the same member as the number, so x["3"] and x[3]
    // agree. Empty text and text with a leading space stay names.
    if (text.to_integer(10, number) && text.get_length() > 0 && text.get_data()[0] != ' ')
      id.code = static_cast<uint32_t>(number) | QLVIObject::kNumericMember;
    else
      id.set_name(text);
  } else if (right.kind() == REF_INT32) {
    // The flag keeps index 3 apart from the word whose code is 3.
    id.code = static_cast<uint32_t>(static_cast<SInt32Slot*>(heap_.get_value(right))->value) |
              QLVIObject::kNumericMember;
  } else if (right.kind() == REF_STRING) {
    id.set_name(heap_.get_string(right)->text);
  } else {
    return 9;
  }
  // A string on the left becomes a String object within the operand itself, so realize_operator
  // releases it with the other operands.
  int32_t r = QLVJavaScript::to_object(heap_, left);
  if (r != 0) return r;
  const QLVIObject* handle = heap_.get_object(left);
  if (!handle) return 9;
  // find_member reads and overwrites the handle it is given, so it works on a copy. The original
  // is still needed for the is_member test below.
  QLVIObject member = *handle;
  r = member.object ? member.object->find_member(id, member, true) : 4;
  // A member asked for a member: its value is asked instead. The value
  // (a String object made for a string, say) lives until the result holds
  // its object.
  QLVInterpretRef value;
  // In x.y.z the left operand is the handle of y in x. If x's object answers 4 for it, the value
  // of y is fetched and asked for z.
  if (r == 4 && handle->is_member()) {
    r = heap_.primitive_from(left, value);
    if (r == 0) r = QLVJavaScript::to_object(heap_, value);
    const QLVIObject* inner = r == 0 ? heap_.get_object(value) : nullptr;
    if (r == 0 && !inner) r = 9;
    if (r == 0) {
      member = *inner;
      r = member.object ? member.object->find_member(id, member, true) : 4;
    }
  }
  // Keeps the name that was not found in c_. For a numeric member the flag is masked off, so index
  // 3 is kept as "3".
  if (r == 4) {
    if (id.name.is_empty() && (id.code & QLVIObject::kNumericMember)) {
      c_.member_name.empty();
      c_.member_name.cat_signed_num(static_cast<int32_t>(id.code & ~QLVIObject::kNumericMember));
    } else {
      c_.member_name = id.name;
    }
  }
  void* slot = nullptr;
  if (r == 0) r = heap_.create_value(REF_OBJECT, result, slot);
  if (r == 0) {
    *static_cast<QLVIObject*>(slot) = member;
    // The slot was filled by hand, so the object is told here that one more handle refers to it.
    // This has to happen before value is released below.
    if (member.object) member.object->heap_action(HEAP_ATTACH, heap_);
  }
  heap_.remove_reference(value);
  return r;
}

// Only a member of an object can be assigned to; other targets give 5. The new value is handed to
// the object that owns the member.
int32_t ScriptInterpreter::assign(QLVInterpretRef* operands, QLVInterpretRef& result) {
  const QLVIObject* target = heap_.get_object(operands[0]);
  if (!target || !target->is_member() || !target->object) return 5;
  const int32_t r = target->object->set_state(*target, heap_, operands[1]);
  if (r != 0) return r;
  // The result is the target's handle and not the value. In x = y = 1 the outer assignment
  // resolves it and so reads y back.
  heap_.duplicate_reference(operands[0], result);
  return 0;
}

// Serves all four forms of ++ and --: read the member, compute the new value, store it, then
// return the new value for a prefix form or the old one for a postfix form.
int32_t ScriptInterpreter::step(QLVInterpretRef& target_ref, int32_t op, QLVInterpretRef& result) {
  const QLVIObject* target = heap_.get_object(target_ref);
  if (!target || !target->is_member() || !target->object) return 5;
  QLVInterpretRef old;
  int32_t r = target->object->get_state(*target, heap_, old, REF_EMPTY);
  // Unlike resolve_primitive, a member that cannot be read is an error here and does not become
  // undefined.
  if (r != 0) {
    heap_.remove_reference(old);
    return r;
  }
  const bool up = op == JST_INCREMENT || op == JST_POST_INCREMENT;
  QLVInterpretRef stepped;
  if (old.kind() == REF_INT32) {
    // Unsigned arithmetic wraps at the ends of the range, so 2147483647 goes up to -2147483648;
    // signed overflow would be undefined.
    const uint32_t v = static_cast<uint32_t>(static_cast<SInt32Slot*>(heap_.get_value(old))->value);
    r = heap_.create_int32_value(static_cast<int32_t>(up ? v + 1u : v - 1u), stepped);
  } else {
    double x = 0;
    r = heap_.number_from(old, x);
    if (r == 0) r = heap_.create_number_value(up ? x + 1.0 : x - 1.0, stepped);
  }
  // The store comes before the move below, because a prefix form gives its reference to stepped
  // away to the result.
  if (r == 0) r = target->object->set_state(*target, heap_, stepped);
  if (r == 0) {
    const bool prefix = op == JST_INCREMENT || op == JST_DECREMENT;
    heap_.move_reference(prefix ? stepped : old, result);
  }
  // Both are released whichever of them was moved, and also when a conversion or the store failed.
  heap_.remove_reference(old);
  heap_.remove_reference(stepped);
  return r;
}

// Reduces both sides to one order, -1, 0 or 1, taken from text or from numbers, and then reads
// each operator off that order. The cases that need no conversion are decided first.
int32_t ScriptInterpreter::compare(int32_t op, const QLVInterpretRef& left,
                                   const QLVInterpretRef& right, bool& out) {
  const EInterpretRefType lk = left.kind();
  const EInterpretRefType rk = right.kind();
  // The strict operators convert nothing: different kinds settle the answer at once. With equal
  // kinds they behave like == and !=.
  if (lk != rk && (op == JST_STRICT_EQUAL || op == JST_STRICT_NOT_EQUAL)) {
    out = op == JST_STRICT_NOT_EQUAL;
    return 0;
  }
  // Two undefined values are equal, but all the ordering operators, <= and >= included, give false
  // for them.
  if (lk == REF_UNDEFINED && rk == REF_UNDEFINED) {
    out = op == JST_EQUAL || op == JST_STRICT_EQUAL;
    return 0;
  }
  int order = 0;
  bool unordered = false;
  // Text is compared only if one side is a string and the other a string, an object or undefined.
  // "10" < "9" is therefore judged as text, while "10" < 9 compares 10 with 9.
  if ((lk == REF_STRING && is_string_or_object(rk)) ||
      ((lk == REF_OBJECT || lk == REF_UNDEFINED) && rk == REF_STRING)) {
    StrDescriptor a, b;
    int32_t r = heap_.string_from(left, a, false);
    if (r == 0) r = heap_.string_from(right, b, false);
    if (r != 0) return r;
    order = a.compare(b, false);
  } else {
    double x = 0, y = 0;
    int32_t r = heap_.number_from(left, x);
    if (r == 0) r = heap_.number_from(right, y);
    if (r != 0) return r;
    // A NaN leaves order at 0, which would look like equality. The flag makes each test false
    // except the two "not equal" ones, which become true.
    unordered = std::isnan(x) || std::isnan(y);
    order = x < y ? -1 : x > y ? 1 : 0;
  }
  switch (op) {
    case JST_EQUAL:
    case JST_STRICT_EQUAL:
      out = !unordered && order == 0;
      break;
    case JST_NOT_EQUAL:
    case JST_STRICT_NOT_EQUAL:
      out = unordered || order != 0;
      break;
    case JST_LESS:
      out = !unordered && order < 0;
      break;
    case JST_LESS_EQUAL:
      out = !unordered && order <= 0;
      break;
    case JST_GREATER:
      out = !unordered && order > 0;
      break;
    // Only >= is left for this case.
    default:
      out = !unordered && order >= 0;
      break;
  }
  return 0;
}

int32_t ScriptInterpreter::add(const QLVInterpretRef& left, const QLVInterpretRef& right,
                               QLVInterpretRef& result) {
  // One string is enough to join as text: "1" and 2 give "12". Without a string both sides are
  // added as numbers.
  if (left.kind() == REF_STRING || right.kind() == REF_STRING) {
    StrDescriptor a, b;
    int32_t r = heap_.string_from(left, a, false);
    if (r == 0) r = heap_.string_from(right, b, false);
    if (r != 0) return r;
    // The limit is asked before the joined text is built.
    if (!heap_.text_fits(uint64_t{a.get_length()} + b.get_length())) return 1;
    StrDescriptor joined;
    unsigned char* out = nullptr;
    // The 32-bit sum is formed only after the same sum in 64 bits has passed text_fits.
    const uint32_t total = a.get_length() + b.get_length();
    // Joining two empty strings skips the buffer, and joined stays empty; the result is still a
    // string value.
    if (total > 0) {
      if (!joined.get_range(out, 0, total)) return 1;
      if (a.get_length()) std::memcpy(out, a.get_data(), a.get_length());
      if (b.get_length()) std::memcpy(out + a.get_length(), b.get_data(), b.get_length());
    }
    return heap_.create_string_value(joined, result);
  }
  double x = 0, y = 0;
  int32_t r = heap_.number_from(left, x);
  if (r == 0) r = heap_.number_from(right, y);
  if (r != 0) return r;
  return heap_.create_number_value(x + y, result);
}

// The operand has already been resolved, so a member is judged by its value. A kind without a case
// of its own keeps the initial "undefined".
int32_t ScriptInterpreter::type_of(const QLVInterpretRef& value, QLVInterpretRef& result) {
  Cut cut = kUndefined;
  switch (value.kind()) {
    case REF_BOOLEAN:
      cut = kBoolean;
      break;
    case REF_INT32:
    case REF_NUMBER:
      cut = kNumber;
      break;
    case REF_STRING:
      cut = kString;
      break;
    case REF_OBJECT: {
      const QLVIObject* o = heap_.get_object(value);
      // Only an object of the script function type gives "function"; a handle without an object
      // counts as "object".
      cut = o->object && o->object->get_type() == ScriptableObject::TYPE_FUNCTION ? kFunction
                                                                                  : kObject;
      break;
    }
    default:
      break;
  }
  StrDescriptor text;
  if (!text.attach(kTypeofConstants + cut.at, cut.length)) return 1;
  return heap_.create_string_value(text, result);
}
