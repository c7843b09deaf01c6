/*
 * Supplies the JavaScript that is run in a laid-out document to clear floats at page breaks,
 * rebuild ruby text, pad the end of the body and size images, plus one test that recognises the
 * attributes the image scripts leave behind. The scripts share no variables they rely on; what one
 * run has to tell a later one is kept in attributes on the elements. For images the order matters:
 * the snapshot saves or restores the book's values, the screen scaling sets a zoom, and the fit
 * reads both results. Texts with conversions are printf formats, so a literal percent sign in them
 * is doubled.
 */
#include "hooks/DocumentScriptTexts.h"

#include <algorithm>
#include <iterator>

namespace WebCore {

// Sets an inline clear on each marked element, so that it starts below floats that come before it
// instead of beside them, where a break would also cut through the float. The value is compared
// exactly, so an element marked "Always" is passed over. Running it again writes the same value
// and changes nothing. There is no function around the code, so pageBreaks and i become globals of
// the page, and the leading newline keeps the first statement apart from script text put in front
// of it.
const char kPageBreakClearingScript[] =
    "\nvar pageBreaks = document.querySelectorAll('[data-NrvnPageBreak=\"always\"]');\n"
    "for (var i = 0; i < pageBreaks.length; i++) {\n"
    "   pageBreaks[i].style.clear = 'both';\n"
    "}\n";

// First half of a pair that makes the engine lay out ruby text afresh: with display none the body
// loses its renderers, and showing it again builds new ones. The engine has to update style or
// layout between the two scripts, otherwise the two writes collapse into one and nothing is
// rebuilt. Renderer pointers taken before this step must not be used after it. A document without
// a ruby element is left alone and pays for no second layout.
const char kRubyRefreshHideScript[] =
    "var ruby_tags = document.getElementsByTagName('ruby');if (ruby_tags.length > 0) {    var s = "
    "document.body.style;    s.setProperty('display','none');}";
// Second half of the pair, to be run after the hiding script; without it the body of a document
// with ruby stays invisible. Both halves make the same test, so a document the first one skipped
// is skipped here too, as long as no ruby element is added or removed in between. The body gets an
// inline display of block whatever it had before, and that inline value wins over ordinary style
// sheet rules from then on.
const char kRubyRefreshShowScript[] =
    "var ruby_tags = document.getElementsByTagName('ruby');if (ruby_tags.length > 0) {    var s = "
    "document.body.style;    s.setProperty('display','block');}";

// The id consists of letters only, so it can stand inside the single quotes of a script without
// escaping. The two filler formats below find the element by id alone: a filler is removed only
// when the removing script is given the same id as the appending one.
const char kFillerId[] = "nrvnSpace";

// Takes one argument, the id. When no element has that id the script does nothing, so it may run
// before any filler was added or twice in a row. Removing a single element is enough because the
// appending script never adds a second one with the same id. To change the size of a filler, run
// this first: with a filler of 120 pixels in place, appending one of 300 leaves the 120 as they
// are.
const char kRemoveFillerScriptFormat[] =
    "var e = document.getElementById('%s');if (e) {e.parentNode.removeChild(e);}";

// Takes three arguments in this order: the id, the same id again, and the size as an int in
// pixels. The size goes along the direction in which the pages follow each other: 300 makes the
// div 300px wide in a vertical-rl body and 300px high in any other. Opacity 0 and the missing
// border and outline keep it unseen while it still takes up room. Clearing both sides puts it past
// trailing floats, so its size is added after them and does not run alongside. An existing element
// with the id makes the script a no-op.
const char kAppendFillerScriptFormat[] =
    "var e = document.getElementById('%s');if (!e) {var body = document.body;var cs = "
    "document.defaultView.getComputedStyle(body, null);var writingMode = "
    "cs.getPropertyValue('-webkit-writing-mode');var div = document.createElement('div');div.id = "
    "'%s';var sizeToAdd = '%dpx';if (writingMode == 'vertical-rl') {   div.style.width = "
    "sizeToAdd;} else {   div.style.height = sizeToAdd;}div.style.opacity = "
    "0;div.style.border = 'none';div.style.outline = 'none';div.style.clear = "
    "'both';document.body.appendChild(div);}";

// Style sheets back on and moved styles back, then, when the content runs
// wider than the window by more than a character, the book's styles off.
const char kOrthogonalModesScript[] = R"JS((function () {
  var sheets = document.styleSheets;
  var all = document.getElementsByTagName('*');
  var i;
  for (i = 0; i < sheets.length; i++) sheets[i].disabled = false;
  for (i = 0; i < all.length; i++) {
    if (all[i].hasAttribute('data-style')) {
      all[i].setAttribute('style', all[i].getAttribute('data-style'));
      all[i].removeAttribute('data-style');
    }
  }
  var body = document.body;
  var size = parseFloat(document.defaultView.getComputedStyle(body, null)
      .getPropertyValue('font-size')) || 0;
  if (window.innerWidth + size < document.documentElement.scrollWidth) {
    for (i = 0; i < sheets.length; i++) sheets[i].disabled = true;
    for (i = 0; i < all.length; i++) {
      if (all[i].hasAttribute('style')) {
        all[i].setAttribute('data-style', all[i].getAttribute('style'));
        all[i].removeAttribute('style');
      }
    }
  }
})();)JS";

