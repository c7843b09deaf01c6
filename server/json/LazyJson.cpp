/*
 * Parses JSON text by recursive descent into cJSON items and reads typed values back out of them.
 * parseValue chooses a parser by the next characters, and a parser that succeeds leaves the shared
 * Buffer's offset just behind its value. In lazy mode an object is copied as text without a check
 * of its contents, so a syntax error inside it shows up at the first lookup, not in the parse.
 * That lookup runs parseObject over the copy and turns the item into an ordinary object in place.
 * The typed member getters go through the same lookup, so reading can change the tree.
 */
#include "server/json/LazyJson.h"

#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace lazyjson {

namespace {

// The text being parsed: length counts the terminating zero, as cJSON's
// parser does, so that it reads as white space at the end.
struct Buffer {
  const unsigned char* content;
  size_t length;
  size_t offset;
  // Arrays and objects now open. A failing parser doesn't count back down, because its failure
  // ends the whole parse.
  size_t depth;
  bool lazy;

  // Takes a count of bytes, while canAccess takes an index: with one byte left, canRead(1) and
  // canAccess(0) hold.
  bool canRead(size_t n) const { return offset + n <= length; }
  bool canAccess(size_t index) const { return offset + index < length; }
  const unsigned char* at() const { return content + offset; }
};

cJSON* newItem() {
  auto* item = static_cast<cJSON*>(cJSON_malloc(sizeof(cJSON)));
  // Zeroing leaves the type at cJSON_Invalid, by which parseArray and parseObject recognise an
  // item whose value was not read.
  if (item) std::memset(item, 0, sizeof(cJSON));
  return item;
}

void skipWhitespace(Buffer& b) {
  if (!b.canAccess(0)) return;
  while (b.canAccess(0) && b.at()[0] <= 32) ++b.offset;
  // The terminating zero counts as white space too, so at the end of the text the loop runs to
  // length. Stepping back rests the offset on that zero, and callers can still look at the current
  // byte.
  if (b.offset == b.length) --b.offset;
}

unsigned parseHex4(const unsigned char* input) {
  unsigned value = 0;
  for (int i = 0; i < 4; ++i) {
    const unsigned char c = input[i];
    if (c >= '0' && c <= '9')
      value += c - '0';
    else if (c >= 'A' && c <= 'F')
      value += 10 + c - 'A';
    else if (c >= 'a' && c <= 'f')
      value += 10 + c - 'a';
    else
      return 0;
    // No shift after the last digit: "00e9" gives 0, 0, 14 and then 14 * 16 + 9 = 233.
    if (i < 3) value <<= 4;
  }
  return value;
}

// Converts a \u escape (and its low surrogate) at input into UTF-8 at
// *output; the length of the escape read, or 0 when it is invalid.
unsigned char utf16LiteralToUtf8(const unsigned char* input, const unsigned char* end,
                                 unsigned char** output) {
  // An escape is six characters, and end is the string's closing quote, so the digits are never
  // taken from beyond the string.
  if (end - input < 6) return 0;
  const unsigned first = parseHex4(input + 2);
  // A low surrogate has no meaning without a high one before it.
  if (first >= 0xDC00 && first <= 0xDFFF) return 0;
  unsigned long codepoint;
  unsigned char sequenceLength;
  if (first >= 0xD800 && first <= 0xDBFF) {
    const unsigned char* second = input + 6;
    sequenceLength = 12;
    if (end - second < 6 || second[0] != '\\' || second[1] != 'u') return 0;
    const unsigned low = parseHex4(second + 2);
    if (low < 0xDC00 || low > 0xDFFF) return 0;
    // Each half carries ten bits: D83D and DE00 give 0x3D << 10 | 0x200 = 0xF600, plus 0x10000 is
    // 0x1F600.
    codepoint = 0x10000 + (((first & 0x3FF) << 10) | (low & 0x3FF));
  } else {
    sequenceLength = 6;
    codepoint = first;
  }
  unsigned char length;
  unsigned char mark = 0;
  if (codepoint < 0x80) {
    length = 1;
  } else if (codepoint < 0x800) {
    length = 2;
    mark = 0xC0;
  } else if (codepoint < 0x10000) {
    length = 3;
    mark = 0xE0;
  } else {
    length = 4;
    mark = 0xF0;
  }
  // Fills the continuation bytes from the last to the second, six bits each; what remains goes
  // under the mark. For 0xE9 the last byte is 0xA9 and the remaining 3 makes the first one 0xC3.
  for (int at = length - 1; at > 0; --at) {
    (*output)[at] = static_cast<unsigned char>((codepoint | 0x80) & 0xBF);
    codepoint >>= 6;
  }
  (*output)[0] = length > 1 ? static_cast<unsigned char>((codepoint | mark) & 0xFF)
                            : static_cast<unsigned char>(codepoint & 0x7F);
  *output += length;
  return sequenceLength;
}

// Works in two passes: the first finds the closing quote and counts escapes, the second decodes
// into a buffer sized from that. Item and offset change only on success.
bool parseString(cJSON* item, Buffer& b) {
  if (b.at()[0] != '"') return false;
  const unsigned char* input = b.at() + 1;
  const unsigned char* end = b.at() + 1;
  size_t skipped = 0;
  const unsigned char* limit = b.content + b.length;
  while (end < limit && *end != '"') {
    if (end[0] == '\\') {
      if (end + 1 >= limit) return false;
      ++skipped;
      ++end;
    }
    ++end;
  }
  // The bound is tested first, since skipping an escaped character can carry end to the limit, as
  // when a text stops right after a backslash.
  if (end >= limit || *end != '"') return false;
  // An upper bound, as an escape never decodes to more bytes than it has characters, less its
  // backslash: six give at most 3 bytes, a pair of twelve at most 4. The opening quote is counted
  // as well.
  const size_t allocation = static_cast<size_t>(end - b.at()) - skipped;
  auto* output = static_cast<unsigned char*>(cJSON_malloc(allocation + 1));
  if (!output) return false;
  unsigned char* out = output;
  while (input < end) {
    if (*input != '\\') {
      *out++ = *input++;
      continue;
    }
    unsigned char sequence = 2;
    switch (input[1]) {
      case 'b':
        *out++ = '\b';
        break;
      case 'f':
        *out++ = '\f';
        break;
      case 'n':
        *out++ = '\n';
        break;
      case 'r':
        *out++ = '\r';
        break;
      case 't':
        *out++ = '\t';
        break;
      case '"':
      case '\\':
      case '/':
        *out++ = input[1];
        break;
      case 'u':
        sequence = utf16LiteralToUtf8(input, end, &out);
        if (sequence == 0) {
          // The item doesn't own the buffer yet, so it has to be freed here.
          cJSON_free(output);
          return false;
        }
        break;
      default:
        cJSON_free(output);
        return false;
    }
    input += sequence;
  }
  *out = 0;
  item->type = cJSON_String;
  item->valuestring = reinterpret_cast<char*>(output);
  b.offset = static_cast<size_t>(end - b.content) + 1;
  return true;
}

bool parseNumber(cJSON* item, Buffer& b) {
  // Every character that may belong to a number, with the decimal point
  // of the current locale as strtod reads it.
  std::string digits;
  const char point = *std::localeconv()->decimal_point;
  for (size_t i = 0; b.canAccess(i); ++i) {
    const unsigned char c = b.at()[i];
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'e' || c == 'E')
      digits += static_cast<char>(c);
    else if (c == '.')
      digits += point;
    else
      break;
  }
  // strtod decides where the number ends. In [1-2] the digits are "1-2" but it takes just "1";
  // parseArray then meets "-" and fails.
  char* after = nullptr;
  const double number = std::strtod(digits.c_str(), &after);
  if (after == digits.c_str()) return false;
  item->valuedouble = number;
  // Saturates before the cast, because converting a double outside the int range is undefined: 3e9
  // gives INT_MAX.
  if (number >= INT_MAX)
    item->valueint = INT_MAX;
  else if (number <= static_cast<double>(INT_MIN))
    item->valueint = INT_MIN;
  else
    item->valueint = static_cast<int>(number);
  item->type = cJSON_Number;
  // The copy holds one character for each one in the text, so the length strtod used is also the
  // distance to move.
  b.offset += static_cast<size_t>(after - digits.c_str());
  return true;
}

