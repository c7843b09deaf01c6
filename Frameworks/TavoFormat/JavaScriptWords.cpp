/*
 * Translates between word codes, spellings and token texts using constant tables. A spelling goes
 * through the ternary tree to a code, and a code goes through the offset table to a slice of the
 * packed text block. Token texts for messages come from kgTokenStr for operators and literals, and
 * from the same slices for keywords. SUnifiedIdentifier uses both directions to keep a member's
 * name and code together.
 */
#include "TavoFormat/JavaScriptWords.h"

#include <cstring>

#include "Foundation/TernaryTree.h"
#include "TavoFormat/JavaScriptWordTables.h"

// clang-format off
extern const char* const kgTokenStr[kTokenStrCount] = {
    "}", "{", ";", ":", ",", ".", "]", "[", ")", "(",                       // 19-28
    "?", "=", "-=", "+=", "%=", "/=", "*=", "&=", "|=", ">>>=",             // 29-38
    ">>=", "<<=", "^=", "%", "*", "/", "- (minus)", "-- (prefix)",          // 39-46
    "++ (prefix)", "+", "!=", "^", "~", "!", "===", "==", ">=", "<=",       // 47-56
    ">>>", ">>", ">", "<<", "<", "&&", "&", "||", "|", "!==",               // 57-66
    "-- (postfix)", "++ (postfix)", "typeof", "delete", "new",              // 67-71
    "__litteralstr", "- (neg)", "identifier", "real number",                // 72-75
    "decimal number", "string", "octal number", "hexadecimal number"};      // 76-79
// clang-format on

namespace {

// The word text of a code, as a slice of the packed block.
bool word_slice(uint32_t code, const unsigned char*& bytes, uint32_t& length) {
  // This bound also covers the read of offset code + 1: the last code, 320, uses entry 321, the
  // last of 322.
  if (code >= JSW_COUNT) return false;
  bytes = reinterpret_cast<const unsigned char*>(kgAllJsWordsText) + kgAllJsWordsOffsets[code];
  length = static_cast<uint32_t>(kgAllJsWordsOffsets[code + 1] - kgAllJsWordsOffsets[code]);
  return true;
}

}  // namespace

bool f_find_javascript_word(const unsigned char* bytes, uint32_t length, uint32_t& code) {
  uint16_t id = 0;
  // The search starts at the root's own node, which is found by its index. On failure the caller's
  // code is left untouched.
  if (!f_search_ternary_tree(bytes, length, &kgJsWordsTree[kgJsWordsRoot], id)) return false;
  code = id;
  return true;
}

bool f_js_word_descriptor(uint32_t code, StrDescriptor& out) {
  const unsigned char* bytes = nullptr;
  uint32_t length = 0;
  if (!word_slice(code, bytes, length)) return false;
  // A code without a word still succeeds, with an empty text.
  if (length == 0) {
    out.empty();
    return true;
  }
  return out.attach(bytes, length);
}

bool f_get_js_token_text(int32_t token, const unsigned char* source, uint32_t length,
                         StrDescriptor& out, bool keywords) {
  if (token == JST_IDENTIFIER) {
    out.empty();
    return length == 0 || out.concat(source, length);
  }
  // Without keywords the lowest accepted token is 1000 + 22, so tokens 1000 to 1021 are refused.
  // Either way the subtraction below cannot go negative, and the table bound is tested in
  // word_slice.
  const int32_t first = keywords ? js_keyword(0) : js_keyword(JSW_LAST_KEYWORD + 1);
  if (token < first) return false;
  return f_js_word_descriptor(static_cast<uint32_t>(token - JST_KEYWORD), out);
}

bool f_js_token_message_text(int32_t token, StrDescriptor& out) {
  out.empty();
  // Token 45, for example, reads entry 26, "- (minus)".
  if (token >= JST_RBRACE && token <= JST_HEXADECIMAL) {
    const char* text = kgTokenStr[token - JST_RBRACE];
    return out.attach(reinterpret_cast<const unsigned char*>(text),
                      static_cast<uint32_t>(std::strlen(text)));
  }
  if (token >= JST_KEYWORD && token - JST_KEYWORD < static_cast<int32_t>(JSW_COUNT))
    return f_js_word_descriptor(static_cast<uint32_t>(token - JST_KEYWORD), out);
  return true;
}

void SUnifiedIdentifier::set_name(const StrDescriptor& text) {
  name = text;
  // Cleared first so that a spelling missing from the table does not keep the code of an earlier
  // name.
  code = 0;
  uint32_t found = 0;
  if (f_find_javascript_word(text.get_data(), text.get_length(), found)) code = found;
}

void SUnifiedIdentifier::set_code(uint32_t word) {
  code = word;
  // Only the name is cleared. A numeric member code with bit 31 set lies outside the table, so it
  // ends up here and keeps its code.
  if (!f_js_word_descriptor(word, name)) name.empty();
}
