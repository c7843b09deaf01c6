// Converter backend over ICU's converter (converter variant, and encodings
// the system's iconv lacks).

#include <unicode/ucnv.h>

#include "Unicode/CodePageBackend.h"

namespace {

// Owns an ICU converter. With stop set it stops at the first invalid or
// unmappable sequence; otherwise it keeps ICU's own callbacks, which put
// the code page's substitution character in place of such a sequence.
class IcuHandle {
 public:
  IcuHandle(const char* name, bool stop) {
    UErrorCode status = U_ZERO_ERROR;
    converter_ = ucnv_open(name, &status);
    if (U_FAILURE(status)) {
      if (converter_) ucnv_close(converter_);
      converter_ = nullptr;
      return;
    }
    if (!stop) return;
    ucnv_setToUCallBack(converter_, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter_, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &status);
    if (U_FAILURE(status)) {
      ucnv_close(converter_);
      converter_ = nullptr;
    }
  }
  ~IcuHandle() {
    if (converter_) ucnv_close(converter_);
  }
  IcuHandle(const IcuHandle&) = delete;
  IcuHandle& operator=(const IcuHandle&) = delete;

  UConverter* get() const { return converter_; }

 private:
  UConverter* converter_ = nullptr;
};

}  // namespace

EConvertResult f_icu_convert(const char* from, const char* to, const uint8_t* in, std::size_t n,
                             uint8_t* out, std::size_t room, std::size_t& count,
                             EUnconvertible unconvertible) {
  const bool stop = unconvertible == EUnconvertible::kFail;
  IcuHandle source(from, stop);
  IcuHandle target(to, stop);
  if (!source.get() || !target.get()) return EConvertResult::kCannotOpen;

  static const char kEmpty[1] = {0};
  const char* src = n ? reinterpret_cast<const char*>(in) : kEmpty;
  const char* const src_end = src + n;
  UChar pivot[128];
  UChar* pivot_source = pivot;
  UChar* pivot_target = pivot;
  ConvertOutput output(out, room);
  bool reset = true;
  for (;;) {
    char* dst = reinterpret_cast<char*>(output.cursor());
    UErrorCode status = U_ZERO_ERROR;
    ucnv_convertEx(target.get(), source.get(), &dst, reinterpret_cast<char*>(output.limit()), &src,
                   src_end, pivot, &pivot_source, &pivot_target, pivot + 128, reset, true, &status);
    reset = false;
    output.cursor() = reinterpret_cast<uint8_t*>(dst);
    if (status == U_BUFFER_OVERFLOW_ERROR && output.overflow()) continue;
    if (U_FAILURE(status)) {
      // Invalid, unmappable or truncated input (or no progress at all).
      count = output.written();
      return EConvertResult::kBadInput;
    }
    break;
  }
  if (output.overflowed()) {
    count = output.total();
    return EConvertResult::kOutputFull;
  }
  count = output.written();
  return EConvertResult::kOk;
}
