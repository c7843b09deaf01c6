// The owning array: a vector of pointers to heap objects of type T.
//
// Growing (setCount) adds fresh default-constructed objects, shrinking
// deletes the cut ones, and the destructor deletes every object. Items keep
// their address while the array lives and its count does not shrink below
// them. getItem refuses an index at or beyond the count with
// std::out_of_range, the one exception the framework throws; callers keep
// indexes below getCount().
#pragma once

#include <stdexcept>
#include <vector>

#include "ZTM/Foundation/IArray.h"

namespace ZTM {
namespace Foundation {

template <typename T>
class VectorArray : public virtual IAlterableArray<T> {
 public:
  VectorArray() = default;
  VectorArray(const VectorArray&) = delete;
  VectorArray& operator=(const VectorArray&) = delete;
  ~VectorArray() override { empty(); }

  unsigned long getCount() const override { return static_cast<unsigned long>(items_.size()); }
  const T& getItem(unsigned long index) const override { return *items_.at(index); }
  T& getItem(unsigned long index) override { return *items_.at(index); }

  void setCount(unsigned long count) override {
    const size_t old = items_.size();
    for (size_t i = count; i < old; ++i) delete items_[i];
    items_.resize(count, nullptr);
    for (size_t i = old; i < count; ++i) items_[i] = new T();
  }

  // Deletes every object; the count becomes 0.
  void empty() {
    for (T* item : items_) delete item;
    items_.clear();
  }

 private:
  std::vector<T*> items_;
};

}  // namespace Foundation
}  // namespace ZTM