// The image properties the fit rewrites, and the attributes that keep the
// book's own values; restored when the window size changed since the fit.
// The viewer also clears a floated image the first time it is seen, so
// that no text flows beside it across a page.
#ifdef LAYOUT_HOOKS_VIEWER
#define FIRST_SEEN_IMAGE_RULE                                                           \
  "      var floated = view.getComputedStyle(image, null).getPropertyValue('float');\n" \
  "      if (floated == 'left' || floated == 'right') style.setProperty('clear', 'both', '');\n"
#else
// The macro has to expand to a string literal in both builds, because the compiler joins it with
// the raw literals on either side of it; a constant array could not stand there. Its text ends up
// in the branch for an image that has no eSty_Width yet, after the properties were saved, so it
// runs once per image. It may use the names image, style and view of the surrounding script.
#define FIRST_SEEN_IMAGE_RULE ""
#endif
// Saves inline values only, with a priority kept as text: a width of 50% set as important is
// stored as "50% !important", and restoring finds the marker at index 3 and splits it there. Unset
// properties are stored as "_empty_", since the presence of eSty_Width marks an image as seen. It
// has to run before the fit, or the fitted sizes would be saved as the book's own. Restoring sets
// elementstylereseted to Yes, which lets the fit take the image again. Both scripts must build
// windowSize alike, or every run would restore. Zoom is not saved, so it survives a restore.
const char kImageStyleSnapshotScript[] =
    R"JS((function () {
  var saved = [['width', 'eSty_Width'], ['height', 'eSty_Height'],
      ['padding-left', 'eSty_padL'], ['padding-right', 'eSty_padR'],
      ['padding-top', 'eSty_padT'], ['padding-bottom', 'eSty_padB'],
      ['border-left-width', 'eSty_bordL'], ['border-right-width', 'eSty_bordR'],
      ['border-top-width', 'eSty_bordT'], ['border-bottom-width', 'eSty_bordB']];
  var body = document.body, view = document.defaultView;
  var vertical = view.getComputedStyle(body, null)
      .getPropertyValue('-webkit-writing-mode') == 'vertical-rl';
  var windowSize = vertical ? window.innerWidth + 'x' + body.offsetHeight
                            : body.offsetWidth + 'x' + window.innerHeight;
  var images = document.getElementsByTagName('img');
  for (var i = 0; i < images.length; i++) {
    var image = images[i], style = image.style, j, value;
    if (!image.hasAttribute('eSty_Width')) {
      for (j = 0; j < saved.length; j++) {
        value = style.getPropertyValue(saved[j][0]);
        if (value) {
          if (style.getPropertyPriority(saved[j][0]) == 'important') value += ' !important';
        } else {
          value = '_empty_';
        }
        image.setAttribute(saved[j][1], value);
      }
)JS" FIRST_SEEN_IMAGE_RULE
    R"JS(    } else if (image.getAttribute('previousfitwindowsize') != windowSize) {
      for (j = 0; j < saved.length; j++) {
        value = image.getAttribute(saved[j][1]);
        style.removeProperty(saved[j][0]);
        if (!value || value == '_empty_') continue;
        var important = value.indexOf(' !important');
        if (important >= 0)
          style.setProperty(saved[j][0], value.substring(0, important), 'important');
        else
          style.setProperty(saved[j][0], value, '');
      }
      image.setAttribute('elementstylereseted', 'Yes');
    }
  }
})();)JS";

