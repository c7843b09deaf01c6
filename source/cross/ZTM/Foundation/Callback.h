// Callbacks without arguments and with two, and their implementations that
// bind an object and one of its methods, built like ArgCallback.h: the
// object is borrowed and must outlive the callback; a callback without
// object or method does nothing; arguments are passed by value.
#pragma once

namespace ZTM {
namespace Foundation {

class ICallback {
 public:
  virtual void execute() = 0;
  virtual ~ICallback() = default;
};

template <typename T>
class Callback : public virtual ICallback {
 public:
  using Method = void (T::*)();

  Callback(T* object, Method method) : object_(object), method_(method) {}

  void execute() override {
    if (object_ && method_) (object_->*method_)();
  }

 private:
  T* object_;
  Method method_;
};

template <typename A, typename B>
class IArgsCallback {
 public:
  virtual void execute(A first, B second) = 0;
  virtual ~IArgsCallback() = default;
};

template <typename T, typename A, typename B>
class ArgsCallback : public virtual IArgsCallback<A, B> {
 public:
  using Method = void (T::*)(A, B);

  ArgsCallback(T* object, Method method) : object_(object), method_(method) {}

  void execute(A first, B second) override {
    if (object_ && method_) (object_->*method_)(first, second);
  }

 private:
  T* object_;
  Method method_;
};

}  // namespace Foundation
}  // namespace ZTM
