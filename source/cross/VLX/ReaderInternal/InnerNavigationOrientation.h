// The orientation every document information holds: binding direction 0
// and neither orientation unless set.
#pragma once

#include "VLX/Reader/IInnerNavigationOrientation.h"

namespace VLX {
namespace ReaderInternal {

// Holds three independent values behind the read-only orientation interface: a holder of the
// concrete class sets them, and readers get back what was stored last. No setter checks its
// argument or touches another field, so landscape and portrait may both be true or both false.
// Copying takes over all three values and leaves the two objects independent.
class InnerNavigationOrientation : public virtual Reader::IInnerNavigationOrientation {
 public:
  InnerNavigationOrientation() = default;
  InnerNavigationOrientation(const InnerNavigationOrientation&) = default;
  InnerNavigationOrientation& operator=(const InnerNavigationOrientation&) = default;
  ~InnerNavigationOrientation() override = default;

  Reader::EBindingDirection getBindingDirection() const override { return direction_; }
  bool supportsLandscape() const override { return landscape_; }
  bool supportsPortrait() const override { return portrait_; }

  void setBindingDirection(Reader::EBindingDirection direction) { direction_ = direction; }
  void setSupportsLandscape(bool landscape) { landscape_ = landscape; }
  void setSupportsPortrait(bool portrait) { portrait_ = portrait; }

 private:
  Reader::EBindingDirection direction_ = Reader::eBindingDirectionUnknown;
  bool landscape_ = false;
  bool portrait_ = false;
};

}  // namespace ReaderInternal
}  // namespace VLX
