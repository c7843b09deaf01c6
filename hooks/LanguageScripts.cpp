// The scripts of the language options; see LanguageScripts.h.
#include "hooks/LanguageScripts.h"

namespace LanguageScripts {

// A format string, not yet a script: left, then right, replace the two %d. A literal percent sign
// added here would have to be doubled.
const char kBase[] =
    "document.body.style.marginLeft = '%dpx'; document.body.style.marginRight = '%dpx'; "
    "document.body.style.padding = 0;";

// Takes the minimum in em, then left and right in pixels. It declares bodyStyle, fontSizePX and
// the two em margins that the margin templates below use, so it must come first inside their
// function, where %s stands. With a 20px font and a minimum of 0.5, a left of 5 gives 0.25, raised
// to 0.5em; 30 gives 1.5em.
const char kCjkBase[] =
    "     var bodyStyle = document.defaultView.getComputedStyle(document.body,'');\n"
    "     var fontSizePX = "
    "bodyStyle.getPropertyCSSValue('font-size').getFloatValue(CSSPrimitiveValue.CSS_PX);\n"
    "     var minMarginSize = %.2f;\n"
    "     /* Make sure we have enough margin to allow for hanging punctuation */     var "
    "emMarginLogicalLeft = Math.max(%i/fontSizePX, minMarginSize);\n"
    "     var emMarginLogicalRight = Math.max(%i/fontSizePX, minMarginSize);\n"
    "     document.body.style.padding = 0;\n";

#ifdef LAYOUT_HOOKS_VIEWER
// The viewer's Chinese pages take the margins alone, with no padding that
// rounds the line to a whole number of characters.
const char kChineseMargin[] =
    "(function() {%s     document.body.style.marginLeft = emMarginLogicalLeft + 'em';\n"
    "     document.body.style.marginRight = emMarginLogicalRight + 'em';\n"
    "})();";
#else
// gridCount is how many characters fit, and half its fraction pads each side: a window 610 wide, a
// 20px font and margins of 0.5em leave 590, or 29.5 characters, so each side gets 0.25em (5px) and
// 29 fit exactly.
const char kChineseMargin[] =
    "(function() {%s     document.body.style.marginLeft = emMarginLogicalLeft + 'em';\n"
    "     document.body.style.marginRight = emMarginLogicalRight + 'em';\n"
    "     var gridCount = fontSizePX? (window.outerWidth - fontSizePX * (emMarginLogicalLeft + "
    "emMarginLogicalRight)) / fontSizePX : 0;\n"
    "     var emPadding = gridCount? (gridCount - Math.floor(gridCount)) / 2 : 0;\n"
    "     document.body.style.paddingLeft  = emPadding + 'em';\n"
    "     document.body.style.paddingRight = emPadding + 'em';\n"
    "})();";
#endif

// In vertical-rl, lines run downwards, so the logical left and right margins become top and
// bottom, and the reserved space goes to the right, where the first line stands; %i has no effect
// there. In horizontal text, 0.5 with a 20px font and a top of 15 gives 10 + 15 = 25px.
const char kJapaneseMargin[] =
    "(function() {%s     var writingMode = bodyStyle.getPropertyValue('-webkit-writing-mode');\n"
    "     var logicalTopMinimumMargin = Math.floor(%.2f * fontSizePX);\n"
    "     var physicalTopMargin = logicalTopMinimumMargin + %i;\n"
    "     if (writingMode == 'vertical-rl') {\n"
    "         document.body.style.marginTop = emMarginLogicalLeft + 'em';\n"
    "         document.body.style.marginBottom = emMarginLogicalRight + 'em';\n"
    "         document.body.style.marginRight = logicalTopMinimumMargin + 'px';/*Margin "
    "dwellers*/\n"
    "     } else {\n"
    "         document.body.style.marginLeft = emMarginLogicalLeft + 'em';\n"
    "         document.body.style.marginRight = emMarginLogicalRight + 'em';\n"
    "         document.body.style.marginTop = physicalTopMargin + 'px'; /*Margin dwellwers*/\n"
    "     }\n"
    "})();";

// !important lets the underline win over a book's ordinary text-decoration rules.
const char kLinkStyle[] =
    "var style = document.createElement('style'),    rules = document.createTextNode('a[href] "
    "{text-decoration: underline !important;}');style.type = "
    "'text/"
    "css';style.appendChild(rules);document.getElementsByTagName('head')[0].appendChild(style);";

// In vertical-rl an overline falls on the right of the text. a[class] also takes in anchors
// without href.
const char kJapaneseLinkStyle[] =
    "var style = document.createElement('style');var rules;var writingMode = "
    "document.defaultView.getComputedStyle(document.body,'').getPropertyValue('-webkit-writing-"
    "mode');if (writingMode == 'vertical-rl') {    rules = document.createTextNode('a[href], "
    "a[class] {text-decoration: overline;}');} else {    rules = document.createTextNode('a[href], "
    "a[class] {text-decoration: underline;}');}style.type = "
    "'text/"
    "css';style.appendChild(rules);document.getElementsByTagName('head')[0].appendChild(style);";

#ifdef LAYOUT_HOOKS_VIEWER
const char kJapaneseLineSpacing[] =
    "var computedLineHeight = "
    "document.defaultView.getComputedStyle(document.body).getPropertyValue('line-height');if("
    "computedLineHeight == null || computedLineHeight == 'normal') {    "
    "document.body.style.lineHeight = '1.75em';}";
#else
// Without a unit, descendants inherit the factor, not the length: a 40px heading in a 20px body
// gets 70px, where 1.75em would hand down 35px.
const char kJapaneseLineSpacing[] =
    "var computedLineHeight = "
    "document.defaultView.getComputedStyle(document.body).getPropertyValue('line-height');if("
    "computedLineHeight == null || computedLineHeight == 'normal') {    "
    "document.body.style.lineHeight = '1.75';}";
#endif

// Acts just where the alignment is still automatic, so a centred body stays centred.
const char kJustification[] =
    "var computedAlign = "
    "document.defaultView.getComputedStyle(document.body).getPropertyValue('text-align');if("
    "computedAlign == null || computedAlign == 'auto' || computedAlign == '-webkit-auto') {    "
    "document.body.style.textAlign = 'justify';}";

#ifdef LAYOUT_HOOKS_VIEWER
// The viewer leaves the line height of Chinese books as the book sets it.
const char kChineseLineSpacing[] = "";
#else
// A line height set by the book is kept; otherwise a 20px font gets 28px.
const char kChineseLineSpacing[] =
    "var computedLineHeight = "
    "document.defaultView.getComputedStyle(document.body).getPropertyValue('line-height');if("
    "computedLineHeight == null || computedLineHeight == 'normal') {    "
    "document.body.style.lineHeight = '1.4';}";
#endif
}  // namespace LanguageScripts