// Pixel-sized images are drawn larger on screens other than the 800-pixel
// one; images sized in em by a style rule keep their size.
const char kImageScreenScalingScript[] = R"JS((function () {
  if (Math.max(screen.width, screen.height) == 800) return;
  var plain = function (value) {
    return value === null || value === '' || /^\s*\d+(\.\d+)?(px)?\s*$/.test(value);
  };
  var inEm = function (value) { return /em\s*$/.test(value || ''); };
  var view = document.defaultView;
  var images = document.getElementsByTagName('img');
  for (var i = 0; i < images.length; i++) {
    var image = images[i];
    if (image.getAttribute('handleMSSDone') == 'Y') continue;
    var rules = view.getMatchedCSSRules ? view.getMatchedCSSRules(image, '') : null;
    var em = false;
    for (var r = 0; rules && r < rules.length && !em; r++)
      em = inEm(rules[r].style.getPropertyValue('width')) ||
           inEm(rules[r].style.getPropertyValue('height'));
    if (em) continue;
    var computed = view.getComputedStyle(image, null);
    var zoom = parseFloat(computed ? computed.getPropertyValue('zoom') : '');
    if (plain(image.getAttribute('width')) && plain(image.getAttribute('height')) &&
        plain(image.style.getPropertyValue('width')) &&
        plain(image.style.getPropertyValue('height'))) {
      zoom = zoom > 0 ? zoom * 1.28 : 1.28;
      image.style.setProperty('zoom', String(zoom), '');
    }
    image.setAttribute('handleMSSDone', 'Y');
  }
})();)JS";

// The boxes between an element and the body whose sizes may follow the
// sizes of what they hold or of the floats beside them (a float, a
// positioned box, an inline block, a table part, a box that clips its
// overflow, a box of another writing mode than its parent's), each named
// by its element's name, depth and place in the current layout. The scripts
// that read sizes from one layout read an element's size again after they
// wrote one in the same box, or after they wrote a floated one. The script
// around it names the window's view `view`; the walk up ends at the body,
// known by its name.
#define CONTENT_BOXES_FUNCTION                                                                     \
  "  var contentBoxes = function (e) {\n"                                                          \
  "    var depth = 0, a, names = [];\n"                                                            \
  "    for (a = e.parentNode; a && a.nodeType == 1 && a.nodeName != 'BODY'; a = a.parentNode) "    \
  "depth++;\n"                                                                                     \
  "    for (a = e.parentNode; a && a.nodeType == 1 && a.nodeName != 'BODY'; a = a.parentNode, "    \
  "depth--) {\n"                                                                                   \
  "      var style = view.getComputedStyle(a, null);\n"                                            \
  "      var display = style.getPropertyValue('display');\n"                                       \
  "      var f = style.getPropertyValue('float');\n"                                               \
  "      var position = style.getPropertyValue('position');\n"                                     \
  "      var parent = a.parentNode;\n"                                                             \
  "      var own = (display != 'block' && display != 'list-item' && display != 'inline') ||\n"     \
  "                f == 'left' || f == 'right' || position == 'absolute' ||\n"                     \
  "                position == 'fixed' || style.getPropertyValue('overflow-x') != 'visible' ||\n"  \
  "                style.getPropertyValue('overflow-y') != 'visible' ||\n"                         \
  "                (parent && parent.nodeType == 1 &&\n"                                           \
  "                 view.getComputedStyle(parent, null).getPropertyValue('-webkit-writing-mode') " \
  "!=\n"                                                                                           \
  "                     style.getPropertyValue('-webkit-writing-mode'));\n"                        \
  "      if (own)\n"                                                                               \
  "        names.push(a.nodeName + depth + ':' + a.offsetLeft + ',' + a.offsetTop + ',' +\n"       \
  "                   a.offsetWidth + ',' + a.offsetHeight);\n"                                    \
  "    }\n"                                                                                        \
  "    return names;\n"                                                                            \
  "  };\n"                                                                                         \
  "  var floats = function (e) {\n"                                                                \
  "    for (; e && e.nodeType == 1; e = e.parentNode) {\n"                                         \
  "      var f = view.getComputedStyle(e, null).getPropertyValue('float');\n"                      \
  "      if (f == 'left' || f == 'right') return true;\n"                                          \
  "    }\n"                                                                                        \
  "    return false;\n"                                                                            \
  "  };\n"                                                                                         \
  "  var seenBoxes = {}, floatWritten = false;\n"                                                  \
  "  var measureAgain = function (boxes) {\n"                                                      \
  "    if (!boxes.length) return false;\n"                                                         \
  "    if (floatWritten) return true;\n"                                                           \
  "    for (var k = 0; k < boxes.length; k++) if (seenBoxes[boxes[k]]) return true;\n"             \
  "    return false;\n"                                                                            \
  "  };\n"                                                                                         \
  "  var wrote = function (boxes, floated) {\n"                                                    \
  "    for (var k = 0; k < boxes.length; k++) seenBoxes[boxes[k]] = true;\n"                       \
  "    if (floated) floatWritten = true;\n"                                                        \
  "  };\n"

