// EmbeddedIndex: an index of a book seen as one of the book's embedded
// objects. A document hands it out by name ("table=", "key_table=",
// "tableid=", "special_table=", EBookPDBDocument::get_object), keeps it in
// its object list and finds it again by that name. Besides being an Index it
// knows its document and its identification, finds its companion tables
// through the document (the naming table, the inflection table, the
// like-optimisation table) and answers the naming-table questions that turn
// table and column names into record numbers and tags.
//
// Naming table (the book's default index 7): entries are table and column
// names, with these tags:
//   tag  entry   values
//   1    table   the table's header record (relative to the column base)
//   2    table   the key table's header record (relative)
//   6    table   pairs (other table's number relative to the column base,
//                link tag): links from this table to other tables
//   7    table   pairs (key table's number relative to its column base,
//                link tag): the tags through which entries of this table
//                list entries of key tables
//   11   column  triples (column type, table number relative to the naming
//                table's column base, tag), one per table with the column
//
// As an embedded object an index has no byte content: lock gives no bytes,
// get_size is 0, read fails; its object type is EOT_EMBEDDED_INDEX (257)
// and its embedded-object id 0xFFFFFFFF. Its index face answers the header
// record number as object id (get_object_id on an EmbeddedIndex).
//
// The default lookup index also runs the dictionary searches (combined
// words, CJK readings) and inflections through DictionarySearch and its
// inflection table (EmbeddedIndexDictionary.cpp).
//
// Ownership: reference-counted like every embedded object (one reference at
// creation; release() deletes at zero); a registered index holds one
// reference to its document. References handed out by the load_* functions
// belong to the caller, who releases them. The inflection table is held
// until close or destruction.
//
// Thread safety: none; an index and its document belong to one thread.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/Outcome.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/EmbeddedObject.h"
#include "TavoFormat/Index.h"
#include "TavoFormat/Inflex.h"
#include "TavoFormat/MediaTypes.h"

class EBookPDB;
class IndexEntryControl;

// Which table of a named entry of the naming table is meant.
enum EIndexTableType : int32_t {
  INDEX_TABLE = 0,       // the table (tag 1), else its key table (tag 2)
  INDEX_TABLE_ONLY = 1,  // the table (tag 1)
  INDEX_KEY_TABLE = 2,   // the key table (tag 2)
};

// Type of a column of the naming table (first value of a tag-11 triple).
enum EDatabaseColumnType : uint32_t {
  COLUMN_STRINGS = 0,  // values are pool-string references
  COLUMN_IMAGES = 5,   // values are resource numbers
};

// One hit of a CJK lookup.
struct SDictionaryResult {
  IndexState state;        // the hit in the lookup index
  uint32_t length = 0;     // length of the text that matched
  bool own_key = false;    // the key that matched was the lookup index's own
  uint32_t code_page = 0;  // as given to the search
  bool exact = false;      // not a prefix match
  bool set = false;
};

// A spelling-correction candidate: a position and its rank.
struct RankedIndexState {
  IndexState state;
  uint32_t rank = 0;
};

class Phonetizer;
struct Phoneme;

// Reads the first n values of tag of the control's current entry; false
// when the tag is absent or holds fewer than n values.
bool f_read_tagged_values(IndexEntryControl& control, uint8_t tag, uint32_t* values, uint32_t n);

class EmbeddedIndex : public EmbeddedObject, public Index {
 public:
  static constexpr uint8_t kNoTag = 255;
  static constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

  // Reference count 1, no document, no identification; not open.
  EmbeddedIndex() = default;

  // Keeps a copy of name (the document sets the name it was asked for); an
  // empty name leaves no identification. False when out of memory (no
  // identification kept).
  [[nodiscard]] bool set_identification(const StrDescriptor& name);
  const StrDescriptor& get_identification() const { return identification_; }

  // ---- Embedded-object face ---------------------------------------------
  // 0 when name designates this index: "table=", "special_table=" and
  // "key_table=" names are compared bytewise with the identification (1
  // without one); "tableid=" + decimal n compares n with the header record
  // (-1 smaller, 0 equal, 1 greater or not a number); any other name 1.
  int compare_ident(const StrDescriptor& name) const override;
  // Indexes are never asked for by number.
  int compare_ident(uint32_t) const override { return 1; }
  // No byte content: data null, size 0, true.
  [[nodiscard]] bool lock(const unsigned char*& data, uint32_t& size) override;
  void unlock() override {}
  uint32_t get_size() const override { return 0; }
  [[nodiscard]] bool read(uint32_t, void*, uint32_t) override { return false; }
  EEmbeddedObjectType get_object_type() const override { return EOT_EMBEDDED_INDEX; }
  // Closes the index and releases the inflection table (both faces).
  void close() override;

  // ---- Index face -----------------------------------------------------------
  // The header record number (the embedded-object face answers 0xFFFFFFFF).
  using Index::get_object_id;
  // The header's language when not 0xFFFF; otherwise, with a book behind
  // the document, the dictionary input language of the book's default
  // lookup index (when this is it and the language is set), else the
  // book's language; 0 without a book.
  uint16_t get_language() const override;

