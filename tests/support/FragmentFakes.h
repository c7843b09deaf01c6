// A small in-memory version-8 book for the server's fragment loader: its
// skeletons by id and its fragments in book order (positions assigned one
// after the other unless given), each with an XPath, a link type and its
// markup, served through the content SDK's interfaces. Fragments reach
// their neighbours through the book, which must outlive them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tavo8sdk/ContentProvider.h"

namespace fragfakes {

using Tavo8SDK::ManagedPtr;

class FakeLink : public Tavo8SDK::ISkeletonLink {
 public:
  FakeLink(std::string xpath, int type) : xpath_(std::move(xpath)), type_(type) {}
  // An empty path is handed out as null, so a FragmentData whose xpath is left empty exercises the
  // caller's handling of a link without an XPath.
  const char* getXPath() const override { return xpath_.empty() ? nullptr : xpath_.c_str(); }
  int getLinkType() const override { return type_; }

 private:
  std::string xpath_;
  int type_;
};

class FakeSkeleton : public Tavo8SDK::ISkeleton {
 public:
  FakeSkeleton(uint32_t id, std::string text) : id_(id), text_(std::move(text)) {}
  uint32_t id() const override { return id_; }
  // Each skeleton is a root: this answer goes together with the empty parent link below, so change
  // them together.
  bool hasParentSkeleton() const override { return false; }
  uint32_t getParentSkeletonId() const override { return 0xFFFFFFFFu; }
  ManagedPtr<Tavo8SDK::ISkeletonLink> getParentSkeletonLink() const override { return {}; }
  // Stays 0 even when fragments of the book name this skeleton, because the skeleton holds no
  // reference to the book.
  uint32_t getFragmentCount() const override { return 0; }
  uint32_t getSubSkeletonCount() const override { return 0; }
  // Points into this object's own string, so the pointer must not be used after the skeleton is
  // gone.
  const char* getContent() const override { return text_.c_str(); }
  uint32_t getContentLength() const override { return static_cast<uint32_t>(text_.size()); }
  bool isPropertySet(const char*) override { return false; }
  int getPropertyList(std::vector<std::string>& list) override {
    list.clear();
    return 0;
  }
  int getMetadata(std::string&, const char*) override { return 18; }

 private:
  uint32_t id_;
  std::string text_;
};

struct FragmentData {
  uint32_t skeleton = 0;
  std::string xpath;
  int type = 0;  // 0 parent, 1 sibling
  std::string content;
  // Signed and wider than the interface's uint32_t so that -1 can mark "not placed". Run place()
  // before serving the book: a position still at -1 would be reported as 4294967295.
  int64_t position = -1;  // -1: right after the fragment before
};

// Declared ahead because FakeFragment keeps a pointer to the book, while the bodies that read the
// book's fragments have to follow its full definition.
class FakeBook;

// A handle of book pointer and index that copies nothing: each call reads the book as it is then,
// so inserting or removing entries can make an existing handle show another fragment. The index is
// not checked again after fragment() has made the handle.
class FakeFragment : public Tavo8SDK::IFragment {
 public:
  FakeFragment(FakeBook* book, size_t index) : book_(book), index_(index) {}
  // The index in book order, not the position: a second fragment placed at 100 has id 1.
  uint32_t id() const override { return static_cast<uint32_t>(index_); }
  uint32_t getPosition() const override;
  uint32_t getOffset() const override { return 0; }
  uint32_t getSkeletonId() const override;
  ManagedPtr<Tavo8SDK::ISkeletonLink> getSkeletonLink() override;
  const char* getContent() const override;
  uint32_t getContentLength() const override;
  bool hasPreviousFragment() override { return index_ > 0; }
  bool hasNextFragment() override;
  int getPreviousFragment(ManagedPtr<Tavo8SDK::IFragment>& out) override;
  int getNextFragment(ManagedPtr<Tavo8SDK::IFragment>& out) override;

 private:
  FakeBook* book_;
  size_t index_;
};

class FakeBook : public Tavo8SDK::IContentProvider {
 public:
  std::map<uint32_t, std::string> skeletons;
  std::vector<FragmentData> fragments;
  std::map<std::string, std::string> resources;

  // Fills the positions left at -1: each fragment starts where the one
  // before ends.
  void place() {
    int64_t next = 0;
    for (FragmentData& f : fragments) {
      // Given positions are kept and the count goes on from them. Contents of 10, 5 and 4 bytes
      // with only the third set, to 100, land at 0, 10 and 100, and a fourth would start at 104. A
      // second call moves nothing, as no position is negative any more.
      if (f.position < 0) f.position = next;
      next = f.position + static_cast<int64_t>(f.content.size());
    }
  }
  ManagedPtr<Tavo8SDK::IFragment> fragment(size_t index) {
    if (index >= fragments.size()) return {};
    return ManagedPtr<Tavo8SDK::IFragment>(new FakeFragment(this, index));
  }

