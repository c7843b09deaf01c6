// XmlNamespaceStack: prefix bindings by scope, records kept for ever.
#include "Foundation/XmlNamespaceStack.h"

namespace {

// Prefixes and tags compare ignoring ASCII case (String equality).
bool same(const String& a, const String& b) {
  return a == b;
}

}  // namespace

XmlNamespaceStack::XmlNamespaceStack() {
  // The first declare finds no scope and pushes one with an empty tag; the next four count onto
  // it. Their order fixes the built-in indexes 0 to 4.
  declare(String("xmlns"), String("xmlns"));
  declare(String("idx"), String("idx"));
  declare(String("tei-ms"), String("tei-ms"));
  declare(String("qlv"), String(kQlvNamespaceUri));
  declare(String("xml"), String(kXmlNamespaceUri));
  // Naming the pending scope ends it at five pairs and sets scope_start_ to 4, so the next declare
  // begins a scope of its own.
  open_tag(String("Parser_start_tag"));
}

XmlNamespaceStack::XmlNamespaceStack(const XmlNamespaceStack& other) {
  (void)append_copies(other);  // out of memory: a partial copy, as documented
}

XmlNamespaceStack& XmlNamespaceStack::operator=(const XmlNamespaceStack& other) {
  if (&other == this) return *this;
  // The saved values describe the tables about to be emptied, so the mark ends first. generations_
  // is not reset, which keeps an old Mark from matching a later one.
  mark_ = 0;
  pairs_.clear();
  records_.clear();
  scopes_.clear();
  (void)append_copies(other);  // out of memory: a partial copy, as documented
  return *this;
}

bool XmlNamespaceStack::append_copies(const XmlNamespaceStack& other) {
  // A pair's index is copied unshifted, so it points at the matching copied record only if the
  // tables were empty beforehand.
  for (uint32_t i = 0; i < other.pairs_.get_count(); ++i)
    if (pairs_.push(other.pairs_.at(i)) == CombTable::kNoIndex) return false;
  for (uint32_t i = 0; i < other.records_.get_count(); ++i)
    if (records_.push(other.records_.at(i)) == CombTable::kNoIndex) return false;
  for (uint32_t i = 0; i < other.scopes_.get_count(); ++i)
    if (scopes_.push(other.scopes_.at(i)) == CombTable::kNoIndex) return false;
  return true;
}

XmlNamespaceStack::Mark XmlNamespaceStack::mark() {
  // Incrementing first makes the first generation 1, as 0 stands for no mark.
  mark_ = ++generations_;
  pairs_kept_.start(pairs_.get_count());
  records_kept_.start(records_.get_count());
  scopes_kept_.start(scopes_.get_count());
  return Mark{mark_};
}

bool XmlNamespaceStack::rewind(const Mark& mark) {
  // The test for 0 is needed because a default Mark would otherwise equal mark_ when none is kept.
  if (mark.generation == 0 || mark.generation != mark_) return false;
  mark_ = 0;
  pairs_kept_.restore(pairs_);
  records_kept_.restore(records_);
  scopes_kept_.restore(scopes_);
  return true;
}

void XmlNamespaceStack::keep_pair(uint32_t index) {
  // If the old value cannot be saved, the mark is given up and the change still goes ahead; a
  // later rewind then returns false.
  if (mark_ != 0 && !pairs_kept_.keep(pairs_, index)) mark_ = 0;
}

void XmlNamespaceStack::keep_scope(uint32_t index) {
  if (mark_ != 0 && !scopes_kept_.keep(scopes_, index)) mark_ = 0;
}

void XmlNamespaceStack::keep_record(uint32_t index) {
  if (mark_ != 0 && !records_kept_.keep(records_, index)) mark_ = 0;
}

