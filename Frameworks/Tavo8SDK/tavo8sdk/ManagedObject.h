// The content SDK's object model: ManagedObject, the reference-counted base
// of every SDK interface, and ManagedPtr<T>, the smart pointer that holds
// one.
//
// Objects are made by the static getInstance functions of their classes in
// blocks of the framework's allocator (f_alloc, through FAllocated's
// non-throwing new), so that running out of memory, injected or real,
// answers code 2 instead of throwing. A new object has the count 0; each
// ManagedPtr that holds it adds 1, and the one that brings the count back
// to 0 destroys it through its virtual destructor.
//
// Ownership: a ManagedPtr owns one reference of the object it holds; raw
// pointers never own.
//
// Thread safety: none. Counts are plain integers; all SDK objects of a
// process are used by one thread.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "Foundation/Memory.h"

namespace Tavo8SDK {

class ManagedObject : public FAllocated {
 public:
  ManagedObject() = default;
  virtual ~ManagedObject();
  ManagedObject(const ManagedObject&) = delete;
  ManagedObject& operator=(const ManagedObject&) = delete;

  void incrementRef() { ++refCount; }
  void decrementRef() { --refCount; }
  int32_t getRefCount() const { return refCount; }

 private:
  int32_t refCount = 0;
};

// Holds one reference of a ManagedObject subclass T, or nothing.
template <typename T>
class ManagedPtr {
 public:
  ManagedPtr() = default;
  ManagedPtr(T* object) : obj(object) { incref(); }  // NOLINT: converts as the SDK's callers expect
  ManagedPtr(const ManagedPtr& other) : obj(other.obj) { incref(); }
  // A holder of a derived class's object.
  template <typename U>
  ManagedPtr(const ManagedPtr<U>& other) : obj(other.get()) {  // NOLINT
    incref();
  }
  virtual ~ManagedPtr() { decref(); }

  // Takes the new reference before letting go of the old one, so that
  // assigning the object already held keeps it alive.
  ManagedPtr& operator=(T* object) {
    if (object) object->incrementRef();
    decref();
    obj = object;
    return *this;
  }
  ManagedPtr& operator=(const ManagedPtr& other) { return *this = other.obj; }

  T* operator->() const {
    assert(obj != NULL);
    return obj;
  }
  T& operator*() const {
    assert(obj != NULL);
    return *obj;
  }
  T* get() const { return obj; }

  bool operator==(const T* object) const { return obj == object; }
  bool operator!=(const T* object) const { return obj != object; }
  bool operator==(std::nullptr_t) const { return obj == nullptr; }
  bool operator!=(std::nullptr_t) const { return obj != nullptr; }

  void incref() {
    if (obj) obj->incrementRef();
  }
  // Lets go of the reference; destroys the object when it was the last.
  void decref() {
    if (!obj) return;
    obj->decrementRef();
    if (obj->getRefCount() == 0) {
      T* last = obj;
      obj = nullptr;
      delete last;
    }
  }

 private:
  T* obj = nullptr;
};

}  // namespace Tavo8SDK
