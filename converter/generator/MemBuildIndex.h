// The in-memory builder of one index: labels kept sorted in a string tree
// (the label tree), entries with tagged values, links between entries and
// to other indexes (resolved to ranks when written), and the index's
// string table (CNCX records). write_index writes its INDX, TAGX, IDXT,
// CNCX and further records (the layouts are in MemBuildIndexWrite.cpp).
//
// Tag codes: low byte the tag number (255 refused), second byte the number
// of values per group; tags 21-36 link to entries of this index, 37-68 to
// entries of another index, all others are plain values.
// String references: (CNCX record number << 16) + offset; equal strings
// share one reference.
//
// Label encodings: code page 1252 keeps bytes with five ligatures split and
// compares by a 256-byte weight table; 65001, 65002 and any other code page
// keep 16-bit units, mostly ordinals into a per-index character table
// (at most 768 characters), compared by the ordinals' ranks. Indexes made
// without a language keep the bytes as given and compare them bytewise.
//
// Failure: most operations answer true on failure (read each comment);
// messages are raised on the index's own Error state.
// Ownership: the index owns its spell sub-index; the built-in tables are
// constant data. Thread safety: one build's thread.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "Foundation/Memory.h"
#include "Foundation/StrBinTree.h"
#include "Unicode/String.h"

class PalmDatabase;
class PalmRecord;
class Phonetizer;

// Message codes of the index builder (texts in the converter's catalogues).
inline constexpr Error::EWarningCode kWarnIndexLabelTooLong = 15002;
inline constexpr Error::EWarningCode kWarnIndexUnicodeLabelTooLong = 15003;
inline constexpr Error::EWarningCode kWarnIndexStringTooLong = 15004;
inline constexpr Error::EWarningCode kWarnIndexEntityNotMapped = 15005;
inline constexpr Error::EWarningCode kWarnIndexEncodingNotSupported = 15006;
inline constexpr Error::EWarningCode kWarnIndexSpellLanguage = 15008;
inline constexpr Error::EWarningCode kWarnIndexNotPhonetized = 15011;
inline constexpr Error::EErrorCode kErrIndexSpellWildInconsistent = 22008;
inline constexpr Error::EErrorCode kErrIndexMasterOverflow = 25001;
inline constexpr Error::EErrorCode kErrIndexEntryTooLarge = 25002;
inline constexpr Error::EErrorCode kErrIndexCannotCreateRecord = 25004;
inline constexpr Error::EErrorCode kErrIndexWrongLink = 25005;
inline constexpr Error::EErrorCode kErrIndexOrdinalOverflow = 25006;
inline constexpr Error::EErrorCode kErrIndexInternal = 25007;
inline constexpr Error::EErrorCode kErrIndexStorageMemory = 2001;
inline constexpr Error::EInfoCode kInfoIndexUtf16 = 1024;
inline constexpr Error::EInfoCode kInfoIndexOneByteUtf16 = 1025;
inline constexpr Error::EInfoCode kInfoIndexUtf8 = 1026;
inline constexpr Error::EInfoCode kInfoIndexWestern = 1027;

// Forward variable-length integer: 7-bit groups, most significant first,
// 0x80 on the last byte. Writes it at out (room for 5 bytes) and returns
// its length; f_index_varint_size gives the length alone.
uint32_t f_index_varint_write(uint32_t value, uint8_t* out);
uint32_t f_index_varint_size(uint32_t value);

// A word of code page code_page with its HTML entities decoded, cut to 255
// bytes (at a character boundary in UTF-8) into out; false when the
// decoding was not exact (out then holds the word as given, cut).
bool f_index_decode_word(const uint8_t* word, uint32_t length, int32_t code_page,
                         std::vector<uint8_t>& out);

// A list of u32 kept in the object up to N values, on the heap beyond.
// An index holds one entry per label, most with a few values: keeping them
// inline spares the allocations that dominate building a large index.
// push answers the value's index, or CombTable::kNoIndex when out of memory
// (nothing changes).
template <uint32_t N>
class MemIndexList {
 public:
  MemIndexList() = default;
  ~MemIndexList() {
    if (capacity_ > N) f_free(heap_);
  }
  MemIndexList(const MemIndexList&) = delete;
  MemIndexList& operator=(const MemIndexList&) = delete;

