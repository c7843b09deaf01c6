// libFuzzer target for the base library's readers of outside bytes:
// UString stream forms read one after another (with the limit taken from
// the first byte), the vector forms of strings, texts and buffers, and the
// text conversions and number parsers over the same bytes. Reads must stay
// within the input, a refused read must leave the position at the end,
// and a text read must write back to the same bytes. Any crash or
// sanitizer report is a fault.
//
// Run with a memory cap, e.g.
//   ustream_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 fuzz/corpus/ustream
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ZTM/Foundation/Buffer.h"
#include "ZTM/Foundation/Serializer.h"
#include "ZTM/Foundation/UString.h"
#include "ZTM/FoundationInternal/StringConversion.h"

namespace {

using namespace ZTM::Foundation;
using namespace ZTM::FoundationInternal;

void readStreams(const std::string& bytes, int maxLength) {
  std::istringstream in(bytes);
  UString text;
  for (int i = 0; i < 64 && text.deserialize(in, maxLength); ++i) {
    if (text.getLength() > maxLength) std::abort();
  }
}

void readVector(const uint8_t* data, size_t size) {
  ByteVector bytes(data, data + size);
  unsigned int position = 0;
  for (int kind = 0; position < bytes.size(); kind = (kind + 1) % 3) {
    const unsigned int start = position;
    bool read = false;
    if (kind == 0) {
      UString text;
      read = serializeUString(text, bytes, position, false);
      if (read) {
        // A string without a 0 byte writes back to what was read.
        ByteVector again;
        unsigned int at = 0;
        serializeUString(text, again, at, true);
        const bool hasZero =
            std::memchr(bytes.data() + start + 4, 0, position - start - 4) != nullptr;
        if (!hasZero && !std::equal(again.begin(), again.end(), bytes.begin() + start))
          std::abort();
      }
    } else if (kind == 1) {
      char* text = nullptr;
      read = serializeCString(text, bytes, position, false);
      delete[] text;
    } else {
      Buffer buffer;
      read = buffer.serialize(bytes, position, false);
      if (read && buffer.getLength() != position - start - 4) std::abort();
    }
    if (!read) {
      if (position != bytes.size()) std::abort();
      break;
    }
  }
}

void convert(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<unsigned short[]> utf16(utf8ToUtf16(text.c_str()));
  std::unique_ptr<char[]> utf8(utf16ToUtf8(utf16.get()));
  std::vector<unsigned int> units(size / 4 + 1, 0);
  for (size_t i = 0; i + 4 <= size; i += 4) std::memcpy(&units[i / 4], data + i, 4);
  std::unique_ptr<char[]> fromUnits(utf32ToUtf8(units.data()));
  std::unique_ptr<unsigned short[]> fromUnits16(utf32ToUtf16(units.data()));
  int i = 0;
  long long l = 0;
  float f = 0;
  (void)utfCharToInt(text.c_str(), i);
  (void)utfCharToInt64(text.c_str(), l);
  if (utfCharToFloat(text.c_str(), f)) {
    UString written;
    floatToUString(f, written);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int maxLength = static_cast<int>(data[0]) * 16;
  readStreams(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), maxLength);
  readVector(data + 1, size - 1);
  convert(data + 1, size - 1);
  return 0;
}
