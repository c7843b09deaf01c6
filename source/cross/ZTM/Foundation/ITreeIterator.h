// Walks a tree one node at a time: among the siblings of the current node
// (by index from 0), up to its parent and down to its first child. Moves
// answer whether they moved; a failed move leaves the iterator where it
// was. getItem's item belongs to the iterator and changes with it.
#pragma once

namespace ZTM {
namespace Foundation {

template <typename T>
class ITreeIterator {
 public:
  virtual bool hasParent() const = 0;
  virtual bool hasChild() const = 0;
  virtual void moveToFirstSibling() = 0;
  virtual void moveToLastSibling() = 0;
  virtual bool moveToNextSibling() = 0;
  virtual bool moveToPreviousSibling() = 0;
  virtual bool moveToSibling(unsigned int index) = 0;
  virtual bool moveToParent() = 0;
  virtual bool moveToFirstChild() = 0;
  virtual T getItem() = 0;
  virtual unsigned int getSiblingsCount() const = 0;
  virtual unsigned int getCurrentIndex() const = 0;
  virtual ~ITreeIterator() = default;
};

}  // namespace Foundation
}  // namespace ZTM
