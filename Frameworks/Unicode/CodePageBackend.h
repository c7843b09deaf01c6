// Converter backends behind the code-page functions (internal to Unicode).
//
// f_backend_convert converts a whole text between two encodings named as in
// the encoding-name table. The reader variant uses the system's iconv and
// falls back to ICU for encodings iconv lacks; the converter variant uses
// ICU only. The selection is made in CodePageBackend.cpp.
//
// Thread safety: every call opens and closes its own converters.
#pragma once

#include <cstddef>
#include <cstdint>

enum class EConvertResult {
  kOk,          // everything converted; count = bytes written
  kCannotOpen,  // no converter for one of the names; count untouched
  kBadInput,    // an invalid, unmappable or cut-off sequence (or an
                // irreversible conversion) that is not substituted;
                // count = bytes written so far
  kOutputFull,  // out was null or too small; the rest was converted into a
                // scratch buffer and count = bytes the whole text needs
};

// What a conversion does with a sequence it cannot convert.
enum class EUnconvertible {
  kFail,        // the conversion fails (kBadInput)
  kSubstitute,  // the target's substitution character takes its place
                // (0x1A in the single-byte code pages, U+FFFD in the
                // Unicode forms) and the conversion goes on; ICU only: the
                // reader variant's iconv fails all the same
};

// Converts in[0..n) from encoding `from` to encoding `to` into out[0..room).
// Names are those of the encoding-name table; "UTF-16" means UTF-16 in the
// machine's byte order without a byte-order mark.
[[nodiscard]] EConvertResult f_backend_convert(
    const char* from, const char* to, const uint8_t* in, std::size_t n, uint8_t* out,
    std::size_t room, std::size_t& count, EUnconvertible unconvertible = EUnconvertible::kFail);

// The two implementations, with names already spelled for the library.
// iconv always fails on a sequence it cannot convert.
[[nodiscard]] EConvertResult f_iconv_convert(const char* from, const char* to, const uint8_t* in,
                                             std::size_t n, uint8_t* out, std::size_t room,
                                             std::size_t& count);
[[nodiscard]] EConvertResult f_icu_convert(const char* from, const char* to, const uint8_t* in,
                                           std::size_t n, uint8_t* out, std::size_t room,
                                           std::size_t& count, EUnconvertible unconvertible);

// Keeps the output of a converter: writes into the caller's buffer until it
// is full, then into a scratch buffer whose bytes are only counted.
class ConvertOutput {
 public:
  static constexpr std::size_t kScratch = 256;

  ConvertOutput(uint8_t* out, std::size_t room)
      : out_(out),
        counting_(out == nullptr),
        cursor_(counting_ ? scratch_ : out),
        limit_(counting_ ? scratch_ + kScratch : out + room) {}

  // Where the converter writes next, and its end.
  uint8_t*& cursor() { return cursor_; }
  uint8_t* limit() const { return limit_; }

  // The converter reported a full buffer: go on counting into the scratch
  // buffer. Returns false when a scratch buffer made no progress (a
  // character longer than the scratch buffer; cannot happen with real
  // encodings, but must not loop).
  [[nodiscard]] bool overflow();

  // True when some output did not fit the caller's buffer.
  bool overflowed() const { return total() > written(); }
  // Bytes written into the caller's buffer.
  std::size_t written() const {
    return counting_ ? written_ : static_cast<std::size_t>(cursor_ - out_);
  }
  // Bytes produced in all.
  std::size_t total() const;

 private:
  uint8_t* out_;
  bool counting_;
  uint8_t* cursor_;
  uint8_t* limit_;
  std::size_t written_ = 0;
  std::size_t counted_ = 0;
  uint8_t scratch_[kScratch];
};
