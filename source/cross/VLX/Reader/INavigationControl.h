// A book's tables of contents: the main one, walked from its first entry
// or from the entry of a position, and the secondary ones by index.
// Iterators are new and owned by the caller; null when the book cannot
// give one.
#pragma once

#include "VLX/Reader/Position.h"
#include "ZTM/Foundation/ITreeIterator.h"

namespace VLX {
namespace Reader {

// One entry of a table of contents. Texts are UTF-8 and owned by the node
// (valid until the iterator that handed it out moves); never null.
class INavigationControlNode {
 public:
  virtual const char* getTitle() const = 0;
  virtual Position getPositionId() const = 0;
  virtual int getDepthLevel() const = 0;
  virtual const char* getClass() const = 0;
  // The first text tagged `tag` as a new text the caller frees with
  // delete[]; null when there is none.
  virtual char* createStringFromTag(const char* tag) const = 0;
  // The number tagged `tag`; -1 when there is none.
  virtual int getIntFromTag(const char* tag) const = 0;
  virtual ~INavigationControlNode() = default;
};

using INavigationIterator = ZTM::Foundation::ITreeIterator<INavigationControlNode&>;

class INavigationControl {
 public:
  virtual INavigationIterator* createTocIterator() const = 0;
  virtual INavigationIterator* createTocIteratorFromPositionId(const Position& position) const = 0;
  virtual unsigned int getSecondaryTableCount() const = 0;
  virtual INavigationIterator* createSecondaryTableIterator(unsigned int index) const = 0;
  virtual ~INavigationControl() = default;
};

}  // namespace Reader
}  // namespace VLX
