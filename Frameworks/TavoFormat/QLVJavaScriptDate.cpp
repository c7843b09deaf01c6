#include "TavoFormat/QLVJavaScriptDate.h"

#include <cmath>
#include <limits>

#include "TavoFormat/QLVInterpretHeap.h"
#include "TavoFormat/QLVInterpretScopeChain.h"
#include "TavoFormat/QLVJavaScript.h"
#include "Unicode/String.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

enum EDateMember : uint32_t {
  DM_TO_STRING = 186,
  DM_TO_UTC_STRING = 199,
  DM_TO_LOCALE_TIME_STRING = 204,
  DM_FIRST_GETTER = 205,
  DM_GET_TIME = 206,
  DM_GET_FULL_YEAR = 207,
  DM_GET_DAY = 214,
  DM_GET_UTC_FULL_YEAR = 215,
  DM_GET_UTC_DAY = 222,
  DM_GET_TIMEZONE_OFFSET = 223,
  DM_LAST_GETTER = 224,
  DM_FIRST_SETTER = 225,
  DM_SET_TIME = 226,
  DM_SET_FULL_YEAR = 227,
  DM_SET_MILLISECONDS = 233,
  DM_SET_UTC_FULL_YEAR = 234,
  DM_SET_UTC_MILLISECONDS = 240,
  DM_LAST_SETTER = 241,
  DM_PARSE = 242,
  DM_UTC = 243,
  DM_VALUE_OF = 244,
};

// The text form of each text member: UTC, with date, with time, convention.
struct TextForm {
  uint32_t code;
  bool utc, date, time;
  int convention;
};
constexpr TextForm kgDateAsStringParamFromCode[] = {
    {186, false, true, true, 0},  {199, true, true, true, 1},  {203, false, false, true, 0},
    {200, false, true, false, 0}, {201, false, true, true, 2}, {202, false, true, false, 2},
    {204, false, false, true, 2},
};

// Argument i (from 0) of a call of count arguments.
QLVInterpretRef argument(QLVInterpretStack& stack, uint32_t count, uint32_t i) {
  return stack.from_top(count - 1 - i);
}

// Reads the fields year, month, day, hours, minutes, seconds, ms from the
// arguments (integers); those not given are 0, the day 1 when fewer than 3
// are given, and a year 0-99 gets 1900.
int32_t fields_from(QLVInterpretStack& stack, uint32_t count, int32_t fields[7]) {
  QLVInterpretHeap& heap = *stack.get_heap();
  for (uint32_t i = 0; i < 7; ++i) fields[i] = 0;
  fields[2] = 1;
  for (uint32_t i = 0; i < count && i < 7; ++i) {
    const int32_t r = heap.integer_from(argument(stack, count, i), fields[i]);
    if (r != 0) return r;
  }
  if (fields[0] >= 0 && fields[0] <= 99) fields[0] += 1900;
  return 0;
}

}  // namespace

extern const uint8_t kgMaxDateSetParamCount[17] = {0, 1, 3, 2, 1, 4, 3, 2, 1,
                                                   3, 2, 1, 4, 3, 2, 1, 0};

QLVJavaScriptDate::QLVJavaScriptDate() : constructor_(true) {}

QLVJavaScriptDate::QLVJavaScriptDate(const QLVDate& date) : date_(date) {}

int32_t QLVJavaScriptDate::from_string(const StrDescriptor& text, QLVDate& date) {
  String s;
  if (!text.store_to(s)) return 1;
  if (!date.from_string(s, false, true)) return 11;
  return 0;
}

int32_t QLVJavaScriptDate::find_member(const SUnifiedIdentifier& name, QLVIObject& member,
                                       bool) const {
  if (member.is_member()) return 4;
  const uint32_t code = name.code;
  const bool known =
      constructor_ ? (code == DM_PARSE || code == DM_UTC || code == JSW_CALL)
                   : (code == DM_TO_STRING || (code >= DM_TO_UTC_STRING && code <= DM_VALUE_OF));
  if (!known) return 4;
  member = QLVIObject(const_cast<QLVJavaScriptDate*>(this), QLVIObject::kSelf, code, 0);
  return 0;
}

int32_t QLVJavaScriptDate::text_value(uint32_t code, QLVInterpretHeap& heap,
                                      QLVInterpretRef& out) const {
  TextForm form = kgDateAsStringParamFromCode[0];
  for (const TextForm& f : kgDateAsStringParamFromCode)
    if (f.code == code) form = f;
  String text;
  if (!date_.as_string(text, form.utc, form.date, form.time, form.convention)) return 1;
  StrDescriptor utf8;
  if (!utf8.copy(text) && !text.is_empty()) return 1;
  return heap.create_string_value(utf8, out);
}

int32_t QLVJavaScriptDate::get_state(const QLVIObject& member, QLVInterpretHeap& heap,
                                     QLVInterpretRef& out, EInterpretRefType wanted) const {
  if (member.is_member()) return 7;
  QLVInterpretRef made;
  const int32_t r = wanted == REF_NUMBER ? heap.create_number_value(date_.get_value(), made)
                                         : text_value(DM_TO_STRING, heap, made);
  if (r != 0) return r;
  heap.move_reference(made, out);
  return 0;
}

void QLVJavaScriptDate::heap_action(EHeapAction action, QLVInterpretHeap&) {
  if (action == HEAP_RELEASE) delete this;
}