  // This index is the book's default lookup index (default index 0).
  bool is_default_lookup_index() const;

  // Companion tables, each a new reference (caller releases) or null: the
  // document's naming table; the like-optimisation table stored right
  // after this index (only when the header's like-optimisation word is
  // set).
  EmbeddedIndex* load_naming_table() const;
  EmbeddedIndex* load_likeoptim_index() const;
  // Loads the inflection table once, only on the default lookup index;
  // true when it is loaded.
  bool load_inflections_index();
  // The loaded inflection table (held by this index), or null.
  EmbeddedIndex* get_inflections_index() const { return inflections_; }

  // ---- Naming-table questions (static) ------------------------------------
  // Naming searches move the naming table's current record. Without a
  // naming table nothing is found.

  // Header record number (relative) of the table named name; kNoIndex when
  // the name, the entry or the value is missing.
  static uint32_t s_get_named_index_id(const StrDescriptor& name, Index* naming,
                                       EIndexTableType type);
  // Tag of the column of the table whose header record is table_id, with
  // its type; kNoTag when the table has no such column.
  static uint8_t s_find_column(const StrDescriptor& column, Index* naming,
                               EDatabaseColumnType& type, uint32_t table_id);
  // Link tag from table_name to the table numbered other_id (relative to
  // its column base), through the key-table links (key) or the table links;
  // kNoTag when there is none.
  static uint8_t s_get_link_tag(const StrDescriptor& table_name, Index* naming, uint32_t other_id,
                                bool key);

  // ---- Dictionary functions (default lookup index only) ---------------------
  // Headword lookup with inflections and compound splitting
  // (DictionarySearch::searchAlpha on the text converted to UTF-8); the
  // position of every hit is appended. False, nothing appended, on any
  // other index or when the text cannot be converted.
  bool search_combo(const uint8_t* bytes, uint32_t length, CombStorage<IndexState>& results,
                    bool split_chosen, bool split_allowed, bool inflections, uint32_t code_page);
  bool search_combo(const uint16_t* units, uint32_t count, CombStorage<IndexState>& results,
                    bool split_chosen, bool split_allowed, bool inflections);
  bool search_combo(const StrDescriptor& text, CombStorage<IndexState>& results, bool split_chosen,
                    bool split_allowed, bool inflections);
  // CJK lookup through the reading and naming tables given (either may be
  // null); hits appended. False on any other index.
  bool search_cjk(const StrDescriptor& text, CombStorage<SDictionaryResult>& results,
                  EmbeddedIndex* reading, EmbeddedIndex* naming, uint32_t code_page, bool& found,
                  bool allow_prefix);
  // Inflection number of the rule named by bytes among those of inflection
  // entry inflection_entry (tags 5 and 26 of the inflection table);
  // 0xFFFFFFFF when missing.
  uint32_t find_inflection(uint32_t inflection_entry, const uint8_t* bytes, uint32_t length);
  uint32_t find_inflection(uint32_t inflection_entry, const uint16_t* units, uint32_t count);
  // The inflected form of entry by inflection rule number inflection (the
  // key of that inflection-table entry), as UTF-8; empty when it cannot be
  // made.
  void inflect(const IndexState& entry, uint32_t inflection, StrDescriptor& out);
  // The key text of entry n of the inflection table; empty past its end.
  void get_gramgrp_text(uint32_t n, StrDescriptor& out);

  // ---- Spelling correction (EmbeddedIndexSpelling.cpp) ---------------------
  // Entries that sound like word (code page 1252), ranked by likeness, in
  // descending rank, at most max_results, no two with the same key bytes;
  // results below the cut-off removed; an empty word has none. Fails with
  // no phonetic tables, out of memory (results are then not to be used), a
  // missing like-optimisation table the header announces.
  Outcome spell_correct(const uint8_t* word, uint32_t length,
                        CombStorage<RankedIndexState>& results, uint32_t max_results,
                        bool skip_duplicate_keys);
  Outcome spell_correct(const uint16_t* units, uint32_t count,
                        CombStorage<RankedIndexState>& results, uint32_t max_results,
                        bool skip_duplicate_keys);
  Outcome spell_correct(const StrDescriptor& word, CombStorage<RankedIndexState>& results,
                        uint32_t max_results, bool skip_duplicate_keys);
  // Inserts a candidate into results (descending rank, one per key); fails
  // only when the list cannot grow.
  Outcome insert_ranked_result(RankedIndexState candidate, CombStorage<RankedIndexState>& results,
                               uint32_t max_results, uint32_t& lowest);

 protected:
  ~EmbeddedIndex() override;

 private:
  // The book behind the document, or null.
  EBookPDB* get_pdb_book() const;
  // The document's object name as an index reference, or null.
  EmbeddedIndex* load_document_index(const StrDescriptor& name) const;

  StrDescriptor identification_;          // own copy
  EmbeddedIndex* inflections_ = nullptr;  // one reference held
  Inflex<unsigned char> rules_;           // inflection rule applier
};
