/*
 * Adds up to two rows for one line box of text: a "ruby" row when the text sits in a ruby text
 * block, and a "mark" row for the strip its emphasis marks take up. Both start from the box's
 * absolute rectangle and are appended to the caller's string, so they follow the "line" row that
 * web-boxes has just written for the same box. The node index and character range are passed
 * through unchanged.
 */
#include "WebBoxesMarks.h"
#include "platform/webengine/Font.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderText.h"

namespace {

// Uses the column order of the "line" rows in web-boxes: kind, node index, start, length, then x,
// y, width and height.
void appendRecord(std::string& out, const char* kind, int index, unsigned start, unsigned length,
                  const WebCore::IntRect& r) {
  out += std::string(kind) + "\t" + std::to_string(index) + "\t" + std::to_string(start) + "\t" +
         std::to_string(length) + "\t" + std::to_string(r.x) + "\t" + std::to_string(r.y) + "\t" +
         std::to_string(r.width) + "\t" + std::to_string(r.height) + "\n";
}

}  // namespace

void f_append_ruby_and_mark_lines(std::string& out, const WebCore::RenderText& text,
                                  const WebCore::InlineTextBox& box, int index, unsigned start,
                                  unsigned length) {
  const WebCore::RenderBlock* block = text.containingBlock();
  const WebCore::LogicalRect r =
      text.absoluteRectOfLineRect({box.x(), box.y(), box.logicalWidth(), box.logicalHeight()});
  if (block && block->isRubyText())
    appendRecord(out, "ruby", index, start, length,
                 WebCore::roundedIntRect(r.x, r.y, r.width, r.height));
  // The first line can have a style of its own, with another font size or other marks, so both the
  // position and the height must be read from the style this box uses.
  const WebCore::RenderStyle& style = box.isFirstLineStyle() ? text.firstLineStyle() : text.style();
  WebCore::TextEmphasisPosition position;
  // A box without marks ends here, after its ruby row if it had one.
  if (!box.getEmphasisMarkPosition(style, position)) return;
  const float mark = WebCore::Font(WebCore::FontDescription::fromStyle(style))
                         .emphasisMarkHeight(style.textEmphasisMarkString());
  // The row lies before the box on its block axis (above, or right in
  // vertical text) when the marks are over, after it when under.
  const bool over = position == WebCore::TextEmphasisPosition::Over;
  // The row keeps the box's extent along the line; one position and one size change below. For a
  // box at y 100, 20 high, with marks 8 high, the row is at y 92 when over and y 120 when under.
  WebCore::LogicalRect row = r;
  if (text.isHorizontalWritingMode()) {
    row.height = mark;
    row.y = over ? r.y - mark : r.y + r.height;
  } else {
    // In vertical text the sides swap: for a box at x 50, 20 wide, with marks of 8, over gives x
    // 70 and under gives x 42.
    row.width = mark;
    row.x = over ? r.x + r.width : r.x - mark;
  }
  appendRecord(out, "mark", index, start, length,
               WebCore::roundedIntRect(row.x, row.y, row.width, row.height));
}
