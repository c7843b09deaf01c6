// Adaptors that present an array of T as an array of I.
//
// A converter is a type with two static functions,
//   static const I& convert(const T&);  static I& convert(T&);
// IdentityTypeConverter turns a T into the I it derives from. ArrayAdaptor
// and AlterableArrayAdaptor borrow their source, which must outlive them;
// ArrayWithAdaptor owns an embedded VectorArray<T> and presents it, so that
// a caller can fill an array of T and pass it on as an IAlterableArray<I>.
#pragma once

#include "ZTM/Foundation/VectorArray.h"

namespace ZTM {
namespace Foundation {

template <typename I, typename T>
struct IdentityTypeConverter {
  static const I& convert(const T& item) { return item; }
  static I& convert(T& item) { return item; }
};

template <typename I, typename T, typename Converter>
class ArrayAdaptor : public virtual IArray<I> {
 public:
  explicit ArrayAdaptor(const IArray<T>* source) : source_(source) {}

  unsigned long getCount() const override { return source_->getCount(); }
  const I& getItem(unsigned long index) const override {
    return Converter::convert(source_->getItem(index));
  }

 protected:
  const IArray<T>* source_;
};

template <typename I, typename T, typename Converter>
class AlterableArrayAdaptor : public ArrayAdaptor<I, T, Converter>,
                              public virtual IAlterableArray<I> {
 public:
  explicit AlterableArrayAdaptor(IAlterableArray<T>* source)
      : ArrayAdaptor<I, T, Converter>(source), alterable_(source) {}

  using ArrayAdaptor<I, T, Converter>::getCount;
  using ArrayAdaptor<I, T, Converter>::getItem;
  I& getItem(unsigned long index) override {
    return Converter::convert(alterable_->getItem(index));
  }
  void setCount(unsigned long count) override { alterable_->setCount(count); }

 protected:
  // Rebinds both source pointers (for an owner whose array is built after
  // this base).
  void setSource(IAlterableArray<T>* source) {
    this->source_ = source;
    alterable_ = source;
  }

 private:
  IAlterableArray<T>* alterable_;
};

template <typename I, typename T, typename Converter>
class ArrayWithAdaptor : public AlterableArrayAdaptor<I, T, Converter> {
 public:
  ArrayWithAdaptor() : AlterableArrayAdaptor<I, T, Converter>(nullptr) { this->setSource(&array_); }
  ArrayWithAdaptor(const ArrayWithAdaptor&) = delete;
  ArrayWithAdaptor& operator=(const ArrayWithAdaptor&) = delete;

  // The owned array of T.
  VectorArray<T>& getVectorArray() { return array_; }
  const VectorArray<T>& getVectorArray() const { return array_; }

 private:
  VectorArray<T> array_;
};

}  // namespace Foundation
}  // namespace ZTM