bool parseValue(cJSON* item, Buffer& b);

// Links a new item behind tail (or as head); null when memory is short.
cJSON* appendItem(cJSON*& head, cJSON*& tail) {
  cJSON* item = newItem();
  if (!item) return nullptr;
  if (!head) {
    head = tail = item;
  } else {
    tail->next = item;
    item->prev = tail;
    tail = item;
  }
  return item;
}

bool parseArray(cJSON* item, Buffer& b) {
  // Bounds the recursion through parseValue, and with it the stack a deeply nested text can use.
  if (b.depth >= kMaxNestingDepth) return false;
  ++b.depth;
  cJSON* head = nullptr;
  cJSON* tail = nullptr;
  ++b.offset;  // '['
  skipWhitespace(b);
  bool ok = false;
  if (b.canAccess(0) && b.at()[0] == ']') {
    ok = true;
  } else if (b.canAccess(0)) {
    // Steps back so that the loop's own increment passes "[" the first time and a comma after
    // that.
    --b.offset;
    do {
      // The item is linked before its value is read, so on failure deleting head frees it with the
      // rest.
      if (!appendItem(head, tail)) break;
      ++b.offset;
      skipWhitespace(b);
      if (!parseValue(tail, b)) break;
      skipWhitespace(b);
    } while (b.canAccess(0) && b.at()[0] == ',');
    // The type check rejects [1,]: the item added after the comma fails to parse at "]" and is
    // still invalid, though the closing bracket is there.
    ok = tail && b.canAccess(0) && b.at()[0] == ']' && tail->type != cJSON_Invalid;
  }
  if (!ok) {
    if (head) cJSON_Delete(head);
    return false;
  }
  --b.depth;
  // In cJSON's lists the first child's prev points at the last child.
  if (head) head->prev = tail;
  item->type = cJSON_Array;
  item->child = head;
  ++b.offset;
  return true;
}

