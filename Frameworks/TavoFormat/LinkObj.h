// LinkObj: what an element of a version-7 book links to (a hyperlink, a
// position in the book, a script, a call of a script function, dictionary
// entries or a word-list entry). Link objects are reference-counted and
// shared by an element's computed style and those of its descendants until
// one of them needs its own (copy).
//
// Kinds and their content:
//   1  href                      texts[0]: the target
//   3  filepos                   position: the book position
//   4  onclick                   texts[0]: the script
//   5  set_function_call(i, j)   index1, index2
//   6  ... (i, j, number)        indices and position (the argument)
//   7  ... (i, j, text)          indices and texts[0]
//   9  set_dic_entries           texts[0], texts[1] (label), position (entry
//   11 (9 with its flag)         count) and a copy of the entries
//   10 set_wordlist_entry        texts[0]: list name, "`", word; position;
//                                texts[1] (label); texts[2] (name); index1
//   12 href, element id "buy"    texts[0]: the target
//   13 href, element id "details" texts[0]: the target
// texts[1] is the label (or title) and texts[2] the name for every kind.
//
// Ownership: made by f_make (FAllocated) with one use; add_ref and release count uses, the last
// release deletes. The dictionary entries are the object's own copy.
// Failure: operations that copy return false when memory runs out (the
// object keeps what it had). Thread safety: none.
#pragma once

#include <cstdint>

#include "Foundation/Memory.h"
#include "Foundation/StrDescriptor.h"

class TagDescriber;

// A dictionary entry as the dictionary search hands it out and as a link
// object keeps it.
struct SDicEntry {
  int32_t a = -1;
  int32_t b = -1;
  int32_t c = 0;
  uint8_t unfilled = 1;
  int32_t d = -1;
  uint8_t e = 0;
  uint8_t f = 0;
};

class LinkObj : public FAllocated {
 public:
  enum EKind : int32_t {
    KIND_NONE = 0,
    KIND_HREF = 1,
    KIND_FILEPOS = 3,
    KIND_SCRIPT = 4,
    KIND_CALL = 5,
    KIND_CALL_NUMBER = 6,
    KIND_CALL_TEXT = 7,
    KIND_DICTIONARY = 9,
    KIND_WORDLIST = 10,
    KIND_DICTIONARY_FLAGGED = 11,
    KIND_BUY = 12,
    KIND_DETAILS = 13,
  };
  // The separator of a word-list entry's list name and word.
  static constexpr unsigned char kWordSeparator = '`';

  LinkObj() = default;
  ~LinkObj();
  LinkObj(const LinkObj&) = delete;
  LinkObj& operator=(const LinkObj&) = delete;

  void add_ref() { ++use_count; }
  // One use less; deletes the object at 0.
  void release();

  void set_function_call(uint16_t first, uint16_t second);
  void set_function_call(uint16_t first, uint16_t second, uint32_t number);
  [[nodiscard]] bool set_function_call(uint16_t first, uint16_t second, const StrDescriptor& text);
  // Kind 9 (11 with flagged): the text, the label, count and a copy of
  // entries[first, first + count); entries may be null (entries left as
  // initialised).
  [[nodiscard]] bool set_dic_entries(const SDicEntry* entries, uint32_t first, uint32_t count,
                                     const StrDescriptor& text, const StrDescriptor& label,
                                     bool flagged);
  // Kind 10.
  [[nodiscard]] bool set_wordlist_entry(const StrDescriptor& word, const StrDescriptor& list,
                                        const StrDescriptor& label, const StrDescriptor& name,
                                        uint32_t number, uint16_t index);
  // The word after the first grave accent of texts[0] and the list name
  // before it; without one, the whole text and an empty name.
  void get_wordlist_book(StrDescriptor& word, StrDescriptor& list) const;
  // Copies every field of other (the use count stays).
  [[nodiscard]] bool copy(const LinkObj& other);

  const SDicEntry* get_dic_entries() const { return entries_; }
  uint32_t get_dic_entry_count() const { return entry_count_; }

  int32_t use_count = 1;
  int32_t kind = KIND_NONE;
  int32_t position = -1;   // file position, entry count or argument
  StrDescriptor texts[3];  // first text, label (title), name
  uint16_t index1 = 0;
  uint16_t index2 = 0;

 private:
  [[nodiscard]] bool set_entries(const SDicEntry* entries, uint32_t count);

  SDicEntry* entries_ = nullptr;  // f_alloc'd
  uint32_t entry_count_ = 0;
};

// Sets link to a new link object (one use, the caller's) built from the
// describer's tag attributes (name; filepos; href with id "buy" or
// "details"; onclick), or to null when none applies. A link held before
// is not released: it stays the caller's.
void f_compute_new_link_object(TagDescriber& describer, LinkObj*& link);