  uint32_t get_count() const { return count_; }
  uint32_t& operator[](uint32_t i) { return data()[i]; }
  const uint32_t& operator[](uint32_t i) const { return data()[i]; }
  [[nodiscard]] uint32_t push(uint32_t value) {
    if (count_ == capacity_ && !grow()) return CombTable::kNoIndex;
    data()[count_] = value;
    return count_++;
  }
  // Drops the values from n on.
  void truncate(uint32_t n) {
    if (n < count_) count_ = n;
  }

 private:
  uint32_t* data() { return capacity_ > N ? heap_ : inline_; }
  const uint32_t* data() const { return capacity_ > N ? heap_ : inline_; }
  [[nodiscard]] bool grow() {
    if (capacity_ > UINT32_MAX / 2) return false;
    const uint32_t capacity = capacity_ * 2;
    auto* bigger = static_cast<uint32_t*>(f_alloc(sizeof(uint32_t) * size_t{capacity}));
    if (!bigger) return false;
    std::memcpy(bigger, data(), sizeof(uint32_t) * size_t{count_});
    if (capacity_ > N) f_free(heap_);
    heap_ = bigger;
    capacity_ = capacity;
    return true;
  }

  uint32_t count_ = 0;
  uint32_t capacity_ = N;  // above N: the values are on the heap
  union {
    uint32_t* heap_;
    uint32_t inline_[N];
  };
};

// One entry of an index: its general values and marks.
//
// The value list holds groups of (0xFFFFFFFF, tag code, values...); since a
// value may itself be 0xFFFFFFFF, the number of values of each group is
// kept beside it and the list is walked through for_each_group.
struct MemIndexNode {
  MemIndexList<6> values;         // groups of (0xFFFFFFFF, tag code, values...)
  MemIndexList<2> group_lengths;  // values of each group
  uint8_t attribute = 0;          // non-zero: a subentry of the main entry before it
  uint32_t flags = 0;             // set_entry_flags
  uint32_t presence[4] = {};      // bit (tag mod 32): tags 0-31, 32-63, 64-95, higher

  MemIndexNode& operator=(const MemIndexNode&) = delete;

  // The code of the last group; 0 without groups.
  uint32_t last_code() const {
    const uint32_t groups = group_lengths.get_count();
    return groups ? values[values.get_count() - group_lengths[groups - 1] - 1] : 0;
  }

  // Calls f(code, index of the group's first value, value count) for each
  // group in order.
  template <typename F>
  void for_each_group(F f) const {
    uint32_t at = 0;
    for (uint32_t g = 0; g < group_lengths.get_count(); ++g) {
      const uint32_t length = group_lengths[g];
      f(values[at + 1], at + 2, length);
      at += 2 + length;
    }
  }
};

// A link awaiting resolution: entry of this index, label node it names.
struct SIndexLink {
  uint32_t entry = 0;
  uint32_t node = 0;
};

class MemBuildIndex : public StrBinTree, public Error {
 public:
  static constexpr uint32_t kKindOrdinary = 0;
  static constexpr uint32_t kKindInflections = 2;
  static constexpr uint32_t kKindStrings = 3;
  static constexpr uint32_t kMaxLabelBytes = 255;
  static constexpr uint32_t kRecordLimit = 64504;
  static constexpr uint32_t kMaxOrdinals = 768;
  static constexpr uint32_t kMaxTag = 108;

  // Code page and language -1, kind 0.
  MemBuildIndex();
  explicit MemBuildIndex(uint32_t code_page);
  // Kind 0 with the label encoding the code page selects.
  MemBuildIndex(uint32_t code_page, uint32_t language);
  // As given, no label encoding (kind 3: string indexes).
  MemBuildIndex(uint32_t code_page, uint32_t language, uint32_t kind);
  // Frees the tables and the spell sub-index.
  ~MemBuildIndex() override;

  // Stores the three values and clears every option, table and link.
  void initialize(uint32_t code_page, uint32_t language, uint32_t kind);
  // The index name, in the index code page.
  void set_name(const uint8_t* bytes, uint32_t length);

