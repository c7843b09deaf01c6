// The tree iterator over a version-8 table of contents.
//
// Invariants: entry is never empty; currentIndex < siblingsCount. The SDK
// links an entry to its previous and next neighbours only under the same
// parent, so stepping through them walks one family of siblings.
#include <new>
#include <vector>

#include "VLX/ReaderInternal/NavigationControlTavo8.h"
#include "VLX/ReaderInternal/PositionData.h"

namespace VLX {
namespace ReaderInternal {

using Tavo8SDK::ISecondaryTableOfContents;
using Tavo8SDK::ITableOfContents;
using Tavo8SDK::ITableOfContentsEntry;
using Tavo8SDK::ManagedPtr;
using Entry = ManagedPtr<ITableOfContentsEntry>;

// The factories all end here. Refusing an empty entry keeps the constructor, which uses the entry
// at once, from dereferencing null; a failed allocation also gives null.
NCXIteratorTavo8* NCXIteratorTavo8::make(Entry first, bool singleRoot) {
  if (first == nullptr) return nullptr;
  return new (std::nothrow) NCXIteratorTavo8(first, singleRoot);
}

NCXIteratorTavo8* NCXIteratorTavo8::create(ManagedPtr<ITableOfContents> table) {
  Entry first;
  if (table == nullptr || table->getEntryForFirstSection(first) != 0) return nullptr;
  return make(first, false);
}

NCXIteratorTavo8* NCXIteratorTavo8::create(ManagedPtr<ITableOfContents> table,
                                           const Reader::Position& position) {
  const long long id = position.getData().getInt64();
  // The range is checked before the cast to 32 bits. Without it, position 4294967296 would wrap
  // and be looked up as position 0.
  if (table == nullptr || id < 0 || id >= 0xFFFFFFFFll) return nullptr;
  Entry found;
  if (table->getEntryFromPosition(found, static_cast<uint32_t>(id)) != 0) return nullptr;
  return make(found, false);
}

NCXIteratorTavo8* NCXIteratorTavo8::create(ManagedPtr<ISecondaryTableOfContents> secondary) {
  Entry first;
  Entry root;
  // The order of these tests matters: first is checked for null before its parent is asked for. A
  // parent that comes back empty is turned into null by make.
  if (secondary == nullptr || secondary->getFirstEntry(first) != 0 || first == nullptr ||
      first->getParent(root) != 0)
    return nullptr;
  return make(root, true);
}

NCXIteratorTavo8::NCXIteratorTavo8(Entry start, bool single) : entry(start), singleRoot(single) {
  computeIndexAndSiblings();
}

// Finds the index by stepping back to the first sibling, and the count from the parent's children
// or, without a parent, by stepping forward. For the third of five siblings, two steps back give
// index 2.
void NCXIteratorTavo8::computeIndexAndSiblings() {
  const uint32_t level = entry->getLevel();
  currentIndex = 0;
  // The root of a secondary table counts as alone, whatever neighbours the SDK links to it. Its
  // descendants have other levels and are counted in the usual way.
  if (singleRoot && level == 0) {
    siblingsCount = 1;
    return;
  }
  Entry hand = entry;
  while (hand->getLevel() == level) {
    Entry previous;
    if (hand->getPreviousEntry(previous) != 0 || previous == nullptr) break;
    hand = previous;
    ++currentIndex;
  }
  Entry parent;
  if (entry->getParent(parent) == 0 && parent != nullptr) {
    std::vector<Entry> children;
    if (parent->getChildren(children) == 0) siblingsCount = static_cast<unsigned>(children.size());
    return;
  }
  // Without a parent, the count starts with the entries up to and including this one. In the
  // example above that is 3, and two steps forward make it 5.
  siblingsCount = currentIndex + 1;
  hand = entry;
  while (hand->getLevel() == level) {
    Entry next;
    if (hand->getNextEntry(next) != 0 || next == nullptr) break;
    hand = next;
    ++siblingsCount;
  }
}

bool NCXIteratorTavo8::hasParent() const {
  Entry parent;
  // A successful status with an empty entry still means that there is no parent, so both are
  // tested.
  return entry->getParent(parent) == 0 && parent != nullptr;
}

bool NCXIteratorTavo8::hasChild() const {
  Entry child;
  return entry->getFirstChild(child) == 0 && child != nullptr;
}

bool NCXIteratorTavo8::moveToNextSibling() {
  // The count bounds the walk before the SDK is asked, which also holds a secondary root in place.
  // Entry and index change together, after the step has succeeded.
  if (currentIndex + 1 >= siblingsCount) return false;
  Entry next;
  if (entry->getNextEntry(next) != 0 || next == nullptr) return false;
  entry = next;
  ++currentIndex;
  return true;
}

bool NCXIteratorTavo8::moveToPreviousSibling() {
  // Also keeps the unsigned index from wrapping below 0.
  if (currentIndex == 0) return false;
  Entry previous;
  if (entry->getPreviousEntry(previous) != 0 || previous == nullptr) return false;
  entry = previous;
  --currentIndex;
  return true;
}

void NCXIteratorTavo8::moveToFirstSibling() {
  if (currentIndex == 0) return;
  Entry parent;
  // With a parent, one call replaces the walk. If that call fails, the iterator stays put and does
  // not try stepping.
  if (entry->getParent(parent) == 0 && parent != nullptr) {
    Entry first;
    if (parent->getFirstChild(first) == 0 && first != nullptr) {
      entry = first;
      currentIndex = 0;
    }
    return;
  }
  // Top-level entries have no parent to ask, so they are walked one by one until index 0 or a step
  // that fails.
  while (currentIndex > 0 && moveToPreviousSibling()) {
  }
}

void NCXIteratorTavo8::moveToLastSibling() {
  if (currentIndex + 1 >= siblingsCount) return;
  Entry parent;
  if (entry->getParent(parent) == 0 && parent != nullptr) {
    Entry last;
    if (parent->getLastChild(last) == 0 && last != nullptr) {
      entry = last;
      // The index comes from the stored count, so it needs no new walk.
      currentIndex = siblingsCount - 1;
    }
    return;
  }
  while (currentIndex + 1 < siblingsCount && moveToNextSibling()) {
  }
}

bool NCXIteratorTavo8::moveToSibling(unsigned int index) {
  if (index >= siblingsCount) return false;
  // The ends are tried as direct jumps, and the loop covers what remains. With five siblings,
  // going from 1 to 4 is one jump when there is a parent, while going from 0 to 3 takes three
  // steps.
  if (index == 0)
    moveToFirstSibling();
  else if (index == siblingsCount - 1)
    moveToLastSibling();
  while (currentIndex != index) {
    const bool stepped = currentIndex > index ? moveToPreviousSibling() : moveToNextSibling();
    if (!stepped) break;
  }
  // A step that failed short of the index leaves the iterator elsewhere.
  return currentIndex == index;
}

bool NCXIteratorTavo8::moveToParent() {
  Entry parent;
  if (entry->getParent(parent) != 0 || parent == nullptr) return false;
  entry = parent;
  // The stored index and count belong to the level just left, so they must be worked out again for
  // the parent's level.
  computeIndexAndSiblings();
  return true;
}

bool NCXIteratorTavo8::moveToFirstChild() {
  std::vector<Entry> children;
  Entry first;
  // Both calls must succeed before a field changes. The children are fetched for their number,
  // which becomes the new sibling count.
  if (entry->getChildren(children) != 0 || entry->getFirstChild(first) != 0 || first == nullptr)
    return false;
  entry = first;
  currentIndex = 0;
  siblingsCount = static_cast<unsigned>(children.size());
  return true;
}

Reader::INavigationControlNode& NCXIteratorTavo8::getItem() {
  // The node is refreshed here, not by the moves. A reference obtained earlier names the same node
  // and shows the new entry after the next getItem.
  node.setEntry(entry);
  return node;
}

}  // namespace ReaderInternal
}  // namespace VLX
