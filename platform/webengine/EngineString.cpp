/*
 * Converts text between UTF-8 and UTF-16 through ICU, into a buffer sized for the worst case and
 * then trimmed, and folds case by arithmetic on ASCII letters alone.
 */
#include "platform/webengine/EngineString.h"

#include <unicode/ustring.h>

#include <climits>

namespace WebCore {

String fromUTF8(std::string_view utf8) {
  // ICU counts in int32_t, so longer input gives an empty string, as a failed conversion does.
  if (utf8.empty() || utf8.size() > INT32_MAX / 2) return String();
  // One unit per byte is enough: a four-byte character takes two.
  String out(utf8.size(), u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, utf8.data(),
                       static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return String();
  out.resize(static_cast<size_t>(length));
  return out;
}

std::string toUTF8(std::u16string_view text) {
  if (text.empty() || text.size() > INT32_MAX / 3) return std::string();
  // A unit needs at most three bytes: U+20AC takes three, a surrogate pair four of its six.
  std::string out(text.size() * 3, '\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                     static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return std::string();
  out.resize(static_cast<size_t>(length));
  return out;
}

String asciiLower(std::u16string_view text) {
  String out(text);
  for (auto& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<UChar>(c + 32);
  return out;
}

String asciiUpper(std::u16string_view text) {
  String out(text);
  for (auto& c : out)
    if (c >= u'a' && c <= u'z') c = static_cast<UChar>(c - 32);
  return out;
}

bool equalIgnoringASCIICase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    UChar x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<UChar>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<UChar>(y + 32);
    if (x != y) return false;
  }
  return true;
}

bool isLanguage(std::u16string_view tag, const char* code) {
  // Only the tag is folded ('J' | 0x20 is 'j'), so code must be lower case. A longer tag needs a
  // separator third: "jav" is not "ja".
  return tag.size() >= 2 && (tag[0] | 0x20) == code[0] && (tag[1] | 0x20) == code[1] &&
         (tag.size() == 2 || tag[2] == '-' || tag[2] == '_');
}

}  // namespace WebCore
