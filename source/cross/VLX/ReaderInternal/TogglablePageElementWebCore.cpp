/*
 * Forwards a region's switch request to the viewer. The ids and state are fixed at construction,
 * so calling toggle twice on one element sends the same request twice.
 */
#include "VLX/ReaderInternal/TogglablePageElementWebCore.h"

#include <cstdint>

#include "VLX/ReaderInternal/PositionData.h"

namespace VLX {
namespace ReaderInternal {

TogglablePageElementWebCore::TogglablePageElementWebCore(
    const Reader::Position& start, const Reader::Position& end, const PageElementBoundary& boundary,
    const char* sourceId, const char* targetId, int ordinal, bool on, IPageViewerWebCore* viewer)
    : PageElement(start, end, boundary),
      sourceId(sourceId),
      targetId(targetId),
      ordinal(ordinal),
      on(on),
      viewer(viewer) {}

const void* TogglablePageElementWebCore::getUnsafeItem(EElementType type) const {
  return type == eElementTogglable ? static_cast<const Reader::ITogglablePageElement*>(this)
                                   : nullptr;
}

void TogglablePageElementWebCore::toggle() {
  const long long start = getId().getData().getInt64();
  // The start position only decides whether the request goes out; it is not passed on.
  if (!viewer || start < INT32_MIN || start > INT32_MAX) return;
  const char* source = sourceId.getData();
  const char* target = targetId.getData();
  // Sends the state held by the element, not its opposite, and replaces null string data with an
  // empty string.
  viewer->toggleActiveRegion(source ? source : "", target ? target : "", on);
}

}  // namespace ReaderInternal
}  // namespace VLX
