// The indexes of one build: named indexes (dictionary tables and the
// built-in "$NCX", "$FRAG", "$SKEL", "$LOCATION_MAP" and "$GUIDE"), key
// indexes, the naming, external-anchor, forms and anchors indexes, the
// inflection rules, the ext-subentry solver and the position infos that tie
// text ranges to entries. IndexCollection::write_indexes writes them all.
//
// Tag codes: the low byte is the tag number, the second byte the number of
// values per group (257 = tag 1 with one value); -1 means no tag.
//
// Failure: numbers are -1 on failure; messages are raised on the
// collection's own Error state unless an operation returns a code for the
// caller to raise.
// Ownership: the collection owns its indexes (the generator owns the
// collection and replaces it through TavoGen::reset_indexes).
// Thread safety: one build's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "Foundation/StrBinTree.h"
#include "Unicode/String.h"

class ExtSubentrySolver;
class InflectionsBuilder;
class MemBuildIndex;
class MemBuildStringIdx;
class PalmDatabase;

inline constexpr Error::EErrorCode kErrForeignKeyLimit = 23001;
inline constexpr Error::EErrorCode kErrPropertyLimit = 23002;
inline constexpr Error::EErrorCode kErrExtSubentryLimit = 23003;
inline constexpr Error::EErrorCode kErrPropertyTypeMismatch = 22006;
inline constexpr Error::EWarningCode kWarnExtendsUnknown = 15009;

// Record numbers that write_indexes reports (each -1 when none), with the
// record 0 field each goes to.
struct SIndexRecords {
  int32_t default_index = -1;                 // 40
  int32_t inflections = -1;                   // 44
  int32_t naming = -1;                        // 48
  int32_t first_key = -1;                     // 52
  int32_t parts[3] = {-1, -1, -1};            // 56, 60, 64: interaction database parts
  int32_t external_anchors = -1;              // 68
  int32_t forms = -1;                         // 72
  int32_t default_key = -1;                   // 76
  int32_t reserved = -1;                      // 164
  int32_t anchors = -1;                       // 232
  int32_t builtin[5] = {-1, -1, -1, -1, -1};  // 244-260: $NCX $FRAG $SKEL $LOCATION_MAP $GUIDE
};

// One property (column) in one named index.
struct SColDesc {
  int32_t kind = -1;  // 0 string or meta, 1 subentry, 3 and 4 ext-subentries, 5 meta image
  int32_t second = -1;
  int32_t tag = -1;  // tag code; -1 while unassigned
};

// A text range tied to an index entry, resolved when the indexes are
// written. owner: an index number (0 and up), -2 the anchors index, -3 the
// "$NCX" index; the index writer replaces it by the index's record number.
struct SIndexPosInfo {
  int32_t start = 0;
  int32_t length = 0;
  int32_t owner = -1;
  int32_t entry = -1;
};

class IndexCollection : public Error {
 public:
  // Empty lists; the member indexes are made for the code page; language
  // is given to every named and key index.
  IndexCollection(uint32_t code_page, uint16_t language);
  ~IndexCollection() override;
  IndexCollection(const IndexCollection&) = delete;
  IndexCollection& operator=(const IndexCollection&) = delete;

  // ---- Numbering -------------------------------------------------------------------
  // The named index of that name (bytes in the collection's code page),
  // made on first use; -1 on failure.
  [[nodiscard]] int32_t get_index(const uint8_t* name, uint32_t length);
  // The key index of that name, made on first use, and in tag the code its
  // entries use to point back into index `index`; -1 on failure.
  [[nodiscard]] int32_t get_key_index(const uint8_t* name, uint32_t length, int32_t index,
                                      uint32_t& tag);
  // The code under which entries of index a refer to key index b, assigned
  // once (tags 53 to 68; error 23001 and -1 beyond).
  uint32_t get_foreign_key_tag(int32_t a, int32_t b);
  // Finds or adds a named column (property) of index `index`: kind 0 text
  // (and NCX meta), 1 subentry, 3 and 4 ext-subentries, 5 media (NCX meta
  // images). tag and property receive its code and number. 0, or the code
  // to raise: 21012, 22006 (other kind), 23002 or 23003 (too many tags).
  [[nodiscard]] int32_t get_column_tag(const uint8_t* name, uint32_t length, int32_t index,
                                       int32_t kind, uint32_t& tag, int32_t& property);
  // The built-in indexes, each made on first use.
  int32_t get_ncx_index();
  int32_t get_fragment_index();
  int32_t get_skeleton_index();
  int32_t get_location_map_index();
  int32_t get_guide_index();
  // The builder of named index n; null when there is none.
  MemBuildIndex* get_named_index(int32_t n);
  // The forms index (version-7 forms).
  MemBuildIndex& get_forms_index();

  // ---- Sub-entries, keys and positions ---------------------------------------------------
  // The ext-subentry name number (existing or new); -1 on failure.
  [[nodiscard]] int32_t add_ext_subentry_name(const uint8_t* name, uint32_t length);
  ExtSubentrySolver& get_ext_subentry_solver();
  // Adds the trimmed, lower-cased words of a comma-separated list to words
  // (the excluded or the compound key words).
  void add_exclude_keys(const String& list, StrBinTree& words);
  StrBinTree& get_excluded_key_words();
  StrBinTree& get_compound_key_words();
  // Keeps a text range (a zero length is ignored and succeeds); true on
  // failure. (Some callers list the four values one by one.)
  [[nodiscard]] bool add_position_info(const SIndexPosInfo& info);

