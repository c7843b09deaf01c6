// The scripts of the language options as the reader runs them, written out
// here apart from the tables the code uses.
#pragma once

#include <initializer_list>
#include <string>

namespace expected_scripts {

// Keeps the expected script text as printf-style templates, and filled() puts values into their
// directives from left to right. The two margin templates begin with %s, which takes an already
// filled kCjkBase: they use fontSizePX and the emMarginLogical variables that only that text
// declares. The link, line spacing and justification scripts have no directives and are used as
// they stand.
inline const char kBase[] =
    R"(document.body.style.marginLeft = '%dpx'; document.body.style.marginRight = '%dpx'; document.body.style.padding = 0;)";

// Takes the minimum margin in em, then the left and right margins in pixels. Dividing by the font
// size gives em: 20 px at a 16 px font is 1.25em, unless the minimum is larger.
inline const char kCjkBase[] =
    R"(     var bodyStyle = document.defaultView.getComputedStyle(document.body,'');
     var fontSizePX = bodyStyle.getPropertyCSSValue('font-size').getFloatValue(CSSPrimitiveValue.CSS_PX);
     var minMarginSize = %.2f;
     /* Make sure we have enough margin to allow for hanging punctuation */     var emMarginLogicalLeft = Math.max(%i/fontSizePX, minMarginSize);
     var emMarginLogicalRight = Math.max(%i/fontSizePX, minMarginSize);
     document.body.style.padding = 0;
)";

// The padding leaves a whole number of character cells on a line. With a width of 610, a 20 px
// font and margins of 1em, gridCount is 28.5, so each side gets 0.25em and 28 cells remain. A font
// size of 0 gives no padding.
inline const char kChineseMargin[] =
    R"((function() {%s     document.body.style.marginLeft = emMarginLogicalLeft + 'em';
     document.body.style.marginRight = emMarginLogicalRight + 'em';
     var gridCount = fontSizePX? (window.outerWidth - fontSizePX * (emMarginLogicalLeft + emMarginLogicalRight)) / fontSizePX : 0;
     var emPadding = gridCount? (gridCount - Math.floor(gridCount)) / 2 : 0;
     document.body.style.paddingLeft  = emPadding + 'em';
     document.body.style.paddingRight = emPadding + 'em';
})();)";

// After the base come the top margin in em and extra pixels. 0.5 at a 20 px font plus 15 gives
// 25px on top in horizontal text; vertical text puts only the 10px on the right, where its lines
// begin.
inline const char kJapaneseMargin[] =
    R"((function() {%s     var writingMode = bodyStyle.getPropertyValue('-webkit-writing-mode');
     var logicalTopMinimumMargin = Math.floor(%.2f * fontSizePX);
     var physicalTopMargin = logicalTopMinimumMargin + %i;
     if (writingMode == 'vertical-rl') {
         document.body.style.marginTop = emMarginLogicalLeft + 'em';
         document.body.style.marginBottom = emMarginLogicalRight + 'em';
         document.body.style.marginRight = logicalTopMinimumMargin + 'px';/*Margin dwellers*/
     } else {
         document.body.style.marginLeft = emMarginLogicalLeft + 'em';
         document.body.style.marginRight = emMarginLogicalRight + 'em';
         document.body.style.marginTop = physicalTopMargin + 'px'; /*Margin dwellwers*/
     }
})();)";

inline const char kLinkStyle[] =
    R"(var style = document.createElement('style'),    rules = document.createTextNode('a[href] {text-decoration: underline !important;}');style.type = 'text/css';style.appendChild(rules);document.getElementsByTagName('head')[0].appendChild(style);)";

inline const char kJapaneseLinkStyle[] =
    R"(var style = document.createElement('style');var rules;var writingMode = document.defaultView.getComputedStyle(document.body,'').getPropertyValue('-webkit-writing-mode');if (writingMode == 'vertical-rl') {    rules = document.createTextNode('a[href], a[class] {text-decoration: overline;}');} else {    rules = document.createTextNode('a[href], a[class] {text-decoration: underline;}');}style.type = 'text/css';style.appendChild(rules);document.getElementsByTagName('head')[0].appendChild(style);)";

// A line height set by the book stays; only the computed value 'normal' is replaced.
inline const char kJapaneseLineSpacing[] =
    R"(var computedLineHeight = document.defaultView.getComputedStyle(document.body).getPropertyValue('line-height');if(computedLineHeight == null || computedLineHeight == 'normal') {    document.body.style.lineHeight = '1.75';})";

inline const char kJustification[] =
    R"(var computedAlign = document.defaultView.getComputedStyle(document.body).getPropertyValue('text-align');if(computedAlign == null || computedAlign == 'auto' || computedAlign == '-webkit-auto') {    document.body.style.textAlign = 'justify';})";

inline const char kChineseLineSpacing[] =
    R"(var computedLineHeight = document.defaultView.getComputedStyle(document.body).getPropertyValue('line-height');if(computedLineHeight == null || computedLineHeight == 'normal') {    document.body.style.lineHeight = '1.4';})";

// format with each directive (%s, %d, %i, %.2f) replaced in turn by the next
// of values, as text.
inline std::string filled(const char* format, std::initializer_list<std::string> values) {
  std::string out;
  auto value = values.begin();
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    const std::string rest(p);
    // rfind from position 0 is a prefix test. Any directive other than %.2f counts as two
    // characters.
    const size_t length = rest.rfind("%.2f", 0) == 0 ? 4 : 2;
    // Missing values show up as "?", and surplus ones are ignored. An inserted value is not
    // scanned again, so a percent sign inside it survives.
    out += value == values.end() ? std::string("?") : *value++;
    // One less than the length, because the loop's own increment takes the last character.
    p += length - 1;
  }
  return out;
}

}  // namespace expected_scripts
