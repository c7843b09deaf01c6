#include "converter/pipeline/Tag.h"

#include <string>

#include "Unicode/FilenameString.h"

namespace {

constexpr int32_t kWarnUnresolved = 14001;

std::string utf8_of(const String& s) {
  String copy(s);
  if (copy.nb_bytes() > 0 && copy.get_encoding() != String::ENC_UTF8)
    copy.convert(String::ENC_UTF8);
  const unsigned char* b = copy.get_buffer();
  return b ? std::string(reinterpret_cast<const char*>(b), copy.nb_bytes()) : std::string();
}

// The target as messages show it: the file name only ("global" for an
// empty file), then "#" and the anchor name when there is one.
void warn(Tag& record) {
  std::string text;
  if (record.file.nb_bytes() == 0) {
    text = "global";
  } else {
    FilenameString file(record.file);
    file.select_all();
    file.select_filename(false, true);
    text = utf8_of(String(file));
  }
  const std::string name = utf8_of(record.name);
  if (!name.empty()) text += "#" + name;
  const int id = Error::register_name(String(text.c_str(), String::ENC_UTF8), Error::PERSIST_SHORT);
  record.set_warning(kWarnUnresolved, id < 0 ? Error::kNoValue : static_cast<uint32_t>(id));
}

}  // namespace

void HyperlinkTag::warn_unresolved() {
  if (unresolved) warn(*this);
}

void f_warn_unresolved_reference(MediaIdTag& reference) {
  if (reference.unresolved) warn(reference);
}