  // ---- Entries --------------------------------------------------------------------
  // Converts the label, finds or adds its node (a new one for every call
  // with duplicates), clears its attribute byte and, when tag is not 0,
  // stores the values under it. node receives the entry. True on failure.
  [[nodiscard]] bool add_entry(const uint8_t* label, uint32_t length, bool duplicates,
                               const uint32_t* values, uint32_t tag, int32_t& node);
  // Finds or adds the entry of a label (converted to the index's encoding,
  // cut to 255 bytes); with duplicates every call makes a new entry. node
  // receives the entry (-1 on failure). True when the entry is new.
  bool add_label(const uint8_t* label, uint32_t length, int32_t& node, bool duplicates);
  // The same for a label in the index code page whose HTML entities are
  // decoded first (warnings 15002 for a cut, 15005 for an inexact decoding).
  bool add_label_converted(const uint8_t* label, uint32_t length, int32_t& node, bool duplicates);
  // add_label_converted, then set_tag_value with values and tag; true on
  // failure.
  [[nodiscard]] bool add_entry_converted(const uint8_t* label, uint32_t length, bool duplicates,
                                         const uint32_t* values, uint32_t tag, int32_t& node);
  // Inserts an already converted label into the label tree only; true on
  // failure.
  [[nodiscard]] bool add_label_node(const uint8_t* label, uint32_t length, int32_t& node,
                                    bool duplicates);
  // Attaches tag with (tag >> 8) values from values to entry; a tag set
  // again after another tag is stored a second time. Link tags keep the
  // first value only, resolved when written. True on failure.
  [[nodiscard]] bool set_tag_value(int32_t entry, const uint32_t* values, uint32_t tag);
  // The general-value path of set_tag_value.
  [[nodiscard]] bool append_values(int32_t entry, const uint32_t* values, uint32_t tag);
  // The tag's presence bit; false for an entry beyond the array.
  bool has_tag(int32_t entry, uint32_t tag) const;
  // Entry flags: base bits, OR 2, 8, 16 and 0x1E0 (numbered) for each flag
  // set. (The flags are also known as bold, italic,
  // underlined, inactive and numbered.)
  void set_entry_flags(int32_t entry, uint8_t base, bool b2, bool b8, bool b16, bool numbered);
  // The attribute byte (non-zero: a subentry of the entry before it).
  void set_entry_attribute(int32_t entry, uint8_t value);
  uint32_t get_entry_count() const;
  // The entry's general value list (null for an entry beyond the array).
  const MemIndexNode* get_entry(int32_t entry) const;

  // ---- Strings --------------------------------------------------------------------------
  // Stores the text (converted to the index code page) length-prefixed in
  // the string table; its reference or -1.
  [[nodiscard]] int32_t add_cncx_text(const String& text);
  // Stores the bytes with a forward variable-length length before them;
  // the reference or -1 (a string longer than one table block is refused).
  [[nodiscard]] int32_t store_cncx_bytes(const uint8_t* bytes, uint32_t length);
  // Stores the bytes without a prefix; length receives their count. Its
  // reference or -1.
  [[nodiscard]] int32_t add_text_string(const String& text, uint32_t& length);
  // Stores raw bytes without a prefix; the reference or -1.
  [[nodiscard]] int32_t store_raw_bytes(const uint8_t* bytes, uint32_t length);

  // ---- Lookup options ------------------------------------------------------------------------
  // Phonetic ("spell") and wildcard lookup; error 22008 when the index has
  // entries and the setting differs. True on failure.
  [[nodiscard]] bool set_spell_and_wild(bool wild, bool spell, uint32_t p1, uint32_t p2);
  // Switches to exact comparison; true (refused) when the index has labels
  // and does not compare exactly already.
  [[nodiscard]] bool use_exact_compare();
  bool is_exact_compare() const { return exact_; }
  bool is_spell() const { return spell_; }
  bool has_unicode_labels() const { return unicode_; }
  bool is_one_byte() const { return one_byte_; }
  uint32_t get_kind() const { return kind_; }
  int32_t get_code_page() const { return code_page_; }
  int32_t get_language() const { return language_; }
  uint32_t get_ordinal_count() const { return ordinal_count_; }
  // The spell and wildcard sub-index; null when neither is on.
  MemBuildIndex* get_spell_index() const { return spell_index_.get(); }

