/*
 * Copies text between the two frameworks with UTF-8 as the common form; only a String in another
 * encoding is converted on the way.
 */
#include "VLX/ReaderInternal/FrameworkStrings.h"

namespace VLX {
namespace ReaderInternal {

String toString(const char* text) {
  return String(text ? text : "", String::ENC_UTF8);
}

StrDescriptor toStrDescriptor(const char* text) {
  // Static, so the pointer given to the descriptor stays valid after the return.
  static const unsigned char kEmpty[1] = {0};
  return StrDescriptor(text ? reinterpret_cast<const unsigned char*>(text) : kEmpty);
}

ZTM::Foundation::UString toUString(const String& text) {
  if (text.is_empty()) return ZTM::Foundation::UString();
  if (text.get_encoding() == String::ENC_UTF8)
    return ZTM::Foundation::UString(text.to_charnz(), text.nb_bytes());
  // The conversion works in place and text is const, so a copy is converted; failure gives the
  // empty string.
  String copy(text);
  if (!copy.convert(String::ENC_UTF8)) return ZTM::Foundation::UString();
  return ZTM::Foundation::UString(copy.to_charnz(), copy.nb_bytes());
}

ZTM::Foundation::UString toUString(const StrDescriptor& text) {
  const unsigned char* bytes = text.get_data();
  if (!bytes) return ZTM::Foundation::UString();
  return ZTM::Foundation::UString(reinterpret_cast<const char*>(bytes), text.get_length());
}

}  // namespace ReaderInternal
}  // namespace VLX
