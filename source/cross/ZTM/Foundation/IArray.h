// Read-only and alterable views of a collection, the way the framework
// hands collections out. Items are returned by reference and stay owned by
// the array. An index at or beyond getCount() is outside the contract
// (VectorArray throws std::out_of_range for it).
#pragma once

namespace ZTM {
namespace Foundation {

template <typename T>
class IArray {
 public:
  virtual unsigned long getCount() const = 0;
  virtual const T& getItem(unsigned long index) const = 0;
  virtual ~IArray() = default;
};

template <typename T>
class IAlterableArray : public virtual IArray<T> {
 public:
  using IArray<T>::getItem;
  virtual T& getItem(unsigned long index) = 0;
  // Grows with default-constructed items or shrinks, destroying the cut ones.
  virtual void setCount(unsigned long count) = 0;
};

}  // namespace Foundation
}  // namespace ZTM
