// Paginates a whole book once for given settings and records where every
// page begins: at once, with progress told to an optional listener, or
// progressively, one bounded step per update until the index is complete.
// Indexes returned are owned by the caller; the indexer remembers (without
// owning) the last progressive index it made and accepts updates only for
// that one.
#pragma once

#include "VLX/Reader/IDocumentIndex.h"
#include "VLX/Reader/IRenderingSettings.h"
#include "VLX/Reader/Position.h"

namespace VLX {
namespace Reader {

class IIndexerEvent {
 public:
  virtual ~IIndexerEvent() = default;
  virtual int getType() const = 0;
};

// How far indexing has come (its meaning per indexer), the book's maximum
// position and the page starts recorded so far.
class IndexerProgressEvent : public IIndexerEvent {
 public:
  static constexpr int kType = 0;
  int getType() const override { return kType; }

  Position position;
  Position maxPosition;
  int pageCount = 0;
};

// The application's listener; the system implements none.
class IDocumentIndexerListener {
 public:
  virtual ~IDocumentIndexerListener() = default;
  virtual void onIndexerEvent(const IIndexerEvent& event) const = 0;
};

class IDocumentIndexer {
 public:
  virtual ~IDocumentIndexer() = default;
  // A new complete index, or null when the book cannot be paginated.
  virtual IDocumentIndex* createIndex(const IRenderingSettings& settings,
                                      const IDocumentIndexerListener* listener) = 0;
  // A new empty index to extend with updateProgressiveIndex; null on
  // failure. Discards the state of an earlier progressive indexing.
  virtual IDocumentIndex* createProgressiveIndex(const IRenderingSettings& settings) = 0;
  // Extends the index by one step. False for an index that is not the
  // current progressive one; true for a complete one.
  virtual bool updateProgressiveIndex(IDocumentIndex& index) = 0;
};

}  // namespace Reader
}  // namespace VLX
