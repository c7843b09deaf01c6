/*
 * Connects the framework's navigation interfaces to the SDK's tables of contents. The control
 * obtains the main table and any secondary provider once, at creation, and then makes iterators
 * from them on request. An iterator fills its node through setEntry, and the node answers from
 * that entry. SDK calls return 0 for success, and the results are also tested for null before use.
 */
#include "VLX/ReaderInternal/NavigationControlTavo8.h"

#include <new>
#include <vector>

#include "VLX/ReaderInternal/FrameworkStrings.h"
#include "VLX/ReaderInternal/PositionUtils.h"

namespace VLX {
namespace ReaderInternal {

using Tavo8SDK::IContentProvider;
using Tavo8SDK::ISecondaryTableOfContents;
using Tavo8SDK::ITableOfContents;
using Tavo8SDK::ManagedPtr;

// ---- Node ---------------------------------------------------------------------

void NavigationControlNodeTavo8::setEntry(
    const ManagedPtr<Tavo8SDK::ITableOfContentsEntry>& newEntry) {
  entry = newEntry;
  // Title and class are refreshed along with the entry because their getters read the stored texts
  // and never ask the entry.
  const char* label = entry != nullptr ? entry->getLabel() : nullptr;
  const char* kind = entry != nullptr ? entry->getNodeClass() : nullptr;
  title.copyFrom(label);
  nodeClass.copyFrom(kind);
}

Reader::Position NavigationControlNodeTavo8::getPositionId() const {
  if (entry == nullptr) return Reader::kInvalidPositionId;
  return PositionUtils::createPosition(entry->getPosition());
}

int NavigationControlNodeTavo8::getDepthLevel() const {
  // A node without an entry answers 0, the same value as an entry at level 0.
  return entry != nullptr ? static_cast<int>(entry->getLevel()) : 0;
}

char* NavigationControlNodeTavo8::createStringFromTag(const char* tag) const {
  if (entry == nullptr || !tag) return nullptr;
  std::vector<std::string> strings;
  if (entry->getStringsByTagName(strings, tag) != 0 || strings.empty()) return nullptr;
  // Only the first string for the tag is returned. detach gives its text up to the caller, since
  // the temporary that holds it ends with this statement.
  return toUString(toStrDescriptor(strings.front().c_str())).detach();
}

// ---- Navigation control -------------------------------------------------------

NavigationControlTavo8* NavigationControlTavo8::create(ManagedPtr<Tavo8SDK::IBookManager> manager) {
  if (manager == nullptr) return nullptr;
  ManagedPtr<IContentProvider> content;
  if (manager->getContentProvider(content) != 0 || content == nullptr) return nullptr;
  ManagedPtr<ITableOfContents> table;
  // Availability is asked before the table is fetched, and a book without a main table gets no
  // control even if it has secondary ones.
  if (!content->isTableOfContentsAvailable() || content->getTableOfContents(table) != 0 ||
      table == nullptr)
    return nullptr;
  ManagedPtr<Tavo8SDK::ISecondaryTOCProvider> secondary;
  // A book without secondary tables passes with an empty provider, which later reads as a count of
  // 0. A book that reports them but yields no provider gets no control at all.
  if (content->isSecondaryTableOfContentsAvailable() &&
      (content->getSecondaryTOCProvider(secondary) != 0 || secondary == nullptr))
    return nullptr;
  auto* control = new (std::nothrow) NavigationControlTavo8();
  if (!control) return nullptr;
  control->tableOfContents = table;
  control->secondaryTocProvider = secondary;
  return control;
}

Reader::INavigationIterator* NavigationControlTavo8::createTocIterator() const {
  // The table's type selects the overload: this one starts at the entry of the first section.
  return NCXIteratorTavo8::create(tableOfContents);
}

Reader::INavigationIterator* NavigationControlTavo8::createTocIteratorFromPositionId(
    const Reader::Position& position) const {
  return NCXIteratorTavo8::create(tableOfContents, position);
}

unsigned int NavigationControlTavo8::getSecondaryTableCount() const {
  uint32_t count = 0;
  // The provider is tested first, as it may be empty. A failed call gives 0 and not whatever count
  // may hold.
  if (secondaryTocProvider == nullptr || secondaryTocProvider->getSecondaryTOCCount(count) != 0)
    return 0;
  return count;
}

Reader::INavigationIterator* NavigationControlTavo8::createSecondaryTableIterator(
    unsigned int index) const {
  ManagedPtr<ISecondaryTableOfContents> table;
  // The index is not compared with the count here; an index the SDK refuses gives null through its
  // status.
  if (secondaryTocProvider == nullptr ||
      secondaryTocProvider->getSecondaryTOCByIndex(table, index) != 0 || table == nullptr)
    return nullptr;
  // Chosen by the secondary table's type, this overload starts on the root, so a caller reaches
  // the entries through moveToFirstChild.
  return NCXIteratorTavo8::create(table);
}

}  // namespace ReaderInternal
}  // namespace VLX
