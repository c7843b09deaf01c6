#include "Unicode/QlvStringUtils.h"

bool QlvStringUtils::set(const String& text) {
  // As every String copy, this takes the text's selection.
  system_.copy(text);
  if (!system_.is_ok() || !system_.convert_to_system()) return false;
  utf8_.copy(text);
  if (!utf8_.is_ok() || !utf8_.convert(65001)) return false;
  return descriptor_.copy(system_) || system_.nb_bytes() == 0;
}

bool QlvStringUtils::set(const char* utf8) {
  return set(String(utf8 ? utf8 : "", 65001));
}

bool QlvStringUtils::set(const StrDescriptor& utf8) {
  String text;
  if (utf8.get_length() != 0 && !text.copy(utf8.get_data(), utf8.get_length(), 65001)) return false;
  if (utf8.get_length() == 0) text.set_encoding(65001);
  return set(text);
}

const char* QlvStringUtils::get_utf8() {
  if (utf8_.nb_bytes() == 0) return "";
  // The buffer always has two spare bytes behind the text.
  unsigned char* bytes = utf8_.get_byte_range(0, utf8_.nb_bytes());
  if (!bytes) return "";
  bytes[utf8_.nb_bytes()] = 0;
  return reinterpret_cast<const char*>(bytes);
}
