// An iterator over an IArray that it borrows (the array must outlive it).
// A fresh iterator stands before the first item and is null; next() moves
// only while the iterator is on an item.
#pragma once

#include "ZTM/Foundation/IArray.h"
#include "ZTM/Foundation/IIterator.h"

namespace ZTM {
namespace Foundation {

template <typename T>
class ArrayIterator : public virtual IIterator<T> {
 public:
  explicit ArrayIterator(const IArray<T>* array) : array_(array), position_(-1) {}

  void first() override { position_ = 0; }
  bool isNull() const override {
    return position_ == -1 || static_cast<unsigned long>(position_) >= array_->getCount();
  }
  void next() override {
    if (position_ >= 0 && static_cast<unsigned long>(position_) < array_->getCount()) ++position_;
  }
  const T& getItem() const override {
    return array_->getItem(static_cast<unsigned long>(position_));
  }

 private:
  const IArray<T>* array_;
  int position_;
};

}  // namespace Foundation
}  // namespace ZTM
