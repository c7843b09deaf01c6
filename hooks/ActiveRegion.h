// A magnifiable region of a page: a DIV whose first element child is an
// anchor of class "app-nrvn-magnify" names, in its attribute
// "data-app-nrvn-magnify", the element that shows the magnified content,
// the element that triggers it and the region's place among the page's
// regions. The record keeps those and the anchor's source byte range.
#pragma once

#include <cstdint>

#include "platform/webengine/EngineString.h"

namespace WebCore {

class ActiveRegion {
 public:
  ActiveRegion(String targetId, String sourceId, int ordinal, int startByteOffset,
               int endByteOffset);

  String targetId() const { return targetId_; }
  String sourceId() const { return sourceId_; }
  int32_t ordinalId() const { return ordinal_; }
  int32_t startByteOffset() const { return start_; }
  int32_t endByteOffset() const { return end_; }

 private:
  String targetId_;
  String sourceId_;
  int32_t ordinal_;
  int32_t start_;
  int32_t end_;
};

// Reads the attribute's JSON object: "targetId" and "sourceId" (a string,
// or an object's JSON text) and "ordinal" (a number), member names in any
// ASCII case. An output stays as it was when its member is missing or of
// another kind, and all of them when the text is no JSON value.
void parseAttributes(const String& json, String& targetId, String& sourceId, int& ordinal);

}  // namespace WebCore
