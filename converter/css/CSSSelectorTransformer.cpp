/*
 * Rewrites the element part of CSS selectors through an ordered rule list, for a single selector
 * or for a whole style sheet. transform_text only stages its text as a UTF-8 file in the given
 * directory and hands it to transform_file, which loads it and parses it with a local CSSParser
 * bound to this transformer, through which transform_selector is reached. The rule list is the
 * shared state and has to be filled before any of this runs: with no rules, selectors stay as they
 * are.
 */
#include "converter/css/CSSSelectorTransformer.h"

#include <string>

#include "Foundation/OpenFlags.h"
#include "SystemUnix/RawFile.h"
#include "converter/css/CSSParser.h"
#include "converter/css/CssStrings.h"
#include "converter/startup/Platform.h"

using css_internal::utf8;

namespace {

// Size of the buffer the temporary name is written into.
constexpr uint32_t kNameBytes = 4096;
// Create (or empty) for writing.
constexpr uint32_t kCreateForWriting = OPEN_WRITE_NEW_FILE;

}  // namespace

void CSSSelectorTransformer::transform_selector(String& selector, int32_t code_page) {
  const std::string text = utf8(selector);
  for (uint32_t i = 0; i < rules_.get_count(); ++i) {
    const CSSSelTransformRule& rule = rules_[i];
    if (!css_internal::equals_nocase(text, utf8(rule.source))) continue;
    String target;
    // A target that cannot be converted to code_page is still used, in the encoding the rule
    // holds.
    if (!css_internal::to_encoding(rule.target, code_page, target)) target = rule.target;
    selector = target;
    selector.select_all();
    return;
  }
}

bool CSSSelectorTransformer::transform_text(const String& directory, String& text, String& result) {
  char name[kNameBytes];
  uint32_t size = sizeof name;
  const std::string folder = utf8(directory);
  if (folder.empty() || !f_make_temporary_name_in(folder.c_str(), name, size, "css")) return false;
  String bytes;
  if (!css_internal::to_encoding(text, String::ENC_UTF8, bytes)) return false;
  RawFile file;
  if (!file.Open(name, kCreateForWriting, 0)) return false;
  const uint32_t written =
      bytes.nb_bytes() == 0 ? 0 : file.Write(bytes.get_buffer(), bytes.nb_bytes());
  file.Close();
  // A short write stops here, so that a truncated sheet is not parsed.
  if (written != bytes.nb_bytes()) return false;
  return transform_file(css_internal::from_utf8(name), result);
}

bool CSSSelectorTransformer::transform_file(const String& path, String& result) {
  String text;
  if (!text.load(css_internal::from_utf8(utf8(path)))) return false;
  // Bytes without a byte-order mark are read as UTF-8.
  if (text.get_encoding() == String::ENC_ASCII7 || text.get_encoding() == String::ENC_NONE)
    text.set_encoding(String::ENC_UTF8);
  text.select_all();
  CSSParser engine(0, nullptr, nullptr);
  engine.set_selector_transformer(this);
  uint32_t lines = 0;
  engine.parse_rules(text, &lines, path, String::ENC_UTF8);
  text.select_all();
  result = text;
  result.select_all();
  return text.is_ok();
}
