// Forward and bidirectional iteration over items owned by the iterated
// collection.
#pragma once

namespace ZTM {
namespace Foundation {

template <typename T>
class IIterator {
 public:
  // Moves to the first item.
  virtual void first() = 0;
  // True when the iterator is not on an item.
  virtual bool isNull() const = 0;
  // Moves to the following item.
  virtual void next() = 0;
  // The current item; only while isNull() is false.
  virtual const T& getItem() const = 0;
  virtual ~IIterator() = default;
};

template <typename T>
class IBiDirectionalIterator : public virtual IIterator<T> {
 public:
  // Moves to the preceding item.
  virtual void previous() = 0;
  // Moves to the last item.
  virtual void last() = 0;
};

}  // namespace Foundation
}  // namespace ZTM