  // ---- Writing --------------------------------------------------------------------------
  // Writes every index into db in the book's order (named indexes, anchors,
  // key indexes, inflection rules, naming index, interaction parts,
  // reserved, forms and external-anchor indexes), links them and names
  // them in the naming index; records receives where each begins. The two
  // names choose the default lookup index and key. True on failure.
  [[nodiscard]] bool write_indexes(PalmDatabase* db, const String& default_index,
                                   const String& default_key, SIndexRecords& records);
  // The parts of an interaction database (null when absent); merged: the
  // part is one of the named or key indexes (not owned).
  void set_interaction_part(int32_t part, MemBuildIndex* index, bool merged);
  MemBuildIndex* get_interaction_part(int32_t part) const;
  bool is_interaction_part_merged(int32_t part) const;
  MemBuildStringIdx* get_description_strings() const;
  // Makes the description strings and chooses the definitions and the
  // interactions tables: mode 1 the named index of that name, mode 2 the
  // key index, else (or when there is none) a new table for code_page.
  // Infos 5001 to 5004. True when a table could not be made.
  [[nodiscard]] bool set_up_interaction_tables(const uint8_t* definitions,
                                               uint32_t definitions_length,
                                               int32_t definitions_mode,
                                               const uint8_t* interactions,
                                               uint32_t interactions_length,
                                               int32_t interactions_mode, uint32_t code_page);

  // Turns every ext-subentry reference into a property tag of the entry it
  // extends (warning 15009 for an id never defined); true when an error
  // was raised.
  [[nodiscard]] bool resolve_ext_subentries();
  // A built-in index of that name (code page only, no name of its own);
  // its number or -1.
  [[nodiscard]] int32_t add_builtin_index(const uint8_t* name, uint32_t length);

  // ---- Queries ------------------------------------------------------------------------
  uint32_t get_code_page() const;
  uint16_t get_language() const { return language_; }
  // Code page 65001 or 65002 with at least one named or key index.
  bool has_unicode_indexes() const;
  // The first non-zero warning code of the indexes and the collection; 0
  // when none.
  int32_t first_warning();

  uint32_t get_named_count() const { return static_cast<uint32_t>(named_.size()); }
  uint32_t get_key_count() const { return static_cast<uint32_t>(keys_.size()); }
  // The builder of key index n; null when there is none.
  MemBuildIndex* get_key_index_builder(int32_t n);
  MemBuildIndex& get_naming_index() { return *naming_; }
  MemBuildIndex& get_external_anchor_index() { return *external_anchors_; }
  MemBuildIndex& get_anchors_index() { return *anchors_; }
  MemBuildIndex& get_reserved_index() { return *reserved_; }
  InflectionsBuilder& get_inflections() { return *inflections_; }
  CombStorage<SIndexPosInfo>& get_position_infos() { return positions_; }
  const StrBinTree& get_index_names() const { return index_names_; }
  const StrBinTree& get_key_names() const { return key_names_; }
  const StrBinTree& get_property_names() const { return property_names_; }
  const StrBinTree& get_ext_subentry_names() const { return ext_names_; }
  // The descriptor of property p in index i; null when there is none.
  const SColDesc* get_column(uint32_t p, uint32_t i) const;

 private:
  // Appends index to the named indexes under name; its number or -1.
  [[nodiscard]] int32_t append_named(std::unique_ptr<MemBuildIndex> index, const uint8_t* name,
                                     uint32_t length);
  // The next code of a class in a row of codes, or -1 beyond last.
  static int32_t next_code(int32_t highest, int32_t first, uint32_t last);

  uint32_t code_page_;
  uint16_t language_;
  std::vector<std::unique_ptr<MemBuildIndex>> named_;  // index number = position
  std::vector<std::unique_ptr<MemBuildIndex>> keys_;   // key-index number = position
  std::unique_ptr<MemBuildIndex> naming_;
  std::unique_ptr<InflectionsBuilder> inflections_;
  std::unique_ptr<MemBuildIndex> external_anchors_;
  std::unique_ptr<MemBuildIndex> forms_;
  int32_t builtin_[5] = {-1, -1, -1, -1, -1};
  std::unique_ptr<MemBuildIndex> anchors_;
  std::unique_ptr<MemBuildIndex> reserved_;
  StrBinTree excluded_words_;
  StrBinTree compound_words_;
  StrBinTree index_names_;
  StrBinTree key_names_;
  StrBinTree property_names_;
  std::vector<std::vector<int32_t>> back_references_;  // [key index][named index]
  std::vector<std::vector<int32_t>> foreign_keys_;     // [named index][key index]
  std::vector<std::vector<SColDesc>> properties_;      // [property][named index]
  std::unique_ptr<ExtSubentrySolver> solver_;
  MemBuildIndex* parts_[3] = {nullptr, nullptr, nullptr};
  std::unique_ptr<MemBuildIndex> owned_parts_[3];
  StrBinTree ext_names_;
  CombStorage<SIndexPosInfo> positions_;
};
