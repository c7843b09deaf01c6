// The tables of contents of a version-8 book as the framework walks them:
// NavigationControlTavo8 over the content SDK's main and secondary tables,
// NavigationControlNodeTavo8 for one entry, and NCXIteratorTavo8, the tree
// iterator that stands on one entry among its siblings.
//
// Ownership: each holds its SDK objects through counted references; the
// iterators are new and the caller's, and the node an iterator hands out
// stays the iterator's. Failure: SDK failures give null, 0 or false, and
// a failed move leaves the iterator where it was; nothing is logged.
// Thread safety: none.
#pragma once

#include "Foundation/Memory.h"
#include "VLX/Reader/INavigationControl.h"
#include "ZTM/Foundation/UString.h"
#include "tavo8sdk/BookManager.h"

namespace VLX {
namespace ReaderInternal {

class NavigationControlNodeTavo8 : public virtual Reader::INavigationControlNode {
 public:
  NavigationControlNodeTavo8() = default;
  // Points the node at the entry and refreshes its title and class.
  void setEntry(const Tavo8SDK::ManagedPtr<Tavo8SDK::ITableOfContentsEntry>& entry);

  const char* getTitle() const override { return title.getData(); }
  Reader::Position getPositionId() const override;
  int getDepthLevel() const override;
  const char* getClass() const override { return nodeClass.getData(); }
  char* createStringFromTag(const char* tag) const override;
  int getIntFromTag(const char*) const override { return -1; }

 private:
  Tavo8SDK::ManagedPtr<Tavo8SDK::ITableOfContentsEntry> entry;
  ZTM::Foundation::UString title;
  ZTM::Foundation::UString nodeClass;
};

class NCXIteratorTavo8 : public virtual Reader::INavigationIterator, public FAllocated {
 public:
  // From the main table's first entry.
  static NCXIteratorTavo8* create(Tavo8SDK::ManagedPtr<Tavo8SDK::ITableOfContents> table);
  // From the main table's entry of the position; null for a position below
  // 0 or at or above 0xFFFFFFFF.
  static NCXIteratorTavo8* create(Tavo8SDK::ManagedPtr<Tavo8SDK::ITableOfContents> table,
                                  const Reader::Position& position);
  // On the secondary table's root (the parent of its first entry), as the
  // only entry of its level.
  static NCXIteratorTavo8* create(
      Tavo8SDK::ManagedPtr<Tavo8SDK::ISecondaryTableOfContents> secondary);

  bool hasParent() const override;
  bool hasChild() const override;
  void moveToFirstSibling() override;
  void moveToLastSibling() override;
  bool moveToNextSibling() override;
  bool moveToPreviousSibling() override;
  // True when the sibling of that index was reached; false for an index
  // not below the sibling count or when a step fails short of it.
  bool moveToSibling(unsigned int index) override;
  bool moveToParent() override;
  bool moveToFirstChild() override;
  Reader::INavigationControlNode& getItem() override;
  unsigned int getSiblingsCount() const override { return siblingsCount; }
  unsigned int getCurrentIndex() const override { return currentIndex; }

 private:
  NCXIteratorTavo8(Tavo8SDK::ManagedPtr<Tavo8SDK::ITableOfContentsEntry> entry, bool singleRoot);
  static NCXIteratorTavo8* make(Tavo8SDK::ManagedPtr<Tavo8SDK::ITableOfContentsEntry> entry,
                                bool singleRoot);
  void computeIndexAndSiblings();

  Tavo8SDK::ManagedPtr<Tavo8SDK::ITableOfContentsEntry> entry;
  unsigned int currentIndex = 0;
  unsigned int siblingsCount = 1;
  bool singleRoot;
  NavigationControlNodeTavo8 node;
};

class NavigationControlTavo8 : public virtual Reader::INavigationControl, public FAllocated {
 public:
  // Null when the book has no table of contents or the SDK cannot give it
  // (or, when the book has secondary tables, their provider).
  static NavigationControlTavo8* create(Tavo8SDK::ManagedPtr<Tavo8SDK::IBookManager> manager);

  Reader::INavigationIterator* createTocIterator() const override;
  Reader::INavigationIterator* createTocIteratorFromPositionId(
      const Reader::Position& position) const override;
  unsigned int getSecondaryTableCount() const override;
  Reader::INavigationIterator* createSecondaryTableIterator(unsigned int index) const override;

 private:
  NavigationControlTavo8() = default;

  Tavo8SDK::ManagedPtr<Tavo8SDK::ITableOfContents> tableOfContents;
  Tavo8SDK::ManagedPtr<Tavo8SDK::ISecondaryTOCProvider> secondaryTocProvider;
};

}  // namespace ReaderInternal
}  // namespace VLX
