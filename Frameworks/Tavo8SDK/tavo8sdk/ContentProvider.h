// ContentProvider: the reading side of an open book. It hands out
// fragments, skeletons and resources, classifies and resolves internal
// links, creates word iterators, gives the two tables of contents and
// extracts plain text between positions. Each operation checks its
// arguments, logs a trace and delegates to the book's storage or to the
// factory of the object it returns.
//
// Extracted text joins consecutive words: a word that starts right after
// the previous one's last position is appended directly, any other after
// one space (Tavo8WordIterator::WORD_SEPERATOR).
//
// Ownership: made by IBookManager::getContentProvider; holds the storage,
// and every object it hands out holds the storage too, so each may outlive
// the provider. Out-pointers are filled only on success (except the two
// table-of-contents getters, which empty theirs when the object cannot be
// made).
//
// Thread safety: none; one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tavo8sdk/Fragment.h"
#include "tavo8sdk/IBookStorage.h"
#include "tavo8sdk/Logging.h"
#include "tavo8sdk/Resource.h"
#include "tavo8sdk/Skeleton.h"
#include "tavo8sdk/TableOfContents.h"
#include "tavo8sdk/Tavo8WordIterator.h"

namespace Tavo8SDK {

class IContentProvider : public ManagedObject {
 public:
  // What a link names, as the storage classifies it.
  enum LinkType : int32_t {
    LINK_TYPE_RESOURCE = 0,
    LINK_TYPE_POSITION = 1,
    LINK_TYPE_UNKNOWN = 2,
  };
  ~IContentProvider() override;
  virtual int getFragment(ManagedPtr<IFragment>& out, uint32_t position) = 0;
  virtual int getSkeleton(ManagedPtr<ISkeleton>& out, uint32_t skeletonId) = 0;
  virtual int getResource(ManagedPtr<IResource>& out, const char* resourceId) = 0;
  virtual LinkType getLinkType(const char* link) = 0;
  virtual int getPositionForLink(uint32_t& position, const char* link) = 0;
  virtual int getFragmentForLink(ManagedPtr<IFragment>& out, const char* link) = 0;
  virtual int getWordIterator(ManagedPtr<IWordIterator>& out, uint32_t position,
                              bool noBlockCache) = 0;
  virtual bool isTableOfContentsAvailable() = 0;
  virtual int getTableOfContents(ManagedPtr<ITableOfContents>& out) = 0;
  virtual bool isSecondaryTableOfContentsAvailable() = 0;
  virtual int getSecondaryTOCProvider(ManagedPtr<ISecondaryTOCProvider>& out) = 0;
  virtual int extractContent(ManagedPtr<IParsedContent>& out, uint32_t start, uint32_t end) = 0;
  virtual int extractWords(ManagedPtr<IParsedContent>& out, uint32_t start, uint32_t count) = 0;
  virtual int extractExactContent(ManagedPtr<IParsedContent>& out, uint32_t start,
                                  uint32_t end) = 0;
  virtual int getContainerResourceList(uint32_t containerId, std::vector<std::string>& uris) = 0;
  virtual int getResourceFromContainer(ManagedPtr<IResource>& out, const char* resourceId,
                                       uint32_t containerId) = 0;
};

class ContentProvider : public IContentProvider {
 public:
  static const char* const loggerName;
  static ILogger* logger;

  // Makes the provider and initialises the storage's content lookup: 0, 2
  // when it cannot be made, or the lookup's code.
  static int getInstance(ManagedPtr<ContentProvider>& out, ManagedPtr<IBookStorage> storage);

  int getFragment(ManagedPtr<IFragment>& out, uint32_t position) override;
  int getSkeleton(ManagedPtr<ISkeleton>& out, uint32_t skeletonId) override;
  // 28 for a null id.
  int getResource(ManagedPtr<IResource>& out, const char* resourceId) override;
  // LINK_TYPE_UNKNOWN for a null link and for every failure.
  LinkType getLinkType(const char* link) override;
  // The fragment's position plus the link's offset in it; 28 for null.
  int getPositionForLink(uint32_t& position, const char* link) override;
  int getFragmentForLink(ManagedPtr<IFragment>& out, const char* link) override;
  int getWordIterator(ManagedPtr<IWordIterator>& out, uint32_t position,
                      bool noBlockCache) override;
  bool isTableOfContentsAvailable() override;
  // 34 without a table of contents.
  int getTableOfContents(ManagedPtr<ITableOfContents>& out) override;
  bool isSecondaryTableOfContentsAvailable() override;
  // 68 without secondary tables.
  int getSecondaryTOCProvider(ManagedPtr<ISecondaryTOCProvider>& out) override;
  // The words from start that end at or before end; 66 when end < start.
  int extractContent(ManagedPtr<IParsedContent>& out, uint32_t start, uint32_t end) override;
  // count words from start by the lexing iterator.
  int extractWords(ManagedPtr<IParsedContent>& out, uint32_t start, uint32_t count) override;
  // The text of [start, end] cut inside words.
  int extractExactContent(ManagedPtr<IParsedContent>& out, uint32_t start, uint32_t end) override;
  // Empties the list, then the storage fills it.
  int getContainerResourceList(uint32_t containerId, std::vector<std::string>& uris) override;
  int getResourceFromContainer(ManagedPtr<IResource>& out, const char* resourceId,
                               uint32_t containerId) override;

 private:
  ContentProvider();
  ManagedPtr<IBookStorage> storage_;
};

}  // namespace Tavo8SDK
