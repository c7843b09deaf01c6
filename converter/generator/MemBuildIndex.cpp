// MemBuildIndex: construction, entries and tagged values, strings, links
// and the derived entry tags. Label encodings are in
// MemBuildIndexEncoding.cpp, writing in MemBuildIndexWrite.cpp, the spell
// and wildcard sub-index in MemBuildIndexSpell.cpp.
//
// Invariants: entry n belongs to label node n, and entries_ covers every
// node made by add_entry; a link store holds (entry, node) pairs until the
// links are resolved at writing time.
#include "converter/generator/MemBuildIndex.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Foundation/Phonetizer.h"
#include "Unicode/Escaping.h"
#include "converter/generator/IndexLabelTables.h"

namespace {

constexpr uint32_t kSeparator = 0xFFFFFFFFu;
// Both link ranges start at 21, so tag number minus 21 indexes links_ (48 stores, tags 21 to 68)
// and self_link_codes_ (16 codes, tags 21 to 36) alike. Moving a bound means resizing these arrays
// too.
constexpr uint32_t kFirstSelfLink = 21;
constexpr uint32_t kLastSelfLink = 36;
constexpr uint32_t kFirstLink = 21;
constexpr uint32_t kLastLink = 68;
constexpr uint32_t kSubentryTag = 259;  // tag 3, one value
constexpr uint32_t kFlagsTag = 260;     // tag 4, one value
// Bits 5 to 8 of the entry flags, a four-bit field. derive_entry_tags puts its counter there with
// a shift by 5 and a mask of 15, so the three must change together.
constexpr uint32_t kHomonymBits = 0x1E0;

bool is_blank(uint8_t c) {
  return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

}  // namespace

// The limits are 2^7, 2^14, 2^21 and 2^28, because each byte carries seven bits of the value. Zero
// still takes one byte.
uint32_t f_index_varint_size(uint32_t value) {
  if (value < 0x80) return 1;
  if (value < 0x4000) return 2;
  if (value < 0x200000) return 3;
  if (value < 0x10000000) return 4;
  return 5;
}

// For 300 the size is 2: the first byte is 300 >> 7 = 0x02, the second 300 & 0x7F = 0x2C, which
// becomes 0xAC with the end mark. The output is 02 AC.
uint32_t f_index_varint_write(uint32_t value, uint8_t* out) {
  const uint32_t size = f_index_varint_size(value);
  for (uint32_t i = 0; i < size; ++i)
    out[i] = static_cast<uint8_t>((value >> (7 * (size - 1 - i))) & 0x7F);
  out[size - 1] |= 0x80;
  return size;
}

// ---- Construction ----------------------------------------------------------------------

MemBuildIndex::MemBuildIndex() {
  initialize(0xFFFFFFFFu, 0xFFFFFFFFu, kKindOrdinary);
}

MemBuildIndex::MemBuildIndex(uint32_t code_page) {
  initialize(code_page, 0xFFFFFFFFu, kKindOrdinary);
}

MemBuildIndex::MemBuildIndex(uint32_t code_page, uint32_t language) {
  initialize(code_page, language, kKindOrdinary);
  // Code page 1252 returns before unicode_ is set, so an index has either the weight table or
  // 16-bit labels from this constructor, not both. use_exact_compare relies on this to pick one
  // comparison.
  if (code_page == 1252) {
    ligatures_ = kgIndexLigatures1252;
    ligature_count_ = kIndexLigatureCount1252;
    sort_table_ = kgIndexSortTable1252;
    // The index itself is the compare context, so its address must stay the same for as long as
    // the label tree is used.
    set_string_compare_function(compare_sortorder8, this);
    return;
  }
  // An unlisted code page only raises a warning; the index is then built with 16-bit labels just
  // like 65001 and 65002.
  if (code_page != 65001 && code_page != 65002) set_warning(kWarnIndexEncodingNotSupported);
  unicode_ = true;
  one_byte_ = true;
  set_string_compare_function(compare_sortorder16, this);
}

MemBuildIndex::MemBuildIndex(uint32_t code_page, uint32_t language, uint32_t kind) {
  initialize(code_page, language, kind);
}

MemBuildIndex::~MemBuildIndex() = default;

// Resets the options, encoding tables and links only. Labels, entries and stored strings stay as
// they are.
void MemBuildIndex::initialize(uint32_t code_page, uint32_t language, uint32_t kind) {
  code_page_ = static_cast<int32_t>(code_page);
  language_ = static_cast<int32_t>(language);
  kind_ = kind;
  exact_ = spell_ = unicode_ = one_byte_ = false;
  latin_filled_ = kana_filled_ = ordinals_sorted_ = false;
  sort_table_ = ligatures_ = nullptr;
  ligature_count_ = 0;
  spell_index_.reset();
  ordinal_count_ = 0;
  // The map from unit to ordinal goes together with the count, since an old map would still name
  // ordinals that the emptied table no longer holds.
  ordinal_of_.reset();
  bool overflow = false;
  // These three characters enter the table before any label is converted, so their places do not
  // depend on the labels that follow.
  add_ordinal(0, overflow);
  add_ordinal('%', overflow);
  add_ordinal('_', overflow);
  for (CombStorage<SIndexLink>& store : links_) store.empty();
}

void MemBuildIndex::set_name(const uint8_t* bytes, uint32_t length) {
  // A null pointer gives an empty name, and a longer name is cut to the 256 bytes of name_ without
  // a warning.
  name_length_ = bytes ? std::min<uint32_t>(length, sizeof name_) : 0;
  if (name_length_) std::memcpy(name_, bytes, name_length_);
}

// ---- Entries ----------------------------------------------------------------------------

bool MemBuildIndex::add_entry(const uint8_t* label, uint32_t length, bool duplicates,
                              const uint32_t* values, uint32_t tag, int32_t& node) {
  // Set first so that every failure up to the insertion leaves -1. If only the tag value cannot be
  // stored at the end, the call fails but node still names the entry, which stays in the index.
  node = -1;
  if (tag != 0 && !values) return true;
  if (!label) length = 0;
  uint32_t inserted = kNoNode;
  if (kind_ == kKindStrings) {
    // A string index keeps its long labels whole (cut when written).
    length = std::min<uint32_t>(length, kMaxStringLength);
    inserted = duplicates ? insert_multi(label, length) : insert(label, length);
  } else {
    uint32_t converted = 0;
    // The converted label lands in label_buffer_, which all calls share, so it has to be inserted
    // before another label is converted.
    if (convert_label(label, length, converted)) return true;
    inserted =
        duplicates ? insert_multi(label_buffer_, converted) : insert(label_buffer_, converted);
  }
  if (inserted == kNoNode) return true;
  // Only a node beyond the current entries needs room. A label found again keeps its entry with
  // the values, flags and presence bits gathered so far.
  if (inserted >= entries_.get_count()) {
    if (!entries_.extends_to(inserted + 1)) return true;
    (void)entries_[inserted];
  }
  // The attribute is cleared even when the label already existed, so a subentry mark has to be set
  // after the last add_entry for that label.
  entries_[inserted].attribute = 0;
  node = static_cast<int32_t>(inserted);
  return tag != 0 && set_tag_value(node, values, tag);
}

bool MemBuildIndex::add_label(const uint8_t* label, uint32_t length, int32_t& node,
                              bool duplicates) {
  const uint32_t before = get_count();
  if (add_entry(label, length, duplicates, nullptr, 0, node)) {
    node = -1;
    return false;
  }
  // Nodes are numbered in order of insertion: with 5 labels before the call, node 5 is a new one
  // and node 2 was found. The count must therefore be read before the insertion.
  return static_cast<uint32_t>(node) >= before;
}

namespace {

// The label bytes of the index code page with their HTML entities decoded
// (in UTF-8 for Unicode indexes); false when a decoding was not exact.
bool decode_label(const uint8_t* label, uint32_t length, int32_t code_page, bool unicode,
                  String& out) {
  const String::EEncoding encoding =
      unicode ? String::ENC_UTF8
              : (code_page == 1252 || code_page < 0 ? String::ENC_WESTERN : code_page);
  String source;
  if (length == 0) {
    out.copy("", 0, encoding);
    return true;
  }
  if (!source.copy(label, length, code_page == 65002 ? String::ENC_UTF8 : encoding)) return false;
  const bool exact = f_html_entities_code(source, out, false);
  // When the decoding is not exact the label is taken as given, entities included, instead of
  // keeping a partly decoded text. The caller still learns of it through the result.
  if (!exact) out.copy(label, length, encoding);
  return exact;
}

// The decoded label's length cut to at most limit bytes, at a character
// boundary when it is UTF-8.
uint32_t utf8_cut(String& text, uint32_t limit) {
  uint32_t length = text.nb_bytes();
  if (length <= limit) return length;
  // The byte at the cut is the first one dropped; while it is a UTF-8 continuation byte the cut
  // moves back. With a limit of 255 and a two-byte character at 254 and 255, the length becomes
  // 254 and the whole character goes.
  length = limit;
  if (text.get_encoding() == String::ENC_UTF8)
    while (length > 0 && (text.to_bytes()[length] & 0xC0) == 0x80) --length;
  return length;
}

}  // namespace

bool f_index_decode_word(const uint8_t* word, uint32_t length, int32_t code_page,
                         std::vector<uint8_t>& out) {
  if (!word) length = 0;
  length = std::min(length, MemBuildIndex::kMaxLabelBytes);
  const bool utf8 = code_page == 65001 || code_page == 65002;
  if (utf8 && length == MemBuildIndex::kMaxLabelBytes)
    while (length > 0 && (word[length] & 0xC0) == 0x80) --length;
  String decoded;
  const bool exact = decode_label(word, length, code_page, utf8, decoded);
  // The limit is applied again after decoding, because the decoded text need not have the same
  // byte count as the word.
  const uint32_t kept = utf8_cut(decoded, MemBuildIndex::kMaxLabelBytes);
  out.assign(decoded.to_bytes(), decoded.to_bytes() + kept);
  return exact;
}

bool MemBuildIndex::add_entry_converted(const uint8_t* label, uint32_t length, bool duplicates,
                                        const uint32_t* values, uint32_t tag, int32_t& node) {
  if (!label) length = 0;
  if (kind_ != kKindStrings) {
    if (length > kMaxLabelBytes - 1) set_warning(kWarnIndexLabelTooLong);
    length = std::min(length, kMaxLabelBytes);
    // UTF-8 labels are cut at a character boundary.
    if ((code_page_ == 65001 || unicode_) && length == kMaxLabelBytes)
      while (length > 0 && (label[length] & 0xC0) == 0x80) --length;
  }
  String decoded;
  if (!decode_label(label, length, code_page_, unicode_, decoded))
    set_warning(kWarnIndexEntityNotMapped);
  uint32_t decoded_length = decoded.nb_bytes();
  // String indexes pass the whole decoded text on; add_entry applies their own, larger limit.
  if (kind_ != kKindStrings) decoded_length = utf8_cut(decoded, kMaxLabelBytes);
  return add_entry(decoded.to_bytes(), decoded_length, duplicates, values, tag, node);
}

bool MemBuildIndex::add_label_converted(const uint8_t* label, uint32_t length, int32_t& node,
                                        bool duplicates) {
  const uint32_t before = get_count();
  if (add_entry_converted(label, length, duplicates, nullptr, 0, node)) {
    node = -1;
    return false;
  }
  return static_cast<uint32_t>(node) >= before;
}

// Makes no entry: entries_ does not grow, so the entry setters refuse the node until add_entry has
// covered it, and derive_entry_tags skips it. The label must already be in the index's encoding,
// since nothing is converted here.
bool MemBuildIndex::add_label_node(const uint8_t* label, uint32_t length, int32_t& node,
                                   bool duplicates) {
  node = -1;
  if (!label) length = 0;
  length = std::min(length, kMaxLabelBytes);
  const uint32_t inserted = duplicates ? insert_multi(label, length) : insert(label, length);
  if (inserted == kNoNode) return true;
  node = static_cast<int32_t>(inserted);
  return false;
}

bool MemBuildIndex::set_tag_value(int32_t entry, const uint32_t* values, uint32_t tag) {
  const uint32_t number = tag & 0xFF;
  if (number == 0xFF) return true;
  // Numbers outside 21 to 68 are stored at once. A link waits in its store because the rank of its
  // target is not known until all labels are in; tag 0x125, number 37, goes to links_[16].
  if (number < kFirstLink || number > kLastLink) return append_values(entry, values, tag);
  if (entry < 0 || static_cast<uint32_t>(entry) >= entries_.get_count() || !values) return true;
  if (links_[number - kFirstLink].push(SIndexLink{static_cast<uint32_t>(entry), values[0]}) ==
      CombTable::kNoIndex)
    return true;
  // One code is kept per self-link number, so the last call decides the code that
  // resolve_self_links uses for all links of that number.
  if (number <= kLastSelfLink) self_link_codes_[number - kFirstSelfLink] = tag;
  entries_[entry].presence[std::min<uint32_t>(number >> 5, 3)] |= 1u << (number & 31);
  return false;
}

bool MemBuildIndex::append_values(int32_t entry, const uint32_t* values, uint32_t tag) {
  if (entry < 0 || static_cast<uint32_t>(entry) >= entries_.get_count() || !values) return true;
  // Tag 0 cannot be stored, as last_code answers 0 for an entry without groups. It counts as
  // success with nothing done.
  if (tag == 0) return false;
  MemIndexNode& node = entries_[entry];
  // Values join the last group when the full code matches. Storing 7 and then 9 under 0x101 gives
  // (separator, 0x101, 7, 9) with length 2; a value under 0x102 opens a second group, and 0x101
  // after that opens a third.
  if (tag != node.last_code() || node.group_lengths.get_count() == 0) {
    const uint32_t before = node.values.get_count();
    if (node.values.push(kSeparator) == CombTable::kNoIndex ||
        node.values.push(tag) == CombTable::kNoIndex ||
        node.group_lengths.push(0) == CombTable::kNoIndex) {
      // Removes a half-written group head. group_lengths is pushed last, so on failure it has not
      // grown and both lists still describe the same groups.
      node.values.truncate(before);
      return true;
    }
  }
  uint32_t& length = node.group_lengths[node.group_lengths.get_count() - 1];
  for (uint32_t i = 0; i < ((tag >> 8) & 0xFF); ++i) {
    if (node.values.push(values[i]) == CombTable::kNoIndex) return true;
    // Counted value by value, so that running out of memory midway leaves a shorter group that
    // for_each_group can still walk.
    ++length;
  }
  const uint32_t number = tag & 0xFF;
  // Numbers from 96 up share the fourth word, so 98 and 130 would set the same bit; up to kMaxTag
  // each number has a bit of its own.
  node.presence[std::min<uint32_t>(number >> 5, 3)] |= 1u << (number & 31);
  return false;
}

bool MemBuildIndex::has_tag(int32_t entry, uint32_t tag) const {
  if (entry < 0 || static_cast<uint32_t>(entry) >= entries_.get_count()) return false;
  return (entries_[entry].presence[std::min<uint32_t>((tag & 0xFF) >> 5, 3)] >> (tag & 31)) & 1;
}

void MemBuildIndex::set_entry_flags(int32_t entry, uint8_t base, bool b2, bool b8, bool b16,
                                    bool numbered) {
  if (entry < 0 || static_cast<uint32_t>(entry) >= entries_.get_count()) return;
  // Replaces all earlier flags. A numbered entry gets all four homonym bits as a mark, which
  // derive_entry_tags later exchanges for the real counter.
  entries_[entry].flags =
      base | (b2 ? 2u : 0u) | (b8 ? 8u : 0u) | (b16 ? 16u : 0u) | (numbered ? kHomonymBits : 0u);
}

void MemBuildIndex::set_entry_attribute(int32_t entry, uint8_t value) {
  if (entry < 0 || static_cast<uint32_t>(entry) >= entries_.get_count()) return;
  entries_[entry].attribute = value;
}

uint32_t MemBuildIndex::get_entry_count() const {
  return entries_.get_count();
}

const MemIndexNode* MemBuildIndex::get_entry(int32_t entry) const {
  if (entry < 0 || static_cast<uint32_t>(entry) >= entries_.get_count()) return nullptr;
  return &entries_[entry];
}

bool MemBuildIndex::use_exact_compare() {
  if (exact_) return false;
  // The label tree is ordered by its comparison, so changing it with labels present would leave
  // them in an order that lookups no longer follow.
  if (get_count() != 0) return true;
  if (sort_table_) set_string_compare_function(compare_sortorder8_exact, this);
  if (unicode_) set_string_compare_function(compare_sortorder16_exact, this);
  exact_ = true;
  return false;
}

int32_t MemBuildIndex::last_error_code() const {
  if (spell_index_) {
    const int32_t code = spell_index_->last_error_code();
    if (code != 0) return code;
  }
  return get_warning();
}

// ---- Strings ------------------------------------------------------------------------------

namespace {

// The text's bytes in the index code page (UTF-8 for Unicode indexes).
bool text_bytes(const String& text, int32_t code_page, String& out) {
  String::EEncoding target = code_page == 65002 ? String::ENC_UTF8 : code_page;
  // Without a code page the text keeps its own encoding, so no conversion takes place.
  if (code_page < 0) target = text.get_encoding();
  out.copy(text);
  return out.get_encoding() == target || out.convert(target);
}

}  // namespace

int32_t MemBuildIndex::store_raw_bytes(const uint8_t* bytes, uint32_t length) {
  if (length > kRecordLimit || (length != 0 && !bytes)) return -1;
  const uint32_t node = strings_.insert(bytes, length);
  if (node == kNoNode) return -1;
  uint32_t block = 0, offset = 0;
  if (length == 0) {
    // An empty string takes no room; it refers to the start of the table.
    return 0;
  }
  if (strings_.get_block_and_offset(node, block, offset).failed()) return -1;
  // The offset stays below 65536 because a block holds at most kRecordLimit bytes, so the two
  // parts do not overlap. Block 2 with offset 100 gives 131072 + 100 = 131172.
  return static_cast<int32_t>((block << 16) + offset);
}

int32_t MemBuildIndex::store_cncx_bytes(const uint8_t* bytes, uint32_t length) {
  const uint32_t prefix = f_index_varint_size(length);
  // The prefix counts towards the limit, so the longest text is 64501 bytes with its 3-byte
  // prefix. The sum is taken in 64 bits so that a huge length cannot wrap and pass the test.
  if (uint64_t{length} + prefix > kRecordLimit || (length != 0 && !bytes)) return -1;
  std::vector<uint8_t> stored(prefix + length);
  f_index_varint_write(length, stored.data());
  if (length) std::memcpy(stored.data() + prefix, bytes, length);
  return store_raw_bytes(stored.data(), prefix + length);
}

int32_t MemBuildIndex::add_cncx_text(const String& text) {
  String bytes;
  if (!text_bytes(text, code_page_, bytes)) return -1;
  return store_cncx_bytes(bytes.to_bytes(), bytes.nb_bytes());
}

int32_t MemBuildIndex::add_text_string(const String& text, uint32_t& length) {
  length = 0;
  String bytes;
  if (!text_bytes(text, code_page_, bytes)) return -1;
  const int32_t reference = store_raw_bytes(bytes.to_bytes(), bytes.nb_bytes());
  // Counts the bytes after conversion and only on success. The stored bytes carry no length, so
  // the caller has to keep this one beside the reference.
  if (reference >= 0) length = bytes.nb_bytes();
  return reference;
}

// ---- Links -------------------------------------------------------------------------------

bool MemBuildIndex::rank_labels(CombStorage<uint32_t>& ranks) const {
  const uint32_t count = get_count();
  ranks.empty();
  if (count == 0) return false;
  if (!ranks.extends_to(count)) return true;
  // A node the walk does not reach keeps 0xFFFFFFFF instead of a valid-looking rank.
  for (uint32_t i = 0; i < count; ++i) ranks[i] = 0xFFFFFFFFu;
  StrBinTreeIterator walk;
  walk.reset(*this);
  uint32_t rank = 0;
  // The walk follows label order while nodes follow insertion order: labels b, a, c added as nodes
  // 0, 1, 2 get ranks 1, 0, 2. A label added later can shift these, so ranks are taken once the
  // labels are complete.
  for (uint32_t node = walk.next(); node != kNoNode; node = walk.next()) ranks[node] = rank++;
  return walk.has_failed();
}

bool MemBuildIndex::resolve_self_links() {
  bool any = false;
  for (uint32_t t = kFirstSelfLink; t <= kLastSelfLink; ++t)
    any = any || links_[t - kFirstLink].get_count() != 0;
  // Without self links the ranking, which visits every label, is spared.
  if (!any) return false;
  CombStorage<uint32_t> ranks(10);
  if (rank_labels(ranks)) {
    set_error(kErrIndexStorageMemory);
    return true;
  }
  bool failed = false;
  for (uint32_t t = kFirstSelfLink; t <= kLastSelfLink; ++t) {
    CombStorage<SIndexLink>& store = links_[t - kFirstLink];
    const uint32_t code = self_link_codes_[t - kFirstSelfLink];
    for (uint32_t i = 0; i < store.get_count(); ++i) {
      const SIndexLink link = store[i];
      if (link.node >= get_count()) {
        set_error(kErrIndexWrongLink);
        failed = true;
        // A wrong link is reported and passed over, so the remaining links are still resolved, but
        // the whole call answers failure.
        continue;
      }
      const uint32_t value = ranks[link.node];
      // Goes straight to append_values, since set_tag_value would put the link back into its
      // store. The count byte is replaced by 1, as a link holds one value: 0x215 becomes 0x115.
      if (append_values(static_cast<int32_t>(link.entry), &value, (code & ~0xFF00u) | 0x100u))
        failed = true;
    }
    // Emptied so that a second call does not append the same ranks again.
    store.empty();
  }
  return failed;
}

bool MemBuildIndex::resolve_foreign_links(uint32_t tag, MemBuildIndex& other, bool sorted,
                                          bool unique, bool frequency_cut) {
  const uint32_t number = tag & 0xFF;
  if (number < 37 || number > kLastLink) return true;
  CombStorage<SIndexLink>& store = links_[number - kFirstLink];
  if (store.get_count() == 0) return false;
  CombStorage<uint32_t> ranks(10);
  if (other.rank_labels(ranks)) {
    set_error(kErrIndexStorageMemory);
    return true;
  }
  std::vector<SIndexLink> pairs;
  pairs.reserve(store.get_count());
  for (uint32_t i = 0; i < store.get_count(); ++i) {
    SIndexLink link = store[i];
    // A link to a node the other index does not hold cannot be given a rank.
    if (link.node >= other.get_count()) continue;
    // From here on the node field holds a rank in the other index, which is what the comparisons
    // below sort by.
    link.node = ranks[link.node];
    pairs.push_back(link);
  }
  store.empty();
  const auto by_rank = [](const SIndexLink& a, const SIndexLink& b) {
    return a.node != b.node ? a.node < b.node : a.entry < b.entry;
  };
  const auto same = [](const SIndexLink& a, const SIndexLink& b) {
    return a.node == b.node && a.entry == b.entry;
  };
  if (sorted && frequency_cut) {
    // An index of 1000 labels allows 25 targets per entry; one of 100 labels would allow 2, so the
    // minimum of 5 applies.
    const uint32_t limit = std::max<uint32_t>(5, other.get_count() * 25 / 1000);
    // Distinct (entry, rank) pairs grouped by entry.
    std::sort(pairs.begin(), pairs.end(), [](const SIndexLink& a, const SIndexLink& b) {
      return a.entry != b.entry ? a.entry < b.entry : a.node < b.node;
    });
    // Repeated links go before the counting, so that an entry is measured by its distinct targets.
    // With the frequency cut this happens whatever unique says.
    pairs.erase(std::unique(pairs.begin(), pairs.end(), same), pairs.end());
    std::vector<SIndexLink> kept;
    kept.reserve(pairs.size());
    for (size_t i = 0; i < pairs.size();) {
      size_t j = i;
      while (j < pairs.size() && pairs[j].entry == pairs[i].entry) ++j;
      // An entry over the limit loses all its links of this tag, not just the surplus: with a
      // limit of 5, six distinct targets leave none.
      if (j - i <= limit) kept.insert(kept.end(), pairs.begin() + i, pairs.begin() + j);
      i = j;
    }
    pairs.swap(kept);
    std::stable_sort(pairs.begin(), pairs.end(), by_rank);
  } else if (sorted) {
    std::stable_sort(pairs.begin(), pairs.end(), by_rank);
    // std::unique removes only neighbouring equals, so it depends on the sort above. Without
    // sorted, both unique and frequency_cut have no effect and the links keep the order in which
    // they were set.
    if (unique) pairs.erase(std::unique(pairs.begin(), pairs.end(), same), pairs.end());
  }
  bool failed = false;
  const uint32_t code = (tag & 0xFF) | 0x100;
  for (const SIndexLink& link : pairs)
    if (append_values(static_cast<int32_t>(link.entry), &link.node, code)) failed = true;
  return failed;
}

bool MemBuildIndex::resolve_position_infos(int32_t index_number, uint32_t* infos,
                                           uint32_t info_count) {
  if (info_count == 0) return false;
  if (!infos) return true;
  CombStorage<uint32_t> ranks(10);
  if (rank_labels(ranks)) return true;
  for (uint32_t i = 0; i < info_count; ++i) {
    uint32_t* info = infos + 4 * i;
    // Infos owned by other indexes are left for those indexes to resolve. For index 2, an info
    // (10, 4, 2, 7) gets ranks[7] in place of 7. Call this once per index, as a second pass would
    // treat the ranks as nodes.
    if (static_cast<int32_t>(info[2]) != index_number) continue;
    if (info[3] < get_count()) info[3] = ranks[info[3]];
  }
  return false;
}

// ---- Derived entry tags -------------------------------------------------------------------

bool MemBuildIndex::derive_entry_tags() {
  // Only subentries and entries with flags get a derived tag: without any,
  // the walk in label order would change nothing.
  bool any = false;
  for (uint32_t e = 0; e < entries_.get_count() && !any; ++e)
    any = entries_[e].attribute != 0 || entries_[e].flags != 0;
  if (!any) return false;
  // Label order places a subentry after its main entry and equal labels side by side; both the
  // prefix and the counter below depend on it.
  StrBinTreeIterator walk;
  walk.reset(*this);
  // A subentry that comes before any main entry in label order is compared with the label of node
  // 0.
  uint32_t main_node = 0;
  uint32_t previous = kNoNode;
  uint32_t counter = 1;
  bool failed = false;
  for (uint32_t node = walk.next(); node != kNoNode; node = walk.next()) {
    if (node >= entries_.get_count()) continue;
    uint32_t length = 0, main_length = 0;
    const uint8_t* label = get_string(node, length);
    MemIndexNode& entry = entries_[node];
    if (entry.attribute != 0) {
      const uint8_t* main_label = get_string(main_node, main_length);
      uint32_t prefix = 0;
      // The prefix is the part shared with the main label plus any blanks and one comma after it.
      // For main "run" and subentry "run, fast" it is 3, then 4 past the comma and 5 past the
      // blank, so 5 is stored.
      while (prefix < length && prefix < main_length && label[prefix] == main_label[prefix])
        ++prefix;
      while (prefix < length && is_blank(label[prefix])) ++prefix;
      if (prefix < length && label[prefix] == ',') {
        ++prefix;
        while (prefix < length && is_blank(label[prefix])) ++prefix;
      }
      // Appends and does not replace, so running the derivation twice would store the value twice.
      if (append_values(static_cast<int32_t>(node), &prefix, kSubentryTag)) failed = true;
    } else {
      // Changes only at main entries, so successive subentries are all measured against the same
      // label.
      main_node = node;
    }
    if (previous != kNoNode) {
      uint32_t previous_length = 0;
      const uint8_t* previous_label = get_string(previous, previous_length);
      const bool equal = previous_length == length &&
                         (length == 0 || std::memcmp(previous_label, label, length) == 0);
      // Equal labels in a row count 1, 2, 3 and so on; after 15 the counter wraps to 0 to fit its
      // four bits. Entries without flags are counted too.
      counter = equal ? (counter + 1) & 15 : 1;
    }
    if (entry.flags != 0) {
      uint32_t flags = entry.flags;
      // With flags 0x1E2 and counter 3, the homonym bits are cleared to leave 2 and 3 << 5 = 0x60
      // is added, giving 0x62. The entry's own flags field keeps the mark.
      if (flags & kHomonymBits) flags = (flags & ~kHomonymBits) | (counter << 5);
      if (append_values(static_cast<int32_t>(node), &flags, kFlagsTag)) failed = true;
    }
    previous = node;
  }
  return failed || walk.has_failed();
}