int32_t XmlNamespaceStack::declare(const String& prefix, const String& url) {
  // A prefix this start tag used before declaring it: fill in its URI, so
  // that the nodes already made with that index get it too.
  const uint32_t n = pairs_.get_count();
  // Only pairs above scope_start_ are searched: with 7 pairs and a start of 4, entries 6 and 5.
  // The signed 64-bit cast keeps a start of -1 from turning into a huge unsigned bound.
  for (uint32_t i = n; i > 0 && static_cast<int64_t>(i - 1) > scope_start_; --i) {
    const NamespacePrefixIndexPair& pair = pairs_.at(i - 1);
    if (!same(pair.prefix, prefix)) continue;
    if (pair.index < 0 || static_cast<uint32_t>(pair.index) >= records_.get_count()) continue;
    NamespacePrefixURLPair& record = records_.at(static_cast<uint32_t>(pair.index));
    if (!record.url.is_empty()) continue;
    keep_record(static_cast<uint32_t>(pair.index));
    record.url = url;
    return pair.index;
  }
  // Room first, so that a failure leaves the three tables consistent.
  const uint32_t nscopes = scopes_.get_count();
  // A scope without a tag is still collecting declarations, so they all share it until open_tag
  // names it.
  const bool pending = nscopes > 0 && scopes_.at(nscopes - 1).tag.is_empty();
  if (!records_.extends_to(records_.get_count() + 1) || !pairs_.extends_to(n + 1) ||
      (!pending && !scopes_.extends_to(nscopes + 1)))
    return -1;
  NamespacePrefixURLPair record;
  record.prefix = prefix;
  record.url = url;
  keep_record(records_.get_count());
  // The push may reuse a slot that close_tag dropped after the mark. With 7 pairs at the mark and
  // 5 now, entries 6 and 5 are saved before slot 5 is overwritten.
  keep_pair(n);
  keep_scope(pending ? nscopes - 1 : nscopes);
  const uint32_t index = records_.push(record);
  NamespacePrefixIndexPair pair;
  pair.prefix = prefix;
  pair.index = static_cast<int32_t>(index);
  pairs_.push(pair);
  if (pending) {
    ++scopes_.at(nscopes - 1).declared;
  } else {
    TagCountStructure scope;
    scope.declared = 1;
    scopes_.push(scope);
  }
  return static_cast<int32_t>(index);
}

int32_t XmlNamespaceStack::declare_from_document(const String& prefix, const String& url) {
  return declare(prefix, url);
}

int32_t XmlNamespaceStack::find_prefix(const String& prefix) {
  // Searching from the top lets an inner binding hide an outer one of the same prefix.
  for (uint32_t i = pairs_.get_count(); i > 0; --i) {
    const NamespacePrefixIndexPair& pair = pairs_.at(i - 1);
    if (same(pair.prefix, prefix)) return pair.index;
  }
  // On a new stack, looking up "p" makes record 5 with no URI; declare("p", "u") before the next
  // open_tag fills in that record and returns 5 again.
  return declare(prefix, String());
}

int32_t XmlNamespaceStack::open_tag(const String& tag) {
  const uint32_t nscopes = scopes_.get_count();
  if (nscopes > 0) {
    keep_scope(nscopes - 1);
    TagCountStructure& scope = scopes_.at(nscopes - 1);
    if (scope.tag.is_empty()) {
      scope.tag = tag;
      ++scope.depth;
    } else if (same(scope.tag, tag)) {
      // Counting nested elements of the same name keeps the first inner end tag from closing the
      // scope: depth goes 1, 2, then back to 1, and only the outer end tag brings it to 0.
      ++scope.depth;
    }
  }
  // This is the index of the last visible pair, so pairs added from here on count as the next
  // start tag's.
  scope_start_ = static_cast<int32_t>(pairs_.get_count()) - 1;
  return scope_start_;
}

void XmlNamespaceStack::close_tag(const String& tag) {
  const uint32_t nscopes = scopes_.get_count();
  // The outermost scope belongs to the stack itself: no document closes it.
  if (nscopes > 1) {
    keep_scope(nscopes - 1);
    TagCountStructure& scope = scopes_.at(nscopes - 1);
    if (!scope.tag.is_empty() && same(scope.tag, tag) && --scope.depth <= 0) {
      // Dropping by number is enough because the scope's pairs are the topmost ones. The dropped
      // entries stay in their slots, so nothing has to be saved for rewind here.
      pairs_.drop_last(static_cast<uint32_t>(scope.declared > 0 ? scope.declared : 0));
      scopes_.drop_last(1);
    }
  }
  scope_start_ = static_cast<int32_t>(pairs_.get_count()) - 1;
}

String XmlNamespaceStack::get_prefix(uint32_t index) const {
  // An index of -1 from a failed declare converts to 4294967295 and is caught by this bound.
  if (index >= records_.get_count()) return String();
  return records_.at(index).prefix;
}

String XmlNamespaceStack::get_url(uint32_t index) const {
  if (index >= records_.get_count()) return String();
  return records_.at(index).url;
}