  int getFragment(ManagedPtr<Tavo8SDK::IFragment>& out, uint32_t position) override {
    for (size_t i = 0; i < fragments.size(); ++i) {
      const FragmentData& f = fragments[i];
      // The range is half open and computed in 64 bits, so the end cannot wrap. With 10 bytes at
      // 0, position 9 matches and 10 belongs to the next fragment. Empty fragments never match, a
      // gap ends in 32, and where ranges overlap the earlier entry wins.
      if (position >= f.position &&
          position < f.position + static_cast<int64_t>(f.content.size())) {
        out = fragment(i);
        return 0;
      }
    }
    return 32;
  }
  int getSkeleton(ManagedPtr<Tavo8SDK::ISkeleton>& out, uint32_t id) override {
    auto found = skeletons.find(id);
    if (found == skeletons.end()) return 25;
    // The skeleton gets its own copy of the text, so later changes to the map do not reach it.
    out = new FakeSkeleton(id, found->second);
    return 0;
  }
  int getResource(ManagedPtr<Tavo8SDK::IResource>&, const char* id) override {
    // Every lookup fails, with separate codes for an id that is not found and for a null one.
    return id ? 27 : 28;
  }
  LinkType getLinkType(const char*) override { return LINK_TYPE_UNKNOWN; }
  int getPositionForLink(uint32_t&, const char*) override { return 18; }
  int getFragmentForLink(ManagedPtr<Tavo8SDK::IFragment>&, const char*) override { return 18; }
  int getWordIterator(ManagedPtr<Tavo8SDK::IWordIterator>&, uint32_t, bool) override { return 18; }
  bool isTableOfContentsAvailable() override { return false; }
  int getTableOfContents(ManagedPtr<Tavo8SDK::ITableOfContents>&) override { return 34; }
  bool isSecondaryTableOfContentsAvailable() override { return false; }
  int getSecondaryTOCProvider(ManagedPtr<Tavo8SDK::ISecondaryTOCProvider>&) override { return 68; }
  int extractContent(ManagedPtr<Tavo8SDK::IParsedContent>&, uint32_t, uint32_t) override {
    return 18;
  }
  int extractWords(ManagedPtr<Tavo8SDK::IParsedContent>&, uint32_t, uint32_t) override {
    return 18;
  }
  int extractExactContent(ManagedPtr<Tavo8SDK::IParsedContent>&, uint32_t, uint32_t) override {
    return 18;
  }
  int getContainerResourceList(uint32_t, std::vector<std::string>&) override { return 18; }
  int getResourceFromContainer(ManagedPtr<Tavo8SDK::IResource>&, const char*, uint32_t) override {
    return 27;
  }
};

inline uint32_t FakeFragment::getPosition() const {
  return static_cast<uint32_t>(book_->fragments[index_].position);
}
inline uint32_t FakeFragment::getSkeletonId() const {
  return book_->fragments[index_].skeleton;
}
inline ManagedPtr<Tavo8SDK::ISkeletonLink> FakeFragment::getSkeletonLink() {
  const FragmentData& f = book_->fragments[index_];
  // A link object is made even when the xpath is empty; the absence shows only in its getXPath().
  return ManagedPtr<Tavo8SDK::ISkeletonLink>(new FakeLink(f.xpath, f.type));
}
inline const char* FakeFragment::getContent() const {
  return book_->fragments[index_].content.c_str();
}
inline uint32_t FakeFragment::getContentLength() const {
  return static_cast<uint32_t>(book_->fragments[index_].content.size());
}
inline bool FakeFragment::hasNextFragment() {
  // Adding to the index instead of subtracting from the size avoids unsigned wraparound when the
  // list is empty.
  return index_ + 1 < book_->fragments.size();
}
inline int FakeFragment::getPreviousFragment(ManagedPtr<Tavo8SDK::IFragment>& out) {
  // At either end of the book the neighbour calls return 4 and leave out as it was.
  if (index_ == 0) return 4;
  out = book_->fragment(index_ - 1);
  return 0;
}
inline int FakeFragment::getNextFragment(ManagedPtr<Tavo8SDK::IFragment>& out) {
  if (!hasNextFragment()) return 4;
  out = book_->fragment(index_ + 1);
  return 0;
}

}  // namespace fragfakes