  // ---- Resolution and writing ------------------------------------------------------------
  // Replaces the entry (a label node) of each info (start, length, owner,
  // entry) whose owner is index_number by that label's rank. info_count
  // infos of four u32 each. True on failure.
  [[nodiscard]] bool resolve_position_infos(int32_t index_number, uint32_t* infos,
                                            uint32_t info_count);
  // Self links (tags 21-36) to ranks; error 25005 for a link to no label.
  [[nodiscard]] bool resolve_self_links();
  // Foreign links of tag (37-68) to ranks in other's order; options as
  // named (the frequency cut drops the links of an entry to more than
  // max(5, 2.5 % of other's labels) labels). True on failure.
  [[nodiscard]] bool resolve_foreign_links(uint32_t tag, MemBuildIndex& other, bool sorted,
                                           bool unique, bool frequency_cut);
  // Tags 3 (subentry prefix) and 4 (flags with the homonym counter).
  [[nodiscard]] bool derive_entry_tags();
  // Writes every record of the index at the end of db; the header record's
  // number, or -1 (nothing written: an empty index or a failure, after
  // which the records it added are deleted again).
  [[nodiscard]] int32_t write_index(PalmDatabase* db);
  // The last warning code of the spell sub-index when not 0, else the
  // index's own.
  int32_t last_error_code() const;

  // ---- Label encodings (also used by the spell sub-index) -------------------------------
  // UTF-8 label to big-endian 16-bit units (ordinals where the character
  // is ordered); capacity in bytes on input, bytes written on output. True
  // when the label had to be cut; overflow when the table is full.
  bool to_ordinals(const uint8_t* label, uint32_t length, uint8_t* out, uint32_t& capacity,
                   bool& overflow);
  // The ordinal of character c (added when new); c itself when the table
  // is full (overflow set).
  uint32_t add_ordinal(uint32_t c, bool& overflow);
  // Rank of each ordinal: the position of its weight among all weights.
  void sort_ordinal_tables();
  // Rank (after sort_ordinal_tables) or weight of ordinal i; the big-endian
  // character of ordinal i.
  uint32_t get_ordinal_rank(uint32_t i) const;
  uint32_t get_ordinal_char(uint32_t i) const;
  // The 256-byte sort table, or null.
  const uint8_t* get_sort_table() const { return sort_table_; }
  void set_one_byte(bool on) { one_byte_ = on; }

  // Writing hooks (MemBuildStringIdx replaces them).
  // Encodes entry node into out (room kRecordLimit + 8); length receives
  // its size. label_only: the label part only. True on failure.
  [[nodiscard]] virtual bool write_entry(uint8_t* out, uint32_t node, uint32_t& length,
                                         bool label_only);
  // Computes the tag layout and writes TAGX at position; true on failure.
  [[nodiscard]] virtual bool tags_all(PalmRecord* record, uint32_t& position, uint8_t* buffer);

 protected:
  struct STagStat {
    uint32_t count = 0;  // most values in one entry
    uint32_t bytes = 0;  // their encoded length
    uint32_t code = 0;
  };
  struct STagx {
    uint8_t tag, per_group, mask, end;
  };
  // Pass 0 (statistics and TAGX entries) or pass 1 (value-length areas).
  [[nodiscard]] bool scan_tag_counts(int pass);
  // Writes the label part of node into out; its length.
  uint32_t write_label(uint8_t* out, uint32_t node) const;
  // Numbers the labels in sort order: ranks[node]. True on failure.
  [[nodiscard]] bool rank_labels(CombStorage<uint32_t>& ranks) const;

  // Label tree compare contexts.
  static int8_t compare_sortorder8(const unsigned char* a, uint32_t al, const unsigned char* b,
                                   uint32_t bl, void* context);
  static int8_t compare_sortorder8_exact(const unsigned char* a, uint32_t al,
                                         const unsigned char* b, uint32_t bl, void* context);
  static int8_t compare_sortorder16(const unsigned char* a, uint32_t al, const unsigned char* b,
                                    uint32_t bl, void* context);
  static int8_t compare_sortorder16_exact(const unsigned char* a, uint32_t al,
                                          const unsigned char* b, uint32_t bl, void* context);

