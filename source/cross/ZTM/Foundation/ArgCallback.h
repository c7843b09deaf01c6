// A callback with one argument, and its implementation that binds an object
// and one of its methods. The object is borrowed: it must outlive the
// callback. A callback without object or method does nothing.
#pragma once

namespace ZTM {
namespace Foundation {

template <typename A>
class IArgCallback {
 public:
  virtual void execute(A argument) = 0;
  virtual ~IArgCallback() = default;
};

template <typename C, typename A>
class ArgCallback : public virtual IArgCallback<A> {
 public:
  using Method = void (C::*)(A);

  ArgCallback(C* object, Method method) : object_(object), method_(method) {}

  void execute(A argument) override {
    if (object_ && method_) (object_->*method_)(argument);
  }

 private:
  C* object_;
  Method method_;
};

}  // namespace Foundation
}  // namespace ZTM
