/*
 * Settles whether a text box shows emphasis marks and on which side, from the style first and then
 * from the ruby around the box. position counts only when the result is true.
 */
#include "platform/webengine/InlineBox.h"
#include "platform/webengine/RenderRuby.h"

namespace WebCore {

bool InlineTextBox::getEmphasisMarkPosition(const RenderStyle& style,
                                            TextEmphasisPosition& position) const {
  if (style.textEmphasisMark().shape == TextEmphasisMark::None ||
      style.textEmphasisMarkString().empty())
    return false;
  position = style.textEmphasisUnder() ? TextEmphasisPosition::Under : TextEmphasisPosition::Over;
  if (position == TextEmphasisPosition::Under) return true;
  // Over a ruby base the annotation takes the marks' place.
  const RenderBlock* block = renderer() ? renderer()->containingBlock() : nullptr;
  if (!block || !block->isRubyBase() || !block->parent() || !block->parent()->isRubyRun())
    return true;
  const RenderRubyText* text = static_cast<const RenderRubyRun*>(block->parent())->rubyText();
  // An annotation without line boxes shows nothing over the base, so the marks keep their place.
  return !text || !text->firstRootBox();
}

}  // namespace WebCore
