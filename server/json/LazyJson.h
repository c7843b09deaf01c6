// JSON over the installed cJSON with a lazy parsing mode and typed
// accessors. The items are cJSON's own records, made with cJSON's
// allocator: cJSON_Delete frees them and cJSON's printers print them.
//
// Lazy mode: every object value met while parsing (the root included) is
// kept as its raw text, from its "{" to the "}" that closes it by counting
// braces outside string literals, in a cJSON_Raw item (the lazy object,
// type number 7); the installed printers print it unchanged. The first
// member lookup (cJSON_GetObjectItem) parses it into an ordinary object,
// one level at a time: its members that are objects become lazy objects.
// Arrays are parsed at once, their elements in the same mode.
//
// With lazy off the parser gives what the installed cJSON_Parse gives.
// Arrays and objects nested deeper than kMaxNestingDepth fail the parse.
// Not thread-safe per tree; distinct trees may be used on distinct threads.
#pragma once

#include <cjson/cJSON.h>

namespace lazyjson {

inline constexpr int kMaxNestingDepth = 1000;
// The lazy object's type flag.
inline constexpr int cJSON_LazyObject = cJSON_Raw;

// The item's type number: 0 false, 1 true, 2 null, 3 number, 4 string,
// 5 array, 6 object, 7 lazy object; -1 for null or any other item.
int typeNumber(const cJSON* item);

// The root of text, or null on a syntax error (the partial tree is freed)
// or a null text. The caller frees the tree with cJSON_Delete.
cJSON* cJSON_Parse(const char* text, bool lazy);

// The first member named name (ASCII case ignored) of object, expanding a
// lazy object first; null for a null object or name, or when the
// expansion meets a syntax error (the object then keeps the members read
// before it and is an ordinary object from then on).
cJSON* cJSON_GetObjectItem(cJSON* object, const char* name);

// cJSON's printers: a lazy object prints as its raw text in either mode.
// New texts for cJSON_free.
char* cJSON_Print(const cJSON* item);
char* cJSON_PrintUnformatted(const cJSON* item);

// Type tests, false for null.
bool cJSON_is_val_bool(const cJSON* item);
bool cJSON_is_val_string(const cJSON* item);  // a string or a lazy object
bool cJSON_is_val_number(const cJSON* item);
bool cJSON_is_val_array(const cJSON* item);
bool cJSON_is_val_object(const cJSON* item);  // an object or a lazy object

// Values of an item.
bool cJSON_get_bool_val(const cJSON* item);      // true only for true
int cJSON_get_int_val(const cJSON* item);        // a number's integer value, else 0
double cJSON_get_double_val(const cJSON* item);  // a number's value, else 0.0
// A string's text or a lazy object's raw text (owned by the item), else
// null.
const char* cJSON_get_string_val(const cJSON* item);

// Members of an object, looked up with cJSON_GetObjectItem. When found is
// given it tells whether the member exists with the right type.
bool cJSON_GetBoolItem(cJSON* object, const char* name, bool* found = nullptr);
const char* cJSON_GetStringItem(cJSON* object, const char* name, bool* found = nullptr);
double cJSON_GetDoubleItem(cJSON* object, const char* name, bool* found = nullptr);
// cJSON's integer value: the real value truncated, saturated to the int
// range.
int cJSON_GetIntItem(cJSON* object, const char* name, bool* found = nullptr);

}  // namespace lazyjson
