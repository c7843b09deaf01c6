// A collapsible panel of a page that a tap switches on and off; the
// document bindings implement it.
#pragma once

#include "VLX/Reader/IPageElement.h"

namespace VLX {
namespace Reader {

class ITogglablePageElement : public virtual IPageElement {
 public:
  virtual int getOrdinal() const = 0;
  virtual bool isOn() const = 0;
  // Switches the panel's on state.
  virtual void toggle() = 0;
};

}  // namespace Reader
}  // namespace VLX
