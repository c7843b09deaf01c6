// Converter backend over the system's iconv (reader variant).

#include <iconv.h>

#include <cerrno>
#include <cstdint>

#include "Unicode/CodePageBackend.h"

namespace {

// Closes an iconv descriptor when the conversion ends, however it ends.
class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (is_open()) iconv_close(cd_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;

  bool is_open() const { return cd_ != reinterpret_cast<iconv_t>(static_cast<intptr_t>(-1)); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

EConvertResult f_iconv_convert(const char* from, const char* to, const uint8_t* in, std::size_t n,
                               uint8_t* out, std::size_t room, std::size_t& count) {
  IconvHandle cd(to, from);
  if (!cd.is_open()) return EConvertResult::kCannotOpen;

  ConvertOutput output(out, room);
  // iconv's prototype takes a non-const input pointer but never writes
  // through it.
  char* src = const_cast<char*>(reinterpret_cast<const char*>(in));
  std::size_t src_left = n;
  bool flushing = false;  // input done; writing the final shift sequence
  std::size_t irreversible = 0;
  for (;;) {
    char* dst = reinterpret_cast<char*>(output.cursor());
    std::size_t dst_left = static_cast<std::size_t>(output.limit() - output.cursor());
    const std::size_t result = flushing ? iconv(cd.get(), nullptr, nullptr, &dst, &dst_left)
                                        : iconv(cd.get(), &src, &src_left, &dst, &dst_left);
    const int error = errno;
    output.cursor() = reinterpret_cast<uint8_t*>(dst);
    if (result != static_cast<std::size_t>(-1)) {
      if (flushing) break;
      irreversible += result;
      flushing = true;
      continue;
    }
    if (error == E2BIG && output.overflow()) continue;
    // EILSEQ (invalid or unmappable input), EINVAL (a sequence cut off by
    // the end of the input), or no progress at all.
    count = output.written();
    return EConvertResult::kBadInput;
  }
  if (irreversible != 0) {
    count = output.written();
    return EConvertResult::kBadInput;
  }
  if (output.overflowed()) {
    count = output.total();
    return EConvertResult::kOutputFull;
  }
  count = output.written();
  return EConvertResult::kOk;
}
