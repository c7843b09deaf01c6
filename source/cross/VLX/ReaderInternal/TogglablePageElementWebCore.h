// A togglable active region of a version-8 page (a panel that can be shown
// or hidden): it keeps the region's identity and the state it had when the
// page was refreshed, and asks its viewer to switch it. The element's own
// state does not change: the viewer lays the page out again and the page's
// next refresh makes new elements.
//
// Ownership: the viewer is borrowed and must outlive the element.
#pragma once

#include "VLX/Reader/ITogglablePageElement.h"
#include "VLX/ReaderInternal/IPageViewerWebCore.h"
#include "VLX/ReaderInternal/PageElement.h"

namespace VLX {
namespace ReaderInternal {

class TogglablePageElementWebCore : public PageElement,
                                    public virtual Reader::ITogglablePageElement {
 public:
  TogglablePageElementWebCore(const Reader::Position& start, const Reader::Position& end,
                              const PageElementBoundary& boundary, const char* sourceId,
                              const char* targetId, int ordinal, bool on,
                              IPageViewerWebCore* viewer);

  EElementType getType() const override { return eElementTogglable; }
  const void* getUnsafeItem(EElementType type) const override;
  int getOrdinal() const override { return ordinal; }
  bool isOn() const override { return on; }
  void toggle() override;

  const ZTM::Foundation::UString& getSourceId() const { return sourceId; }
  const ZTM::Foundation::UString& getTargetId() const { return targetId; }

 private:
  ZTM::Foundation::UString sourceId;
  ZTM::Foundation::UString targetId;
  int ordinal;
  bool on;
  IPageViewerWebCore* viewer;  // not owned
};

}  // namespace ReaderInternal
}  // namespace VLX
