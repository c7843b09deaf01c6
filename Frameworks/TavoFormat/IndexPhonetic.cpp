// The phonetic tables of a dictionary index header (offsets from the record
// start, big-endian 32-bit words):
//   offset  meaning
//   16      phonetic flag: non-zero when the tables exist
//   60      SPL1 offset ("SPL1" + 256 bytes)
//   64      SPL2 offset ("SPL2" + 256 bytes)
//   68      SPL4 offset ("SPL4" + 256 bytes)
//   72      SPL5 offset ("SPL5" + 256 bytes)
//   76      SPL3 offset ("SPL3" + rule table; must be non-zero)
//   80      SPL6 offset ("SPL6" + 256 u16)
//   84      rule table length
//   88-144  class range, boundary character, scores, cut-off percentages,
//           maximum level-2 key length (Phonetizer::SParameters)
#include <cstring>

#include "Foundation/Phonetizer.h"
#include "TavoFormat/IndexRecord.h"

namespace {

constexpr uint32_t kMinPhoneticHeader = 164;

// The data of a table whose magic lies at offset; null when it does not fit.
const uint8_t* table_at(const IndexRecord& record, uint32_t offset, const char* magic,
                        uint32_t size) {
  if (offset == 0 || uint64_t{offset} + 4 + size > record.get_length()) return nullptr;
  const uint8_t* at = record.get_data() + offset;
  return std::memcmp(at, magic, 4) == 0 ? at + 4 : nullptr;
}

}  // namespace

Outcome IndexRecord::load_phonetizer(Phonetizer& phonetizer) const {
  if (!data_ || length_ < kMinPhoneticHeader || get_header_length() < kMinPhoneticHeader ||
      read_u32(16) == 0)
    return Outcome::failure();
  const uint32_t rule_length = read_u32(84);
  const uint8_t* spl1 = table_at(*this, read_u32(60), "SPL1", 256);
  const uint8_t* spl2 = table_at(*this, read_u32(64), "SPL2", 256);
  const uint8_t* spl4 = table_at(*this, read_u32(68), "SPL4", 256);
  const uint8_t* spl5 = table_at(*this, read_u32(72), "SPL5", 256);
  const uint8_t* spl3 = table_at(*this, read_u32(76), "SPL3", rule_length);
  const uint8_t* spl6 = table_at(*this, read_u32(80), "SPL6", 512);
  Phonetizer::SParameters p;
  p.lowest_class = read_u32(88);
  p.highest_class = read_u32(92);
  p.boundary = read_u32(96);
  p.same_source = static_cast<int32_t>(read_u32(100));
  p.normalised_source = static_cast<int32_t>(read_u32(104));
  p.same_output = static_cast<int32_t>(read_u32(108));
  p.level2_output = static_cast<int32_t>(read_u32(112));
  p.level3_output = static_cast<int32_t>(read_u32(116));
  p.gap = static_cast<int32_t>(read_u32(120));
  p.significant_bonus = static_cast<int32_t>(read_u32(124));
  p.weak_partial = static_cast<int32_t>(read_u32(128));
  p.strong_partial = static_cast<int32_t>(read_u32(132));
  p.cutoff_first = read_u32(136);
  p.cutoff_perfect = read_u32(140);
  p.max_level2_length = read_u32(144);
  return Outcome::failure_if(!phonetizer.load(spl1, spl2, spl4, spl5, spl3, rule_length, spl6, p));
}