// keepPartial: on a syntax error the members read so far stay the item's
// children (the expansion of a lazy object).
bool parseObject(cJSON* item, Buffer& b, bool keepPartial) {
  if (b.depth >= kMaxNestingDepth) return false;
  ++b.depth;
  cJSON* head = nullptr;
  cJSON* tail = nullptr;
  bool ok = false;
  if (b.canAccess(0) && b.at()[0] == '{') {
    ++b.offset;
    skipWhitespace(b);
    if (b.canAccess(0) && b.at()[0] == '}') {
      ok = true;
    } else if (b.canAccess(0)) {
      --b.offset;
      do {
        cJSON* member = appendItem(head, tail);
        if (!member || !b.canAccess(1)) break;
        ++b.offset;
        skipWhitespace(b);
        if (!parseString(member, b)) break;
        skipWhitespace(b);
        // parseString leaves the key in valuestring; it moves to string, and the type goes back to
        // invalid so that a member without a value still counts as unfinished.
        member->string = member->valuestring;
        member->valuestring = nullptr;
        member->type = cJSON_Invalid;
        if (!b.canAccess(0) || b.at()[0] != ':') break;
        ++b.offset;
        skipWhitespace(b);
        if (!parseValue(member, b)) break;
        skipWhitespace(b);
      } while (b.canAccess(0) && b.at()[0] == ',');
      ok = tail && tail->type != cJSON_Invalid && b.canAccess(0) && b.at()[0] == '}';
    }
  }
  if (!ok) {
    if (keepPartial) {
      // Only the members that were read whole stay.
      while (tail && tail->type == cJSON_Invalid) {
        // Unfinished members sit at the tail: for {"a":1,"b":} the member b is dropped and a
        // stays.
        cJSON* last = tail;
        tail = tail->prev;
        if (tail) tail->next = nullptr;
        if (last == head) head = nullptr;
        // Both links are cut before the delete, so neither the kept list nor the freed member
        // points at the other.
        last->prev = nullptr;
        cJSON_Delete(last);
      }
      if (head) head->prev = tail;
      item->type = cJSON_Object;
      item->child = head;
    } else if (head) {
      cJSON_Delete(head);
    }
    return false;
  }
  --b.depth;
  if (head) head->prev = tail;
  item->type = cJSON_Object;
  item->child = head;
  ++b.offset;
  return true;
}

