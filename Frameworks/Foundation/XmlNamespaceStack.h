// The converter's namespace bookkeeping: binds namespace prefixes to URIs
// while a document is parsed and keeps every binding ever made.
//
// A node of the converter's tree keeps only the index of its binding (its
// namespace index) in the table of records, so its prefix and URI can be
// asked for at any time after parsing, also after the element that
// declared them has been closed. Records are never removed: the indexes
// nodes keep stay valid for the life of the stack, across every document
// its parser reads.
//
// Scopes are matched by element name, not by node: a scope is closed only
// by an end tag carrying the name of the element that opened it, so end
// tags of other elements, and elements the parser closes by itself when it
// repairs unbalanced markup, leave the scopes as they are.
//
// Invariants: the last `declared` pairs of the innermost scope are those
// its start tag declared; the visible pairs are exactly the sum of all
// scopes' `declared`; records and pairs both begin with the five built-in
// bindings (indexes 0 to 4: "xmlns", "idx", "tei-ms", "qlv", "xml"), and
// the scopes with the built-in outermost scope "Parser_start_tag", which no
// document closes. Prefixes and tags compare ignoring ASCII case.
//
// Failure: memory exhaustion is the only failure; declare and find_prefix
// answer -1 and the tables keep what they had.
// Thread safety: none; owned and used by one parser's thread.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Unicode/String.h"

// The URI bound to the prefix "qlv", the container format's own markup.
inline constexpr const char* kQlvNamespaceUri = "http://ns.norvan.example/qlv/2010";
// The XML namespace, bound to the prefix "xml".
inline constexpr const char* kXmlNamespaceUri = "http://www.w3.org/XML/1998/namespace";

struct NamespacePrefixIndexPair {
  String prefix;
  int32_t index = -1;  // into the records
};

struct NamespacePrefixURLPair {
  String prefix;
  String url;  // empty for a prefix used before it was declared, or never declared
};

struct TagCountStructure {
  String tag;            // local name of the opening element; empty while pending
  int32_t depth = 0;     // open elements of that name inside the scope, the opener included
  int32_t declared = 0;  // pairs that belong to the scope
};

class XmlNamespaceStack {
 public:
  // The five built-in bindings inside the outermost scope.
  XmlNamespaceStack();
  // Empty tables, then copies of other's records (scope start 0).
  XmlNamespaceStack(const XmlNamespaceStack& other);
  // Empties the tables and takes copies of other's; the scope start stays.
  // A parser that takes nodes over from another copies its stack this way
  // first, so that the copied nodes' indexes keep their meaning.
  XmlNamespaceStack& operator=(const XmlNamespaceStack& other);
  ~XmlNamespaceStack() = default;

  // Appends copies of every record of other's three tables, in order.
  // False when memory runs out (the copy is then partial).
  [[nodiscard]] bool append_copies(const XmlNamespaceStack& other);

  // A moment to come back to: what the stack held then is the same as a
  // copy taken then, without copying. From mark on, the stack keeps the
  // old value of each entry before it first changes one that existed at
  // the mark (changes only ever touch the top of a table), so a mark costs
  // nothing however many documents the stack has seen, and rewind costs
  // what changed since. One mark is kept at a time: a new mark, an
  // assignment or an out-of-memory while keeping ends the previous one.
  struct Mark {
    uint64_t generation = 0;  // 0: no mark
  };
  Mark mark();
  // Brings the tables back to what they held at mark, as assigning a copy
  // made then would (the scope start stays), and ends the mark. False, and
  // nothing changed, when mark is not the one being kept.
  [[nodiscard]] bool rewind(const Mark& mark);

  // Binds prefix to url in the start tag being read; the binding's index,
  // or -1 when a table cannot grow. A prefix this start tag used before
  // declaring it gets its URI filled in instead of a new record.
  int32_t declare(const String& prefix, const String& url);
  // What the parser calls for each namespace attribute ("xmlns": the empty
  // prefix; "xmlns:p": p). The same as declare.
  int32_t declare_from_document(const String& prefix, const String& url);
  // The index of the innermost visible binding of prefix; an unknown
  // prefix is declared with an empty URI. -1 when memory runs out.
  int32_t find_prefix(const String& prefix);
  // At the ">" of a start tag, with the element's local name; the new
  // scope start.
  int32_t open_tag(const String& tag);
  // At an end tag (and right after open_tag for "/>"), with the local name.
  void close_tag(const String& tag);

  // Copies of a record's prefix and URI; empty for -1 or an index past the
  // records.
  String get_prefix(uint32_t index) const;
  String get_url(uint32_t index) const;

  // Sizes, for inspection and tests.
  uint32_t nb_records() const { return records_.get_count(); }
  uint32_t nb_visible() const { return pairs_.get_count(); }
  uint32_t nb_scopes() const { return scopes_.get_count(); }
  int32_t get_scope_start() const { return scope_start_; }

 private:
  // A comb (teeth of 16 records) whose count can also be lowered; the
  // dropped records keep their buffers until reused.
  template <typename T>
  class Table : public CombStorage<T> {
   public:
    void drop_last(uint32_t n) { this->count_ -= n < this->count_ ? n : this->count_; }
    void clear() { this->count_ = 0; }
    // Back to n entries: the entries up to n were all made before.
    void set_count(uint32_t n) { this->count_ = n; }
    const T& at(uint32_t i) const { return static_cast<const CombStorage<T>&>(*this)[i]; }
    T& at(uint32_t i) { return (*this)[i]; }
  };

  // The values a table's entries had at the mark, kept before the first
  // change to each: saved[k] is entry count - 1 - k, for the entries from
  // `from` up to the count at the mark.
  template <typename T>
  struct Journal {
    CombStorage<T> saved;
    uint32_t count = 0;
    uint32_t from = 0;
    void start(uint32_t n) {
      saved.truncate(0);
      count = n;
      from = n;
    }
    // Before entry index of table changes.
    bool keep(const Table<T>& table, uint32_t index) {
      for (; from > index; --from)
        if (saved.push(table.at(from - 1)) == CombTable::kNoIndex) return false;
      return true;
    }
    void restore(Table<T>& table) const {
      for (uint32_t k = 0; k < saved.get_count(); ++k) table.at(count - 1 - k) = saved[k];
      table.set_count(count);
    }
  };
  // Called before entry index of a table changes.
  void keep_pair(uint32_t index);
  void keep_scope(uint32_t index);
  void keep_record(uint32_t index);

  Table<NamespacePrefixIndexPair> pairs_;
  Table<NamespacePrefixURLPair> records_;
  Table<TagCountStructure> scopes_;
  int32_t scope_start_ = 0;
  // The mark being kept (0: none) and the generation the next one gets.
  uint64_t mark_ = 0;
  uint64_t generations_ = 0;
  Journal<NamespacePrefixIndexPair> pairs_kept_;
  Journal<NamespacePrefixURLPair> records_kept_;
  Journal<TagCountStructure> scopes_kept_;
};