  // Converts a label into label_buffer_; its length. True on failure.
  [[nodiscard]] bool convert_label(const uint8_t* label, uint32_t length, uint32_t& out_length);
  // Spell and wildcard keys (MemBuildIndexSpell.cpp).
  void load_spell_tables(int32_t language);
  [[nodiscard]] bool fill_spell_index();
  [[nodiscard]] bool add_wild_keys(const uint8_t* label, uint32_t length, uint32_t node);
  [[nodiscard]] bool add_spell_keys(const uint8_t* label, uint32_t length, uint32_t node);
  [[nodiscard]] bool add_wild_key(const uint8_t* key, uint32_t length, int32_t node,
                                  bool position_key);
  [[nodiscard]] bool add_alphabet_keys();
  // The letters of a label (weights or ranks; ordered[i] false for a raw
  // unit); their count.
  uint32_t label_letters(const uint8_t* label, uint32_t length, uint32_t* letters,
                         bool* ordered) const;
  // Writes the header record's ORDT, LIGT and SPL tables at position.
  [[nodiscard]] bool write_tables(PalmRecord* record, uint32_t& position, uint8_t* header);
  [[nodiscard]] int32_t write_records(PalmDatabase* db);

  // Encoding state.
  const uint8_t* ligatures_ = nullptr;   // 4-byte entries, not owned
  const uint8_t* sort_table_ = nullptr;  // 256 weights, not owned
  uint32_t ligature_count_ = 0;
  bool exact_ = false;
  bool spell_ = false;
  bool unicode_ = false;
  bool one_byte_ = false;
  bool latin_filled_ = false;
  bool kana_filled_ = false;
  bool ordinals_sorted_ = false;
  uint32_t ordinal_count_ = 0;
  uint8_t ranks_[kMaxOrdinals * 2] = {};     // big-endian u16
  uint8_t chars_[kMaxOrdinals * 2] = {};     // big-endian u16
  uint16_t rank_native_[kMaxOrdinals] = {};  // ranks_ in machine order
  // Ordinal + 1 of each UTF-16 unit (0: none), made for Unicode labels.
  std::unique_ptr<uint16_t[]> ordinal_of_;
  // The ordinal of unit c, or -1.
  int32_t find_ordinal(uint32_t c);
  void put_ordinal(uint32_t i, uint32_t c, uint32_t weight);

  // Phonetic tables (spell lookup).
  const uint8_t* spl1_ = nullptr;
  const uint8_t* spl2_ = nullptr;
  const uint8_t* spl3_ = nullptr;
  const uint8_t* spl4_ = nullptr;
  const uint8_t* spl5_ = nullptr;
  uint32_t spl3_length_ = 0;
  uint8_t spl6_[512] = {};  // big-endian u16 first-rule offsets, 0xFFFF none
  // The phonetizer of the spell keys, over the tables (made on first use).
  std::unique_ptr<Phonetizer> phonetizer_;
  uint8_t phonetizer_spl6_[512] = {};
  std::unique_ptr<MemBuildIndex> spell_index_;

  uint8_t label_buffer_[kMaxLabelBytes + 1] = {};
  uint8_t name_[256] = {};
  uint32_t name_length_ = 0;
  int32_t code_page_ = -1;
  int32_t language_ = -1;
  uint32_t kind_ = kKindOrdinary;

  CombStorage<MemIndexNode> entries_{10};
  uint32_t self_link_codes_[16] = {};
  CombStorage<SIndexLink> links_[48];
  StrBinTree strings_{kRecordLimit};

  // Tag layout, computed when writing.
  STagStat stats_[kMaxTag + 1] = {};
  CombStorage<STagx> tagx_;
  uint32_t control_bytes_ = 0;
  CombStorage<uint32_t> length_area_{10};  // per entry: bytes of its value-length area
};

// A string index (kind 3): each label is a long string and the whole entry.
class MemBuildStringIdx : public MemBuildIndex {
 public:
  MemBuildStringIdx(uint32_t code_page, uint32_t language)
      : MemBuildIndex(code_page, language, kKindStrings) {}
  [[nodiscard]] bool write_entry(uint8_t* out, uint32_t node, uint32_t& length,
                                 bool label_only) override;
  [[nodiscard]] bool tags_all(PalmRecord* record, uint32_t& position, uint8_t* buffer) override;
};

// set_tag_value for a build that goes on: a value the index cannot store
// (out of memory) is reported on owner as a memory error, so that the
// build fails rather than write the entry without it.
inline void f_store_tag_value(MemBuildIndex& index, int32_t entry, const uint32_t* values,
                              uint32_t tag, Error& owner) {
  if (index.set_tag_value(entry, values, tag)) owner.set_error(Error::kErrContainerMemory);
}