// A lazy object: the raw text up to the "}" that brings the brace count to
// zero. Braces inside string literals (with their escapes) do not count;
// text that ends first is no object.
bool captureObject(cJSON* item, Buffer& b) {
  // The offset stands on the opening brace, which is counted already.
  size_t depth = 1;
  size_t at = b.offset + 1;
  bool inString = false;
  for (; at < b.length; ++at) {
    const unsigned char c = b.content[at];
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote doesn't end the string.
      if (c == '\\')
        ++at;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') inString = true;
    if (c == '{') ++depth;
    // In {"a":{"b":"}"}} the count goes to 2, ignores the quoted brace, then falls to 1 and 0.
    if (c == '}' && --depth == 0) break;
  }
  if (at >= b.length) return false;
  const size_t size = at - b.offset + 1;
  auto* raw = static_cast<char*>(cJSON_malloc(size + 1));
  if (!raw) return false;
  std::memcpy(raw, b.at(), size);
  raw[size] = 0;
  item->type = cJSON_LazyObject;
  item->valuestring = raw;
  b.offset = at + 1;
  return true;
}

// The literals match as prefixes; whatever follows one is left for the caller to judge. No literal
// is compared unless enough bytes remain.
bool parseValue(cJSON* item, Buffer& b) {
  if (b.canRead(4) && std::strncmp(reinterpret_cast<const char*>(b.at()), "null", 4) == 0) {
    item->type = cJSON_NULL;
    b.offset += 4;
    return true;
  }
  if (b.canRead(5) && std::strncmp(reinterpret_cast<const char*>(b.at()), "false", 5) == 0) {
    item->type = cJSON_False;
    b.offset += 5;
    return true;
  }
  if (b.canRead(4) && std::strncmp(reinterpret_cast<const char*>(b.at()), "true", 4) == 0) {
    item->type = cJSON_True;
    item->valueint = 1;
    b.offset += 4;
    return true;
  }
  if (!b.canAccess(0)) return false;
  const unsigned char c = b.at()[0];
  if (c == '"') return parseString(item, b);
  if (c == '-' || (c >= '0' && c <= '9')) return parseNumber(item, b);
  if (c == '[') return parseArray(item, b);
  // The one place where the lazy mode changes the parse; arrays pass through here for their
  // elements.
  if (c == '{') return b.lazy ? captureObject(item, b) : parseObject(item, b, false);
  return false;
}

int baseType(const cJSON* item) {
  // The low byte holds the type, the bits above it cJSON's ownership flags. Null reads as invalid,
  // which lets the type tests accept it.
  return item ? (item->type & 0xFF) : cJSON_Invalid;
}

}  // namespace

int typeNumber(const cJSON* item) {
  switch (baseType(item)) {
    case cJSON_False:
      return 0;
    case cJSON_True:
      return 1;
    case cJSON_NULL:
      return 2;
    case cJSON_Number:
      return 3;
    case cJSON_String:
      return 4;
    case cJSON_Array:
      return 5;
    case cJSON_Object:
      return 6;
    case cJSON_LazyObject:
      return 7;
    default:
      return -1;
  }
}

// Parsing stops behind the root value and text after it is not examined: "1 x" gives the number 1.
cJSON* cJSON_Parse(const char* text, bool lazy) {
  if (!text) return nullptr;
  Buffer b{reinterpret_cast<const unsigned char*>(text), std::strlen(text) + 1, 0, 0, lazy};
  // A byte-order mark is skipped, as cJSON does.
  if (b.canAccess(4) && std::strncmp(text, "\xEF\xBB\xBF", 3) == 0) b.offset += 3;
  cJSON* root = newItem();
  if (!root) return nullptr;
  skipWhitespace(b);
  if (!parseValue(root, b)) {
    cJSON_Delete(root);
    return nullptr;
  }
  return root;
}

