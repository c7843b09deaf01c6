// A counted reference to an engine object that has ref() and deref().
#pragma once

#include <utility>

namespace WebCore {

template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(T* p) : p_(p) {  // NOLINT: taking a reference is the point
    if (p_) p_->ref();
  }
  RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
  RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}  // NOLINT
  ~RefPtr() {
    if (p_) p_->deref();
  }
  RefPtr& operator=(RefPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Hands the reference over to the caller, who must deref() it.
  T* leakRef() { return std::exchange(p_, nullptr); }

 private:
  T* p_ = nullptr;
};

}  // namespace WebCore
