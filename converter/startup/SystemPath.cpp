#include "converter/startup/SystemPath.h"

#include <cstring>

SystemPath::SystemPath(const String& path) {
  name_.copy(path);
  if (name_.get_error() != 0 || name_.is_empty()) return;
  const String::EEncoding enc = name_.get_encoding();
  if (enc != String::ENC_UTF8 && enc != String::ENC_ASCII7 && enc != String::ENC_NONE &&
      !name_.convert_to_system())
    return;
  // A zero byte would make the system read a shorter, different name.
  if (std::memchr(name_.get_buffer(), 0, name_.nb_bytes()) != nullptr) return;
  text_ = name_.to_char();
  ok_ = text_ != nullptr;
}
