/*
 * Stores what is reported for one page element; a new one has no image source, info or split-word
 * mark until setters add them.
 */
#include "hooks/BElement.h"

#include <string>

namespace WebCore {

BElement::BElement(int x, int y, int width, int height, Type type, int startPos, int endPos,
                   String text, String link, String id, WritingMode writingMode)
    : rect_{x, y, width, height},
      type_(type),
      startPos_(startPos),
      endPos_(endPos),
      text_(std::move(text)),
      link_(std::move(link)),
      id_(std::move(id)),
      writingMode_(writingMode) {}

std::string BElement::debugInfo() const {
  std::string out;
  // Ids print as enum numbers: size 16 then italic 1 gives "0:16,2:1".
  for (const Info& info : info_) {
    if (!out.empty()) out += ",";
    out += std::to_string(info.id) + ":" + std::to_string(info.value);
  }
  return out;
}

}  // namespace WebCore