// Every image not fitted for this window is scaled down, keeping its aspect
// ratio, to the page box less its own paddings and borders (and one line
// when text flows beside it).
const char kImageFitScriptFormat[] = R"JS((function (boxWidth, boxHeight) {
  var view = document.defaultView;
  var body = document.body;
  var bodyStyle = view.getComputedStyle(body, null);
  var vertical = bodyStyle.getPropertyValue('-webkit-writing-mode') == 'vertical-rl';
  var windowSize = vertical ? window.innerWidth + 'x' + body.offsetHeight
                            : body.offsetWidth + 'x' + window.innerHeight;
  var px = function (value) { var n = parseFloat(value); return isNaN(n) ? 0 : n; };
  var hasSibling = function (e) {
    var s;
    for (s = e.previousSibling; s; s = s.previousSibling)
      if (s.nodeType == 1 || (s.nodeType == 3 && /\S/.test(s.data))) return true;
    for (s = e.nextSibling; s; s = s.nextSibling)
      if (s.nodeType == 1 || (s.nodeType == 3 && /\S/.test(s.data))) return true;
    return false;
  };
  var inInlineChain = function (e) {
    for (; e && e.nodeType == 1 && e != body; e = e.parentNode) {
      if (view.getComputedStyle(e, null).getPropertyValue('display').indexOf('inline') != 0)
        return false;
      if (hasSibling(e)) return true;
    }
    return false;
  };
  // Read once: each image written below would otherwise lay the document
  // out again.
  var bodyExtent = vertical ? px(bodyStyle.getPropertyValue('height')) || body.offsetHeight
                            : px(bodyStyle.getPropertyValue('width')) || body.offsetWidth;
  var sizeOf = function (image) {
    var computed = view.getComputedStyle(image, null);
    if (!computed) return [image.naturalWidth, image.naturalHeight];
    return [px(computed.getPropertyValue('width')), px(computed.getPropertyValue('height'))];
  };
)JS" CONTENT_BOXES_FUNCTION R"JS(  var images = document.getElementsByTagName('img');
  // The rendered sizes are read before any image is written: each write
  // would otherwise lay the document out again for the next image's read.
  var sizes = [], boxes = [];
  for (var i = 0; i < images.length; i++) {
    var unfitted = images[i].getAttribute('elementstylereseted') != 'No';
    sizes.push(unfitted ? sizeOf(images[i]) : null);
    boxes.push(unfitted ? contentBoxes(images[i]) : []);
  }
  for (var i = 0; i < images.length; i++) {
    var image = images[i];
    if (image.getAttribute('elementstylereseted') == 'No') continue;
    var computed = view.getComputedStyle(image, null);
    var size = measureAgain(boxes[i]) ? sizeOf(image) : sizes[i];
    var width = size[0], height = size[1];
    var force = false;
    var givenWidth = image.getAttribute('width'), givenHeight = image.getAttribute('height');
    if (givenWidth !== null && givenHeight !== null && givenWidth.indexOf('%%', 1) < 0 &&
        givenHeight.indexOf('%%', 1) < 0) {
      var ratio = px(givenWidth) / px(givenHeight);
      if (px(givenWidth) > 0 && px(givenHeight) > 0 && width > 0 && height > 0 &&
          Math.abs(ratio - width / height) > 0.01) {
        if (ratio > width / height) width = Math.round(height * ratio);
        else height = Math.round(width / ratio);
        force = true;
      }
    }
    var zoom = computed ? px(computed.getPropertyValue('zoom')) : 0;
    if (!(zoom > 0)) zoom = 1;
    var fitWidth = boxWidth, fitHeight = boxHeight;
    var sides = ['left', 'right', 'top', 'bottom'];
    for (var s = 0; s < sides.length; s++) {
      var edges = ['padding-' + sides[s], 'border-' + sides[s] + '-width'];
      for (var k = 0; k < edges.length; k++) {
        var value = computed ? px(computed.getPropertyValue(edges[k])) : 0;
        // Computed values here are the unzoomed ones already: pinned as
        // they are, so that a later fit does not shrink them again.
        if (zoom != 1 && value) image.style.setProperty(edges[k], value + 'px', 'important');
        if (vertical && s < 2) fitWidth -= value;
        if (!vertical && s >= 2) fitHeight -= value;
      }
    }
    if (bodyExtent > 0) {
      if (vertical) fitHeight = Math.min(fitHeight, bodyExtent);
      else fitWidth = Math.min(fitWidth, bodyExtent);
    }
    var align = (image.getAttribute('align') || '').toLowerCase();
    if (align == 'left' || align == 'right' || floats(image) || inInlineChain(image)) {
      var line = (computed && px(computed.getPropertyValue('font-size'))) ||
                 px(bodyStyle.getPropertyValue('font-size'));
      if (vertical) fitWidth -= line;
      else fitHeight -= line;
    }
    width *= zoom;
    height *= zoom;
    if ((width > fitWidth || height > fitHeight || force) && width > 0 && height > 0 &&
        fitWidth > 0 && fitHeight > 0) {
      var w, h;
      if (width / height > fitWidth / fitHeight) {
        w = fitWidth;
        h = Math.round(height * fitWidth / width);
      } else {
        h = fitHeight;
        w = Math.round(width * fitHeight / height);
      }
      image.style.setProperty('width', (w / zoom) + 'px', 'important');
      image.style.setProperty('height', (h / zoom) + 'px', 'important');
      image.setAttribute('elementstylereseted', 'No');
    }
    image.style.setProperty('zoom', String(zoom), 'important');
    image.setAttribute('previousfitwindowsize', windowSize);
    wrote(boxes[i], floats(image));
  }
})(%d, %d);)JS";

