/*
 * Puts text into composed form (NFC) through ICU and leaves it alone whenever that cannot be done.
 * The String version takes the selection as UTF-8, composes it, and converts the outcome back to
 * the encoding of s.
 */
#include "Unicode/NameForms.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "Unicode/Utf8Text.h"

std::string f_composed_utf8(std::string_view utf8) {
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; }))
    return std::string(utf8);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status) || nfc == nullptr) return std::string(utf8);
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  // An ill-formed sequence reads as U+FFFD: such text is left alone.
  if (text.indexOf(static_cast<char16_t>(0xFFFD)) >= 0) return std::string(utf8);
  if (nfc->isNormalized(text, status) && U_SUCCESS(status)) return std::string(utf8);
  // ICU calls return at once when handed a failed status, so a failure of the check above must be
  // cleared first.
  status = U_ZERO_ERROR;
  const icu::UnicodeString composed = nfc->normalize(text, status);
  if (U_FAILURE(status)) return std::string(utf8);
  std::string out;
  composed.toUTF8String(out);
  return out;
}

bool f_compose_text(String& s) {
  const std::string text = f_utf8_selection(s);
  const std::string composed = f_composed_utf8(text);
  if (composed == text) return false;
  String out = f_string_from_utf8(composed);
  // s is assigned only after this conversion succeeds, so a failure here does not replace its
  // text.
  if (s.get_encoding() != String::ENC_UTF8 && !out.convert(s.get_type(), s.get_encoding()))
    return false;
  out.select_all();
  s = out;
  s.select_all();
  return true;
}
