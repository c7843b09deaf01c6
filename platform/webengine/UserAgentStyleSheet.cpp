// The user-agent style sheet: the rendering rules of HTML for the elements
// and attributes books use. Committed data; StyleResolver parses it once.
#include "platform/webengine/StyleResolver.h"

namespace WebCore {

namespace {

// Specificity and order carry meaning here, so rules cannot be merged or moved freely. [hidden]
// outranks a plain tr, and tr[hidden] outranks both, so a hidden row keeps display: table-row
// while a hidden td gets none. bdo[dir] likewise wins over [dir="rtl" i] on unicode-bidi but
// leaves its direction in force. A ul inside one list gets circle from a selector of two types,
// and inside two or more lists square from one of three. The @namespace rule must stay ahead of
// the style rules; it limits selectors without a prefix to XHTML elements.
const char16_t kUserAgentSheet[] =
    uR"css(
@namespace "http://www.w3.org/1999/xhtml";
[hidden], area, base, basefont, datalist, head, link, meta, noembed, noframes, param, rp,
script, style, template, title { display: none; }
html, body { display: block; }
address, blockquote, center, dialog, div, figure, figcaption, footer, form, header, hr,
legend, listing, main, p, plaintext, pre, search, xmp { display: block; }
blockquote, figure, listing, p, plaintext, pre, xmp { margin-block-start: 1em; margin-block-end: 1em; }
blockquote, figure { margin-inline-start: 40px; margin-inline-end: 40px; }
address { font-style: italic; }
listing, plaintext, pre, xmp { font-family: monospace; white-space: pre; }
center { text-align: -webkit-center; }
body { margin: 8px; }
cite, dfn, em, i, var { font-style: italic; }
b, strong { font-weight: bolder; }
code, kbd, samp, tt { font-family: monospace; }
big { font-size: larger; }
small { font-size: smaller; }
sub { vertical-align: sub; }
sup { vertical-align: super; }
sub, sup { font-size: smaller; }
ruby { display: ruby; text-indent: 0; }
rt { line-height: normal; text-emphasis: none; }
ruby > rt { display: ruby-text; font-size: 50%; text-align: start; }
:link { color: #0000EE; }
:visited { color: #551A8B; }
:link, :visited { text-decoration: underline; cursor: pointer; }
mark { background-color: yellow; color: black; }
ins, u { text-decoration: underline; }
del, s, strike { text-decoration: line-through; }
q::before { content: open-quote; }
q::after { content: close-quote; }
nobr { white-space: nowrap; }
[dir="rtl" i] { direction: rtl; unicode-bidi: isolate; }
[dir="ltr" i] { direction: ltr; unicode-bidi: isolate; }
[dir="auto" i] { unicode-bidi: isolate; }
pre[dir="auto" i], textarea[dir="auto" i] { unicode-bidi: plaintext; }
address, blockquote, center, dialog, div, figure, figcaption, footer, form, header, hr,
legend, listing, main, p, plaintext, pre, search, summary, xmp, article, aside, h1, h2, h3, h4,
h5, h6, hgroup, nav, section, table, caption, colgroup, col, thead, tbody, tfoot, tr, td, th,
dir, dd, dl, dt, menu, ol, ul, li, bdi, output { unicode-bidi: isolate; }
bdo { unicode-bidi: bidi-override; }
bdo[dir] { unicode-bidi: isolate-override; }
abbr[title], acronym[title] { text-decoration: dotted underline; }
article, aside, h1, h2, h3, h4, h5, h6, hgroup, nav, section { display: block; }
details, summary { display: block; }
details > summary:first-of-type { display: list-item; counter-increment: list-item 0;
                                  list-style: disclosure-closed inside; }
details[open] > summary:first-of-type { list-style-type: disclosure-open; }
h1 { margin-block-start: 0.67em; margin-block-end: 0.67em; font-size: 2em; }
h2 { margin-block-start: 0.83em; margin-block-end: 0.83em; font-size: 1.5em; }
h3 { margin-block-start: 1em; margin-block-end: 1em; font-size: 1.17em; }
h4 { margin-block-start: 1.33em; margin-block-end: 1.33em; font-size: 1em; }
h5 { margin-block-start: 1.67em; margin-block-end: 1.67em; font-size: 0.83em; }
h6 { margin-block-start: 2.33em; margin-block-end: 2.33em; font-size: 0.67em; }
h1, h2, h3, h4, h5, h6 { font-weight: bold; }
dir, dd, dl, dt, menu, ol, ul { display: block; }
li { display: list-item; text-align: match-parent; }
dir, dl, menu, ol, ul { margin-block-start: 1em; margin-block-end: 1em; }
dir dir, dir dl, dir menu, dir ol, dir ul, dl dir, dl dl, dl menu, dl ol, dl ul,
menu dir, menu dl, menu menu, menu ol, menu ul, ol dir, ol dl, ol menu, ol ol, ol ul,
ul dir, ul dl, ul menu, ul ol, ul ul { margin-block-start: 0; margin-block-end: 0; }
dd { margin-inline-start: 40px; }
dir, menu, ol, ul { padding-inline-start: 40px; }
ol { list-style-type: decimal; }
dir, menu, ul { list-style-type: disc; }
dir dir, dir menu, dir ul, menu dir, menu menu, menu ul, ol dir, ol menu, ol ul,
ul dir, ul menu, ul ul { list-style-type: circle; }
dir dir dir, dir dir menu, dir dir ul, dir menu dir, dir menu menu, dir menu ul,
dir ol dir, dir ol menu, dir ol ul, dir ul dir, dir ul menu, dir ul ul,
menu dir dir, menu dir menu, menu dir ul, menu menu dir, menu menu menu, menu menu ul,
menu ol dir, menu ol menu, menu ol ul, menu ul dir, menu ul menu, menu ul ul,
ol dir dir, ol dir menu, ol dir ul, ol menu dir, ol menu menu, ol menu ul,
ol ol dir, ol ol menu, ol ol ul, ol ul dir, ol ul menu, ol ul ul,
ul dir dir, ul dir menu, ul dir ul, ul menu dir, ul menu menu, ul menu ul,
ul ol dir, ul ol menu, ul ol ul, ul ul dir, ul ul menu, ul ul ul { list-style-type: square; }
table { display: table; }
caption { display: table-caption; }
colgroup, colgroup[hidden] { display: table-column-group; }
col, col[hidden] { display: table-column; }
thead, thead[hidden] { display: table-header-group; }
tbody, tbody[hidden] { display: table-row-group; }
tfoot, tfoot[hidden] { display: table-footer-group; }
tr, tr[hidden] { display: table-row; }
td, th { display: table-cell; }
table { box-sizing: border-box; border-spacing: 2px; border-collapse: separate; text-indent: initial; }
td, th { padding: 1px; }
th { font-weight: bold; text-align: -internal-center; }
caption { text-align: -webkit-center; }
thead, tbody, tfoot, table > tr { vertical-align: middle; }
tr, td, th { vertical-align: inherit; }
thead, tbody, tfoot, tr { border-color: inherit; }
hr { color: gray; border-style: inset; border-width: 1px; margin-block-start: 0.5em;
     margin-block-end: 0.5em; margin-inline-start: auto; margin-inline-end: auto; overflow: hidden; }
fieldset { display: block; margin-inline-start: 2px; margin-inline-end: 2px;
           border: groove 2px rgb(239, 239, 239); padding-block-start: 0.35em; min-width: min-content;
           padding-inline-start: 0.75em; padding-inline-end: 0.75em;
           padding-block-end: 0.625em; }
legend { padding-inline-start: 2px; padding-inline-end: 2px; }
iframe { border: 2px inset; }
img, video, canvas, embed, object, iframe { overflow: clip; }
)css";

// What quirks mode adds.
const char16_t kQuirksSheet[] =
    uR"css(
@namespace "http://www.w3.org/1999/xhtml";
img[align="left" i] { margin-right: 3px; }
img[align="right" i] { margin-left: 3px; }
table { font-weight: initial; font-style: initial; font-variant: initial; font-size: initial;
        line-height: initial; white-space: initial; text-align: initial; }
form { margin-block-end: 1em; }
li:not(:is(dir, menu, ol, ul) li) { list-style-position: inside; }
li:not(:is(dir, menu, ol, ul) li) :is(dir, menu, ol, ul) { list-style-position: outside; }
)css";

}  // namespace

// The view is built from a pointer, so its length runs to the first null unit and the sheet must
// not contain one. The array has static storage, so the view stays valid after the call and the
// caller frees nothing. Inside the raw literal quotes and line breaks stand as written, and the
// text must not contain the closing delimiter. When editing sizes, note that heading margins are
// in em of the heading's own font size: h1 gets 0.67 times 2, or 1.34 times its parent's size.
std::u16string_view userAgentStyleSheetText() {
  return kUserAgentSheet;
}

// The sheet repeats @namespace because such a rule reaches only the sheet it stands in. Its table
// rule resets inherited font and text properties, so a table does not take them from the elements
// around it. The two li rules work as a pair, since list-style-position is inherited: an li
// outside a list gets inside, and a list within it is set back to outside. For an li holding a ul
// with its own li, the inner li fails the :not() test and inherits outside from the ul. Without
// the second rule it would inherit inside.
std::u16string_view quirksUserAgentStyleSheetText() {
  return kQuirksSheet;
}

}  // namespace WebCore