// In vertical text a horizontal figure holding one image is as wide as it.
const char kVerticalFigureScript[] = R"JS((function () {
  var view = document.defaultView;
  var body = document.body;
)JS" CONTENT_BOXES_FUNCTION R"JS(
  var images = document.getElementsByTagName('img');
  var computedWidth = function (image) {
    return parseFloat(view.getComputedStyle(image, null).getPropertyValue('width'));
  };
  // The widths are read before any figure is written, from one layout.
  var widths = [], boxes = [];
  for (var i = 0; i < images.length; i++) {
    var image = images[i], figure = image.parentNode;
    var measured = figure && figure.nodeName == 'FIGURE' &&
                   isNaN(parseFloat(image.style.getPropertyValue('width')));
    widths.push(measured ? computedWidth(image) : NaN);
    boxes.push(measured ? contentBoxes(figure) : []);
  }
  for (var i = 0; i < images.length; i++) {
    var image = images[i], figure = image.parentNode;
    if (!figure || figure.nodeName != 'FIGURE') continue;
    var count = 0;
    for (var c = figure.firstChild; c; c = c.nextSibling) if (c.nodeName == 'IMG') count++;
    if (count != 1) continue;
    if (view.getComputedStyle(figure, null).getPropertyValue('-webkit-writing-mode') !=
        'horizontal-tb') continue;
    var width = parseFloat(image.style.getPropertyValue('width'));
    if (isNaN(width)) width = measureAgain(boxes[i]) ? computedWidth(image) : widths[i];
    var zoom = parseFloat(image.style.getPropertyValue('zoom'));
    if (zoom > 0) width *= zoom;
    if (!isNaN(width)) {
      figure.style.setProperty('width', width + 'px', '');
      wrote(boxes[i], floats(figure));
    }
  }
})();)JS";

// Expects the name in lower case. The scripts write mixed case such as eSty_padL, which
// setAttribute folds to lower case in an HTML document but keeps in an XML one, so there the
// caller has to fold it first: "esty_padl" gives true, "eSty_padL" gives false. An empty name
// gives false. The data-style attribute of the orthogonal modes script is not covered, as it
// belongs to no image script.
bool isImageScriptAttribute(std::u16string_view name) {
  // The first ten names are the saved properties of the snapshot script, in the order of its own
  // list; the next two record the state of the fit and the last one marks an image the screen
  // scaling has dealt with. An attribute added to one of those scripts needs its lower-case form
  // here, or this test will not know it. The views point at literals, so the table lives as long
  // as the program and allocates nothing.
  static constexpr std::u16string_view kNames[] = {u"esty_width",
                                                   u"esty_height",
                                                   u"esty_padl",
                                                   u"esty_padr",
                                                   u"esty_padt",
                                                   u"esty_padb",
                                                   u"esty_bordl",
                                                   u"esty_bordr",
                                                   u"esty_bordt",
                                                   u"esty_bordb",
                                                   u"previousfitwindowsize",
                                                   u"elementstylereseted",
                                                   u"handlemssdone"};
  // Compares whole names, length included, so "esty_width2" or "esty" does not match. The search
  // is linear and needs no sorted table, which leaves the entries free to be grouped by script.
  // The view is read only during the call and needs no terminating zero.
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

}  // namespace WebCore
