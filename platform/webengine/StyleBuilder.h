// From the declarations that apply to an element to its computed style:
// the cascade's order of origins and priorities, the flow-relative
// properties, inheritance and the computation of each property's value.
#pragma once

#include <memory>
#include <vector>

#include "platform/webengine/CSSSelector.h"
#include "platform/webengine/RenderStyle.h"
#include "platform/webengine/StylePropertySet.h"

namespace WebCore {

class Element;

struct CascadeInput {
  // Each in cascade order (least specific first).
  std::vector<const StylePropertySet*> userAgent;
  const StylePropertySet* presentational = nullptr;
  std::vector<const StylePropertySet*> author;
  const StylePropertySet* inlineStyle = nullptr;
};

struct StyleBuilderContext {
  bool quirks = false;
  bool isRoot = false;
  int viewWidth = 800, viewHeight = 600;
  float defaultFontSize = 16;
  float defaultFixedFontSize = 13;
  float rootFontSize = 16;
  float textZoom = 1;
  const Element* element = nullptr;
  PseudoId pseudo = PseudoId::None;
};

// Calls add(set, important, userAgent) for each declaration set of the
// cascade, in its order of origins and priorities (later ones win);
// userAgent tells the user agent's sets from the author's (presentational
// hints count as the author's).
template <typename Add>
void forEachInCascadeOrder(const CascadeInput& input, Add&& add) {
  for (const StylePropertySet* set : input.userAgent) add(set, false, true);
  add(input.presentational, false, false);
  for (const StylePropertySet* set : input.author) add(set, false, false);
  add(input.inlineStyle, false, false);
  for (const StylePropertySet* set : input.author) add(set, true, false);
  add(input.inlineStyle, true, false);
  for (const StylePropertySet* set : input.userAgent) add(set, true, true);
}

std::shared_ptr<RenderStyle> buildStyle(const CascadeInput& input, const RenderStyle* parent,
                                        const StyleBuilderContext& context);

// The physical property (margin-top, padding-left, top, width, ...) that a
// flow-relative longhand (margin-block-start .. max-block-size) sets in
// that writing mode and direction.
CSSPropertyID physicalProperty(CSSPropertyID logical, EWritingMode mode, EDirection direction);

// The declarations HTML's presentational attributes stand for (align,
// width, bgcolor, ...).
void collectPresentationalHints(const Element& element, bool quirks, StylePropertySet& hints);

// The font size of a font-size keyword (1 xx-small .. 8 xxx-large).
float fontSizeForKeyword(int keyword, bool monospace, bool quirks, float defaultSize,
                         float defaultFixedSize);

}  // namespace WebCore
