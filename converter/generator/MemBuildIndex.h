// The in-memory builder of one index: labels kept sorted in a string tree
// (the label tree), entries with tagged values, links between entries and
// to other indexes (resolved to ranks when written), and the index's
// string table (CNCX records). write_index writes its INDX, TAGX, IDXT,
// CNCX and further records.
//
// Tag codes: low byte the tag number (255 refused), second byte the number
// of values per group; tags 21-36 link to entries of this index, 37-68 to
// entries of another index, all others are plain values.
// String references: (CNCX record number << 16) + offset; equal strings
// share one reference.
//
// Failure: most operations answer true on failure (read each comment);
// messages are raised on the index's own Error state.
// Thread safety: one build's thread.
#pragma once

#include <cstdint>

#include "Foundation/Error.h"
#include "Foundation/StrBinTree.h"
#include "Unicode/String.h"

class MemBuildIndex : public StrBinTree, public Error {
 public:
  // Code page and language -1, kind 0.
  MemBuildIndex();
  explicit MemBuildIndex(uint32_t code_page);
  // Kind 0 with the label encoding the code page selects.
  MemBuildIndex(uint32_t code_page, uint32_t language);
  // As given, no label encoding (kind 3: string indexes).
  MemBuildIndex(uint32_t code_page, uint32_t language, uint32_t kind);
  // Frees the tables and the spell sub-index.
  ~MemBuildIndex() override;

  // The index name, in the index code page.
  void set_name(const uint8_t* bytes, uint32_t length);

  // ---- Entries --------------------------------------------------------------------
  // Finds or adds the entry of a label (converted to the index's encoding,
  // cut to 255 bytes); with duplicates every call makes a new entry. node
  // receives the entry (-1 on failure). True when the entry is new.
  bool add_label(const uint8_t* label, uint32_t length, int32_t& node, bool duplicates);
  // The same for a label in the index code page whose HTML entities are
  // decoded first (warnings 15002 for a cut, 15005 for an inexact decoding).
  bool add_label_converted(const uint8_t* label, uint32_t length, int32_t& node, bool duplicates);
  // add_label_converted, then set_tag_value with values and tag; true on
  // failure.
  bool add_entry_converted(const uint8_t* label, uint32_t length, bool duplicates,
                           const uint32_t* values, uint32_t tag, int32_t& node);
  // Attaches tag with (tag >> 8) values from values to entry; a tag set
  // again after another tag is stored a second time. True on failure.
  bool set_tag_value(int32_t entry, const uint32_t* values, uint32_t tag);
  // Entry flags: base bits, OR 2, 8, 16 and 0x1E0 (numbered) for each flag
  // set. (The flags are also known as bold, italic,
  // underlined, inactive and numbered.)
  void set_entry_flags(int32_t entry, uint8_t base, bool b2, bool b8, bool b16, bool numbered);
  // The attribute byte (non-zero: a subentry of the entry before it).
  void set_entry_attribute(int32_t entry, uint8_t value);
  uint32_t get_entry_count() const;

  // ---- Strings --------------------------------------------------------------------------
  // Stores the text (converted to the index code page) length-prefixed in
  // the string table; its reference or -1.
  int32_t add_cncx_text(const String& text);
  // Stores the bytes without a prefix; length receives their count. Its
  // reference or -1.
  int32_t add_text_string(const String& text, uint32_t& length);

  // ---- Lookup options ------------------------------------------------------------------------
  // Phonetic ("spell") and wildcard lookup; error 22008 when the index has
  // entries and the setting differs. True on failure.
  bool set_spell_and_wild(bool wild, bool spell, uint32_t p1, uint32_t p2);
  // Switches to exact comparison; true (refused) when the index has labels
  // and does not compare exactly already.
  bool use_exact_compare();
  bool is_exact_compare() const;
};
