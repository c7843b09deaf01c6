/*
 * Turns a vertical line's combined text into a single placeholder unit, keeping the trimmed string
 * and its width aside.
 */
#include "platform/webengine/RenderCombineText.h"

#include "platform/webengine/Font.h"

namespace WebCore {

void RenderCombineText::combineText() {
  combined_ = !style().isHorizontalWritingMode() && style().textCombineAll();
  if (!combined_) return;
  String shown = text();
  std::vector<unsigned> offsets = domOffsets();
  while (!shown.empty() && shown.back() == ' ') shown.pop_back(), offsets.pop_back();
  size_t lead = 0;
  while (lead < shown.size() && shown[lead] == ' ') ++lead;
  combinedText_ = shown.substr(lead);
  if (combinedText_.empty()) {
    combined_ = false;
    return;
  }
  const Font font(FontDescription::fromStyle(style()));
  combinedWidth_ = font.width({combinedText_.data(), static_cast<unsigned>(combinedText_.size())});
  setCollapsedText(u"\uFFFC", {offsets.empty() ? domStart() : offsets[lead]});
}

}  // namespace WebCore