int32_t QLVJavaScriptDate::execute_method(const QLVIObject& member, uint32_t count,
                                          QLVInterpretStack& stack, QLVInterpretRef& result) {
  QLVInterpretHeap* heap_pointer = stack.get_heap();
  if (!heap_pointer) return 26;
  QLVInterpretHeap& heap = *heap_pointer;
  const uint32_t code = member.member_code;
  // Argument counts; the stack must hold what is counted.
  if (code >= DM_FIRST_GETTER && code <= DM_LAST_GETTER && count != 0) return 13;
  if (code >= DM_FIRST_SETTER && code <= DM_LAST_SETTER &&
      (count < 1 || count > kgMaxDateSetParamCount[code - DM_FIRST_SETTER]))
    return 13;
  if (code == DM_UTC && constructor_ && (count < 2 || count > 7)) return 13;
  if (code == JSW_CALL && count > 7) return 13;
  if (code == DM_PARSE && count < 1) return 13;
  int32_t error = 0;
  if (!stack.has_enough_for(count, error)) return error;

  QLVInterpretRef made;
  int32_t r = 0;
  switch (code) {
    case 0: {
      if (!constructor_) return 9;
      date_ = QLVDate::now();
      r = text_value(DM_TO_STRING, heap, made);
      break;
    }
    case JSW_CALL: {
      if (!constructor_) return 9;
      QLVDate date;
      if (count == 0) {
        date = QLVDate::now();
      } else if (count == 1) {
        QLVInterpretRef value;
        heap.duplicate_reference(argument(stack, count, 0), value);
        r = QLVJavaScript::resolve_primitive(heap, value);
        if (r == 0) {
          if (value.kind() == REF_STRING) {
            r = from_string(heap.get_string(value)->text, date);
          } else {
            double v = 0;
            r = heap.number_from(value, v);
            date.set_value(QLVDate::time_clip(v));
          }
        }
        heap.remove_reference(value);
      } else {
        int32_t f[7];
        r = fields_from(stack, count, f);
        if (r == 0) {
          date = QLVDate(0.0);
          date.patch_date(false, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6]);
        }
      }
      if (r != 0) return r;
      QLVJavaScriptDate* instance = f_make<QLVJavaScriptDate>(date).release();
      if (!instance) return 1;
      r = heap.create_object_value(instance, made);
      if (r != 0) {
        delete instance;
        return r;
      }
      break;
    }
    case DM_PARSE: {
      if (!constructor_) return 9;
      StrDescriptor text;
      QLVDate date;
      r = heap.string_from(argument(stack, count, 0), text, false);
      if (r == 0) r = from_string(text, date);
      if (r == 0) r = heap.create_number_value(date.get_value(), made);
      break;
    }
    case DM_UTC: {
      if (!constructor_) {
        r = heap.create_number_value(date_.get_value(), made);
        break;
      }
      int32_t f[7];
      r = fields_from(stack, count, f);
      if (r != 0) return r;
      QLVDate date(0.0);
      date.patch_date(true, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6]);
      r = heap.create_number_value(date.get_value(), made);
      break;
    }
    case DM_GET_TIME:
    case DM_VALUE_OF:
      r = heap.create_number_value(date_.get_value(), made);
      break;
    case DM_GET_TIMEZONE_OFFSET: {
      const double t = date_.get_value();
      const double offset =
          date_.is_ok() ? (QLVDate::get_time_shifted(true, t) - t) / 60000.0 : kNaN;
      r = heap.create_number_value(offset, made);
      break;
    }
    case DM_SET_TIME: {
      double v = 0;
      r = heap.number_from(argument(stack, count, 0), v);
      if (r == 0) date_.set_value(QLVDate::time_clip(v));
      return r;
    }
    default:
      if (code == DM_TO_STRING || (code >= DM_TO_UTC_STRING && code <= DM_TO_LOCALE_TIME_STRING)) {
        r = text_value(code, heap, made);
      } else if (code >= DM_GET_FULL_YEAR && code <= DM_GET_UTC_DAY) {
        const bool utc = code >= DM_GET_UTC_FULL_YEAR;
        int32_t parts[8];
        if (!date_.crack_date(utc, &parts[0], &parts[1], &parts[2], &parts[3], &parts[4], &parts[5],
                              &parts[6], &parts[7])) {
          r = heap.create_number_value(kNaN, made);
        } else {
          // year, month, date, hours, minutes, seconds, ms, day: in crack
          // order year, month, day, weekday, hours, minutes, seconds, ms.
          static constexpr uint32_t kPart[8] = {0, 1, 2, 4, 5, 6, 7, 3};
          const uint32_t which = (code - (utc ? DM_GET_UTC_FULL_YEAR : DM_GET_FULL_YEAR));
          r = heap.create_int32_value(parts[kPart[which]], made);
        }
      } else if (code >= DM_SET_FULL_YEAR && code <= DM_SET_UTC_MILLISECONDS) {
        const bool utc = code >= DM_SET_UTC_FULL_YEAR;
        const uint32_t which = code - (utc ? DM_SET_UTC_FULL_YEAR : DM_SET_FULL_YEAR);
        // The first field each setter sets: year, month, day, hours,
        // minutes, seconds, milliseconds.
        static constexpr uint32_t kFirstField[7] = {0, 1, 2, 3, 4, 5, 6};
        int32_t values[4] = {};
        for (uint32_t i = 0; i < count; ++i) {
          r = heap.integer_from(argument(stack, count, i), values[i]);
          if (r != 0) return r;
        }
        const int32_t* field[7] = {};
        for (uint32_t i = 0; i < count && kFirstField[which] + i < 7; ++i)
          field[kFirstField[which] + i] = &values[i];
        if (which == 0 && values[0] >= 0 && values[0] <= 99) values[0] += 1900;
        date_.patch_date(utc, field[0], field[1], field[2], field[3], field[4], field[5], field[6]);
        return 0;
      } else {
        return 9;
      }
      break;
  }
  if (r != 0) {
    heap.remove_reference(made);
    return r;
  }
  heap.move_reference(made, result);
  return 0;
}
