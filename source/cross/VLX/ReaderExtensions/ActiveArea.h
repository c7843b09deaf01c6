// The active areas of a page: links, store links, media and togglable
// panels (table strips are in ActiveAreaTable.h). An area takes over its
// rectangles array; callbacks are borrowed from whoever made them (the
// host or the manager) and never deleted by an area.
#pragma once

#include <memory>

#include "VLX/ReaderExtensions/IActiveArea.h"
#include "ZTM/Foundation/ArgCallback.h"
#include "ZTM/Foundation/Callback.h"
#include "ZTM/Foundation/UString.h"

namespace VLX {
namespace ReaderExtensions {

class ActiveArea : public virtual IActiveArea {
 public:
  using Rectangles = ZTM::Foundation::IArray<ZTM::Foundation::Rectangle>;

  ActiveArea(Reader::Position start, Reader::Position end, EActiveAreaType type,
             Rectangles* rectangles)
      : start_(start), end_(end), type_(type), rectangles_(rectangles) {}
  ActiveArea(const ActiveArea&) = delete;
  ActiveArea& operator=(const ActiveArea&) = delete;

  EActiveAreaType getType() const override { return type_; }
  Reader::Position getAnchorStart() const override { return start_; }
  Reader::Position getAnchorEnd() const override { return end_; }
  const Rectangles* getActiveRectangles() const override { return rectangles_.get(); }

 private:
  Reader::Position start_;
  Reader::Position end_;
  EActiveAreaType type_;
  std::unique_ptr<Rectangles> rectangles_;
};

// A link of a kind whose action takes one payload: a position, a text
// (pointing into the link, valid while its page lives) or an id.
template <typename T>
class ActiveAreaLink : public ActiveArea {
 public:
  ActiveAreaLink(Reader::Position start, Reader::Position end, T payload,
                 ZTM::Foundation::IArgCallback<T>* callback, EActiveAreaType type,
                 Rectangles* rectangles)
      : ActiveArea(start, end, type, rectangles), payload_(payload), callback_(callback) {}

  void execute() const override {
    if (callback_) callback_->execute(payload_);
  }
  const T& getPayload() const { return payload_; }

 private:
  T payload_;
  ZTM::Foundation::IArgCallback<T>* callback_;
};

// An audio or video element; both anchors are the element's position.
template <typename T>
class ActiveAreaMultimedia : public ActiveArea {
 public:
  ActiveAreaMultimedia(Reader::Position position, T payload,
                       ZTM::Foundation::IArgCallback<T>* callback, EActiveAreaType type,
                       Rectangles* rectangles)
      : ActiveArea(position, position, type, rectangles), payload_(payload), callback_(callback) {}

  void execute() const override {
    if (callback_) callback_->execute(payload_);
  }
  const T& getPayload() const { return payload_; }

 private:
  T payload_;
  ZTM::Foundation::IArgCallback<T>* callback_;
};

// A store link: the plain callback when it has one, else the argument
// callback with the catalogue id.
class ActiveAreaNorvanLink : public ActiveArea {
 public:
  ActiveAreaNorvanLink(Reader::Position start, Reader::Position end,
                       ZTM::Foundation::IArgCallback<const char*>* callback, EActiveAreaType type,
                       Rectangles* rectangles, ZTM::Foundation::UString ctid)
      : ActiveArea(start, end, type, rectangles), argCallback_(callback), ctid_(ctid) {}
  ActiveAreaNorvanLink(Reader::Position start, Reader::Position end,
                       ZTM::Foundation::ICallback* callback, EActiveAreaType type,
                       Rectangles* rectangles)
      : ActiveArea(start, end, type, rectangles), callback_(callback) {}

  void execute() const override {
    if (callback_)
      callback_->execute();
    else if (argCallback_)
      argCallback_->execute(ctid_.getData());
  }
  const char* getCTID() const { return ctid_.getData(); }

 private:
  ZTM::Foundation::IArgCallback<const char*>* argCallback_ = nullptr;
  ZTM::Foundation::ICallback* callback_ = nullptr;
  ZTM::Foundation::UString ctid_;
};

// A collapsible panel; the callback gets the panel's position.
class ActiveAreaTogglable : public ActiveArea {
 public:
  ActiveAreaTogglable(Reader::Position element,
                      ZTM::Foundation::IArgCallback<Reader::Position>* callback,
                      Rectangles* rectangles)
      : ActiveArea(element, element, eAreaTogglable, rectangles), callback_(callback) {}

  void execute() const override {
    if (callback_) callback_->execute(getAnchorStart());
  }

 private:
  ZTM::Foundation::IArgCallback<Reader::Position>* callback_;
};

}  // namespace ReaderExtensions
}  // namespace VLX
