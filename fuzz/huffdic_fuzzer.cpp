// libFuzzer target for the Huffdic compressor: the input (at most 64 KB)
// is the text. It is compressed into in-memory record databases; when the
// run succeeds, every text record is decoded with the framework's Huffdic
// decoder and the decoded text must equal the input, record lengths
// included. A run may end without Huffdic (a text too small for it); a
// mismatch, a crash or a sanitizer report is a fault.
//
// Run with a memory cap, e.g.
//   huffdic_fuzzer -max_len=65536 -rss_limit_mb=2048 -timeout=60 fuzz/corpus/huffdic
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "Foundation/HuffdicDecoder.h"
#include "Foundation/PalmDatabase.h"
#include "Unicode/String.h"
#include "converter/generator/HuffdicCompressor.h"

namespace {

constexpr size_t kMaxInput = 64 * 1024;
constexpr uint32_t kRecordSize = 4096;
// A scratch database in memory, writable.
constexpr uint32_t kScratch = OPEN_SCRATCH_WRITABLE;

std::unique_ptr<PalmDatabase> scratch() {
  return PalmDatabase::access_database(nullptr, kScratch, f_four_char_code("TAVO"),
                                       f_four_char_code("TEMP"), nullptr);
}

uint32_t be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

const uint8_t* record(PalmDatabase& db, uint16_t n, uint32_t& size) {
  PalmRecord* r = db.GetRecord(n, false);
  if (!r) {
    size = 0;
    return nullptr;
  }
  const uint8_t* bytes = r->Lock();
  size = r->GetSize();
  r->Unlock();
  db.ReleaseRecord(r, false);  // the in-memory database keeps the bytes
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  std::unique_ptr<PalmDatabase> text = scratch();
  std::unique_ptr<PalmDatabase> dictionary = scratch();
  std::unique_ptr<PalmDatabase> huff = scratch();
  if (!text || !dictionary || !huff) return 0;
  CombStorage<uint32_t> lengths;
  Error reporter;
  const bool failed =
      f_compress_huffdic(size ? data : nullptr, static_cast<uint32_t>(size), kRecordSize, String(),
                         text.get(), dictionary.get(), huff.get(), lengths, reporter);
  if (failed) return 0;

  // The tables as the reader takes them.
  uint32_t huff_size = 0;
  const uint8_t* h = record(*huff, 0, huff_size);
  if (!h || huff_size != 2584) std::abort();
  const uint32_t cdics = dictionary->RecordsCount();
  std::vector<const uint8_t*> dictionaries(cdics);
  std::vector<uint32_t> sizes(cdics);
  uint32_t bits = 0;
  for (uint32_t i = 0; i < cdics; ++i) {
    uint32_t n = 0;
    const uint8_t* c = record(*dictionary, static_cast<uint16_t>(i), n);
    if (!c || n < 16 || std::memcmp(c, "CDIC", 4) != 0) std::abort();
    if (i == 0) bits = be32(c + 12);
    dictionaries[i] = c + 16;
    sizes[i] = n - 16;
  }
  HuffDicDecoder decoder;
  decoder.set_decode_data(dictionaries.data(), sizes.data(), bits, cdics + 1, h + be32(h + 16),
                          h + be32(h + 20));
  std::vector<uint8_t> out(kHuffDicMaxDecodedSize);
  size_t offset = 0;
  if (text->RecordsCount() != (size ? lengths.get_count() : 0)) std::abort();
  for (uint32_t r = 0; r < text->RecordsCount(); ++r) {
    uint32_t n = 0;
    const uint8_t* bytes = record(*text, static_cast<uint16_t>(r), n);
    decoder.set_output(out.data(), static_cast<uint32_t>(out.size()));
    const uint32_t decoded = decoder.buffer_decode(bytes, n);
    if (decoder.get_status() != HUFFDIC_OK || decoded != lengths[r] || decoded > kRecordSize ||
        offset + decoded > size || std::memcmp(out.data(), data + offset, decoded) != 0)
      std::abort();
    offset += decoded;
  }
  if (offset != size) std::abort();
  return 0;
}
