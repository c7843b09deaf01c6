/*
 * Holds one link target as a kind plus shared fields whose meaning depends on that kind, and
 * builds such objects from a tag's attributes. The setters fill the fields for one kind and leave
 * unrelated ones as they were, so readers must go by kind. Where an operation allocates, that step
 * comes first, so that failure leaves the object unchanged. Lifetime follows use_count, which
 * starts at 1.
 */
#include "TavoFormat/LinkObj.h"

#include <cstring>

#include "Foundation/Memory.h"
#include "TavoFormat/HTMLTagInfo.h"
#include "TavoFormat/TagDescriber.h"
#include "TavoFormat/TagStack.h"

LinkObj::~LinkObj() {
  f_delete_array(entries_, entry_count_);
}

void LinkObj::release() {
  if (--use_count <= 0) delete this;
}

void LinkObj::set_function_call(uint16_t first, uint16_t second) {
  kind = KIND_CALL;
  index1 = first;
  index2 = second;
}

void LinkObj::set_function_call(uint16_t first, uint16_t second, uint32_t number) {
  set_function_call(first, second);
  // Set after the two-argument overload, which stores KIND_CALL.
  kind = KIND_CALL_NUMBER;
  position = static_cast<int32_t>(number);
}

bool LinkObj::set_function_call(uint16_t first, uint16_t second, const StrDescriptor& text) {
  set_function_call(first, second);
  kind = KIND_CALL_TEXT;
  texts[0] = text;
  return true;
}

bool LinkObj::set_entries(const SDicEntry* entries, uint32_t count) {
  // The new array is filled before the old one is freed, so failure keeps the old entries. A count
  // of 0 ends with a null array.
  SDicEntry* copy = nullptr;
  if (count > 0) {
    copy = f_new_array<SDicEntry>(count);
    if (!copy) return false;
    if (entries) std::memcpy(static_cast<void*>(copy), entries, count * sizeof(SDicEntry));
  }
  f_delete_array(entries_, entry_count_);
  entries_ = copy;
  entry_count_ = count;
  return true;
}

bool LinkObj::set_dic_entries(const SDicEntry* entries, uint32_t first, uint32_t count,
                              const StrDescriptor& text, const StrDescriptor& label, bool flagged) {
  // The only step that can fail, so it runs before any other field changes. first is added only to
  // a non-null pointer, and the copy starts at index 0.
  if (!set_entries(entries ? entries + first : nullptr, count)) return false;
  kind = flagged ? KIND_DICTIONARY_FLAGGED : KIND_DICTIONARY;
  texts[0] = text;
  texts[1] = label;
  position = static_cast<int32_t>(count);
  return true;
}

bool LinkObj::set_wordlist_entry(const StrDescriptor& word, const StrDescriptor& list,
                                 const StrDescriptor& label, const StrDescriptor& name,
                                 uint32_t number, uint16_t index) {
  // Joined apart from texts[0], so running out of memory midway leaves the object as it was. List
  // "A" and word "b" give "A`b".
  StrDescriptor joined;
  if (!joined.concat(list) || !joined.concat(kWordSeparator, 1) || !joined.concat(word))
    return false;
  kind = KIND_WORDLIST;
  texts[0] = std::move(joined);
  texts[1] = label;
  texts[2] = name;
  position = static_cast<int32_t>(number);
  index1 = index;
  return true;
}

void LinkObj::get_wordlist_book(StrDescriptor& word, StrDescriptor& list) const {
  uint32_t at = 0;
  // The first separator splits the text: "A`b`c" gives list "A" and word "b`c". A word may
  // therefore contain the separator, but a list name with one would be split too early.
  if (!texts[0].locate(kWordSeparator, at, 0, StrDescriptor::kToEnd)) {
    word = texts[0];
    list.empty();
    return;
  }
  word.mid_of(texts[0], at + 1);
  list.mid_of(texts[0], 0, at);
}

bool LinkObj::copy(const LinkObj& other) {
  if (&other == this) return true;
  // Entries go first because a false return must leave the other fields alone.
  if (!set_entries(other.entries_, other.entry_count_)) return false;
  kind = other.kind;
  position = other.position;
  for (int i = 0; i < 3; ++i) texts[i] = other.texts[i];
  index1 = other.index1;
  index2 = other.index2;
  return true;
}

namespace {

// Compares ignoring ASCII case by lowering only the id, so word must be given in lower case.
bool id_is(const StrDescriptor& id, const char* word) {
  const uint32_t n = static_cast<uint32_t>(std::strlen(word));
  if (id.get_length() != n) return false;
  const unsigned char* b = id.get_data();
  for (uint32_t i = 0; i < n; ++i) {
    unsigned char c = b[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    if (c != static_cast<unsigned char>(word[i])) return false;
  }
  return true;
}

}  // namespace

// Picks the target by precedence: filepos before href, and onclick over both. A null link can mean
// either that no attribute applied or that the allocation failed.
void f_compute_new_link_object(TagDescriber& describer, LinkObj*& link) {
  link = f_make<LinkObj>().release();
  if (!link) return;
  describer.get_attr_value(HT_NAME, link->texts[2]);
  bool applied = false;
  uint32_t position = 0;
  StrDescriptor text;
  const bool has_filepos = describer.get_attr_value(HT_FILEPOS, position);
  // A filepos attribute that reads as kNoFilepos gives no target, yet it still keeps href from
  // being used.
  if (has_filepos && position != TagStack::kNoFilepos) {
    link->kind = LinkObj::KIND_FILEPOS;
    link->position = static_cast<int32_t>(position);
    applied = true;
  } else if (!has_filepos && describer.get_attr_value(HT_HREF, text)) {
    StrDescriptor id;
    describer.get_attr_value(HT_ID, id);
    link->kind = id_is(id, "buy")       ? LinkObj::KIND_BUY
                 : id_is(id, "details") ? LinkObj::KIND_DETAILS
                                        : LinkObj::KIND_HREF;
    link->texts[0] = text;
    applied = true;
  }
  // Replaces the kind and first text chosen above, while a position taken from filepos stays in
  // the object.
  if (describer.get_attr_value(HT_ONCLICK, text)) {
    link->kind = LinkObj::KIND_SCRIPT;
    link->texts[0] = text;
    applied = true;
  }
  // A name alone does not make a link. The object has its single initial use here, so release
  // deletes it.
  if (!applied) {
    link->release();
    link = nullptr;
  }
}
