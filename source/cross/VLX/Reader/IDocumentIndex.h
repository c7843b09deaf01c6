// Where every page of a book begins for one set of layout settings: the
// page starts in page order, the last position covered and whether the
// index covers the whole book. Pages are numbered from 1.
#pragma once

#include "VLX/Reader/IRenderingSettings.h"
#include "VLX/Reader/Position.h"

namespace VLX {
namespace Reader {

class IDocumentIndex {
 public:
  virtual ~IDocumentIndex() = default;
  virtual int getPageCount() const = 0;
  // The 1-based page holding the position; 0 when it is not in range.
  virtual int getPageFromPosition(const Position& position) const = 0;
  // False for a page outside 1 to getPageCount(); else its start.
  virtual bool getPositionFromPage(int page, Position& position) const = 0;
  virtual const IRenderingSettings& getSettings() const = 0;
  // Adopts the settings when they do not change the layout; false (and
  // nothing changed) when they do.
  virtual bool mergeSettings(const IRenderingSettings& settings) = 0;
  virtual bool isCompleteIndex() const = 0;
  virtual const Position& getLastLoadedPosition() const = 0;
  // Writes the page-index file at the path, replacing any file there.
  virtual bool serialize(const char* path) const = 0;
  // A new copy, owned by the caller.
  virtual IDocumentIndex* copy() const = 0;
  virtual IDocumentIndex& operator=(const IDocumentIndex& other) = 0;
  virtual bool operator==(const IDocumentIndex& other) const = 0;
  virtual bool operator!=(const IDocumentIndex& other) const = 0;
  // The index has pages, and the position lies between the first page
  // start and the last loaded position, both included.
  virtual bool isPositionInRange(const Position& position) const = 0;
  // The first page starts at the beginning of the book, so page numbers
  // count from there.
  virtual bool isIndexedFromBeginning() const = 0;
};

}  // namespace Reader
}  // namespace VLX
