#include "Unicode/CodePageBackend.h"

#include <bit>
#include <cstring>

namespace {

const char* machine_utf16() {
  return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
}

// Spelling of a table name for glibc's iconv; null when iconv has no
// converter for it.
[[maybe_unused]] const char* iconv_name(const char* name) {
  if (std::strcmp(name, "UTF-16") == 0) return machine_utf16();  // no BOM
  if (std::strcmp(name, "EUC_JP") == 0) return "EUC-JP";
  if (std::strcmp(name, "EUC_HZ") == 0) return nullptr;
  return name;
}

// Spelling of a table name for ICU (whose name matching ignores case and
// punctuation).
const char* icu_name(const char* name) {
  if (std::strcmp(name, "UTF-16") == 0) return machine_utf16();
  if (std::strcmp(name, "EUC_HZ") == 0) return "HZ";
  return name;
}

}  // namespace

EConvertResult f_backend_convert(const char* from, const char* to, const uint8_t* in, std::size_t n,
                                 uint8_t* out, std::size_t room, std::size_t& count,
                                 EUnconvertible unconvertible) {
#ifdef FRAMEWORK_CONVERTER
  return f_icu_convert(icu_name(from), icu_name(to), in, n, out, room, count, unconvertible);
#else
  (void)unconvertible;  // iconv, and ICU standing in for it, fail
  const char* iconv_from = iconv_name(from);
  const char* iconv_to = iconv_name(to);
  if (iconv_from && iconv_to) {
    const EConvertResult result = f_iconv_convert(iconv_from, iconv_to, in, n, out, room, count);
    if (result != EConvertResult::kCannotOpen) return result;
  }
  return f_icu_convert(icu_name(from), icu_name(to), in, n, out, room, count,
                       EUnconvertible::kFail);
#endif
}

bool ConvertOutput::overflow() {
  if (!counting_) {
    written_ = static_cast<std::size_t>(cursor_ - out_);
    counting_ = true;
  } else {
    if (cursor_ == scratch_) return false;
    counted_ += static_cast<std::size_t>(cursor_ - scratch_);
  }
  cursor_ = scratch_;
  limit_ = scratch_ + kScratch;
  return true;
}

std::size_t ConvertOutput::total() const {
  if (!counting_) return written();
  return written_ + counted_ + static_cast<std::size_t>(cursor_ - scratch_);
}