cJSON* cJSON_GetObjectItem(cJSON* object, const char* name) {
  if (!object || !name) return nullptr;
  if (baseType(object) == cJSON_LazyObject) {
    char* raw = object->valuestring;
    Buffer b{reinterpret_cast<const unsigned char*>(raw), std::strlen(raw) + 1, 0, 0, true};
    // Only the type byte changes, so flags in the higher bits survive the expansion.
    object->type = (object->type & ~0xFF) | cJSON_Object;
    // On failure the raw text stays in valuestring and is freed with the tree. Later lookups see
    // an ordinary object and search the members that were kept.
    if (!parseObject(object, b, true)) return nullptr;
    // Cleared so that cJSON_Delete doesn't free the text a second time.
    object->valuestring = nullptr;
    cJSON_free(raw);
  }
  // The leading :: picks cJSON's own function; without it this one would call itself.
  return ::cJSON_GetObjectItem(object, name);
}

char* cJSON_Print(const cJSON* item) {
  return ::cJSON_Print(item);
}

char* cJSON_PrintUnformatted(const cJSON* item) {
  return ::cJSON_PrintUnformatted(item);
}

bool cJSON_is_val_bool(const cJSON* item) {
  const int t = typeNumber(item);
  return t == 0 || t == 1;
}

bool cJSON_is_val_string(const cJSON* item) {
  const int t = typeNumber(item);
  return t == 4 || t == 7;
}

bool cJSON_is_val_number(const cJSON* item) {
  return typeNumber(item) == 3;
}

bool cJSON_is_val_array(const cJSON* item) {
  return typeNumber(item) == 5;
}

bool cJSON_is_val_object(const cJSON* item) {
  const int t = typeNumber(item);
  return t == 6 || t == 7;
}

bool cJSON_get_bool_val(const cJSON* item) {
  return typeNumber(item) == 1;
}

int cJSON_get_int_val(const cJSON* item) {
  return cJSON_is_val_number(item) ? item->valueint : 0;
}

double cJSON_get_double_val(const cJSON* item) {
  return cJSON_is_val_number(item) ? item->valuedouble : 0.0;
}

// For a lazy object the pointer lasts until a lookup in that object expands it and frees the text.
const char* cJSON_get_string_val(const cJSON* item) {
  return cJSON_is_val_string(item) ? item->valuestring : nullptr;
}

namespace {

cJSON* member(cJSON* object, const char* name, bool (*test)(const cJSON*), bool* found) {
  // The qualified name picks the lookup that expands lazy objects, not cJSON's function of the
  // same name.
  cJSON* item = lazyjson::cJSON_GetObjectItem(object, name);
  const bool ok = item && test(item);
  // A missing member and one of the wrong type both report false.
  if (found) *found = ok;
  return ok ? item : nullptr;
}

}  // namespace

// member gives null when the test fails, and the value getters turn null into false, null or zero.
// Only found tells a stored 0 from a missing member.
bool cJSON_GetBoolItem(cJSON* object, const char* name, bool* found) {
  return cJSON_get_bool_val(member(object, name, cJSON_is_val_bool, found));
}

const char* cJSON_GetStringItem(cJSON* object, const char* name, bool* found) {
  return cJSON_get_string_val(member(object, name, cJSON_is_val_string, found));
}

double cJSON_GetDoubleItem(cJSON* object, const char* name, bool* found) {
  return cJSON_get_double_val(member(object, name, cJSON_is_val_number, found));
}

// Strings aren't converted: for {"a":"5"} the result is 0 and found is false.
int cJSON_GetIntItem(cJSON* object, const char* name, bool* found) {
  return cJSON_get_int_val(member(object, name, cJSON_is_val_number, found));
}

}  // namespace lazyjson
