// Text combined upright (text-combine-upright: all) in a vertical line: the
// line lays it out as one unit (U+FFFC) one em long; the text itself is
// kept and painted across the line, squeezed into that em when it is
// wider.
#pragma once

#include "platform/webengine/RenderText.h"

namespace WebCore {

class RenderCombineText final : public RenderText {
 public:
  using RenderText::RenderText;
  const char* renderName() const override { return "RenderCombineText"; }
  bool isCombineText() const override { return true; }

  // Whether the text is combined: only in vertical lines.
  bool isCombined() const { return combined_; }
  // Replaces the collapsed text by the one unit the line lays out, keeping
  // the text (collapsed, its spaces at the ends trimmed) and its width.
  void combineText();
  const String& combinedText() const { return combinedText_; }
  float combinedWidth() const { return combinedWidth_; }

 private:
  String combinedText_;
  float combinedWidth_ = 0;
  bool combined_ = false;
};

}  // namespace WebCore
