// image/svg+xml documents: the XML parse into the tree, the root svg
// element and its sizes, and what the parse refuses to do.
#include <gtest/gtest.h>

#include <string>

#include "PaintTestSupport.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/SVGDocumentParser.h"
#include "platform/webengine/SVGLength.h"
#include "platform/webengine/SVGSVGElement.h"

namespace {

using namespace WebCore;
using paint_test::PicturePage;

// The attributes are pasted in raw, so each caller quotes their values itself. The namespace is
// fixed here because rootOf finds no root in a bare svg element without it.
std::string svg(const std::string& attributes, const std::string& body = "") {
  return "<svg xmlns='http://www.w3.org/2000/svg' " + attributes + ">" + body + "</svg>";
}

// Spaces around a length are accepted but not between number and unit, so " 10.7 " parses and "10
// px" does not. A number too large for a float, such as 1e999, is refused rather than stored as
// infinity.
TEST(SVGLength, ReadsNumbersWithTheirUnits) {
  // The last column is what value(200, 16) returns: 50% of 200 is 100, 2em is 2 x 16 = 32, and an
  // ex counts as half the font size, so 2ex is 16.
  const struct {
    const char16_t* text;
    bool ok;
    SVGLength::Unit unit;
    float value, userUnits;  // userUnits with a view of 200 and 16 px font
  } cases[] = {
      {u"10", true, SVGLength::Number, 10, 10},
      {u" 10.7 ", true, SVGLength::Number, 10.7f, 10.7f},
      {u"-2.5e1px", true, SVGLength::Px, -25, -25},
      {u"50%", true, SVGLength::Percentage, 50, 100},
      {u"1in", true, SVGLength::In, 1, 96},
      {u"2.54cm", true, SVGLength::Cm, 2.54f, 96},
      {u"25.4mm", true, SVGLength::Mm, 25.4f, 96},
      {u"72pt", true, SVGLength::Pt, 72, 96},
      {u"1pc", true, SVGLength::Pc, 1, 16},
      {u"2em", true, SVGLength::Ems, 2, 32},
      {u"2ex", true, SVGLength::Exs, 2, 16},
      {u".5", true, SVGLength::Number, 0.5f, 0.5f},
      {u"", false, SVGLength::Number, 0, 0},
      {u"px", false, SVGLength::Number, 0, 0},
      {u"10 px", false, SVGLength::Number, 0, 0},
      {u"10furlongs", false, SVGLength::Number, 0, 0},
      {u"1e999", false, SVGLength::Number, 0, 0},
      {u"auto", false, SVGLength::Number, 0, 0},
  };
  for (const auto& c : cases) {
    // A new length for each row, so that a refused text is checked against the untouched starting
    // state, the number 0, and not against the row before.
    SVGLength length;
    EXPECT_EQ(length.setValueAsString(c.text), c.ok);
    if (!c.ok) {
      EXPECT_EQ(length.unitType(), SVGLength::Number);  // unchanged
      EXPECT_EQ(length.valueInSpecifiedUnits(), 0);
      continue;
    }
    EXPECT_EQ(length.unitType(), c.unit);
    EXPECT_FLOAT_EQ(length.valueInSpecifiedUnits(), c.value);
    // Compared with a tolerance, as 2.54 and 25.4 have no exact float and their conversion may
    // miss 96 by a little.
    EXPECT_NEAR(length.value(200, 16), c.userUnits, 1e-3);
  }
  // Only a percentage has a fraction to give: 25% is 0.25, while 25px yields 0.
  EXPECT_FLOAT_EQ(SVGLength(25, SVGLength::Percentage).valueAsPercentage(), 0.25f);
  EXPECT_FLOAT_EQ(SVGLength(25, SVGLength::Px).valueAsPercentage(), 0);
}

// The root sizes as a picture reports them: lengths in user units truncated
// toward zero, percentages of the view (the frame's view, else the
// picture's viewBox, else 300 x 150), a missing size as 100%.
TEST(SVGRoot, SizesTable) {
  // The unit column is that of the width alone. Truncation shows in 10mm, which is 37.8 and gives
  // 37, and in 25% of 150, which is 37.5 and gives 37. A width that does not parse counts as
  // missing, so 'wide' becomes 100% of 300, and a viewBox with a negative height is ignored as a
  // whole.
  const struct {
    const char* attributes;
    int viewWidth, viewHeight;  // 0: no view
    int width, height;
    SVGLength::Unit unit;
  } cases[] = {
      {"width='120px' height='80px'", 0, 0, 120, 80, SVGLength::Px},
      {"width='10.7' height='20.9'", 0, 0, 10, 20, SVGLength::Number},
      {"width='-3.7' height='5'", 0, 0, -3, 5, SVGLength::Number},
      {"width='1in' height='10mm'", 0, 0, 96, 37, SVGLength::In},
      {"width='50%' height='25%'", 600, 800, 300, 200, SVGLength::Percentage},
      {"width='50%' height='25%'", 0, 0, 150, 37, SVGLength::Percentage},
      {"width='100%' height='100%' viewBox='0 0 1100 1700'", 0, 0, 1100, 1700,
       SVGLength::Percentage},
      {"width='100%' height='100%' viewBox='0 0 1100 1700'", 600, 800, 600, 800,
       SVGLength::Percentage},
      {"", 0, 0, 300, 150, SVGLength::Percentage},
      {"viewBox='0,0,40,30'", 0, 0, 40, 30, SVGLength::Percentage},
      {"viewBox='0 0 40 -30'", 0, 0, 300, 150, SVGLength::Percentage},
      {"width='wide' height='2em'", 0, 0, 300, 32, SVGLength::Percentage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    PicturePage page(svg(c.attributes), "image/svg+xml", c.viewWidth, c.viewHeight);
    std::optional<SVGSVGElement> root = SVGSVGElement::rootOf(page.document());
    // Stops the whole test, not just this row, because the lines below dereference root.
    ASSERT_TRUE(root);
    EXPECT_EQ(root->intrinsicWidth(), c.width);
    EXPECT_EQ(root->intrinsicHeight(), c.height);
    EXPECT_EQ(root->width().unitType(), c.unit);
    // The relative width is the resolved size, not the percentage: 50% of a 600 view gives 300. An
    // absolute width such as 1in reports 0 here.
    EXPECT_EQ(root->relativeWidthValue(), c.unit == SVGLength::Percentage ? c.width : 0);
  }
}

// The namespace decides, not the prefix: s:svg bound to the SVG namespace is a root, a plain svg
// without one is not. Input that fails to parse must give no root either.
TEST(SVGRoot, OnlyAnSVGNamespaceSvgIsARoot) {
  const struct {
    const char* markup;
    bool root;
  } cases[] = {
      {"<svg xmlns='http://www.w3.org/2000/svg' width='5' height='5'/>", true},
      {"<?xml version='1.0' encoding='UTF-8'?>\n<!-- a picture -->\n"
       "<s:svg xmlns:s='http://www.w3.org/2000/svg' width='5'/>",
       true},
      {"<svg width='5' height='5'/>", false},  // no namespace
      {"<html xmlns='http://www.w3.org/1999/xhtml'/>", false},
      {"<g xmlns='http://www.w3.org/2000/svg'/>", false},
      {"<svg xmlns='http://www.w3.org/2000/svg'><g></svg>", false},  // not well-formed
      {"", false},
      {"\x89PNG\r\n\x1a\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markup);
    PicturePage page(c.markup);
    EXPECT_EQ(SVGSVGElement::rootOf(page.document()).has_value(), c.root);
  }
}

TEST(SVGDocument, NamespacesAttributesTextAndCData) {
  PicturePage page(
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
      "xmlns:ed='urn:editor' viewBox='0 0 10 10'>"
      "<ed:guide ed:x='1'/><foreignObject><p xmlns='http://www.w3.org/1999/xhtml'>hi</p>"
      "</foreignObject><image xlink:href='a.png' width='4'/>"
      "<style><![CDATA[rect{fill:red}]]></style><text>a&amp;b</text></svg>");
  Element* root = page.document()->documentElement();
  ASSERT_TRUE(root);
  std::string names;
  // Walks the tree in document order and stays below root, so one string checks both the nesting
  // order and the content.
  for (Node* n = root; n; n = n->traverseNextNode(root)) {
    if (n->nodeType() == Node::ELEMENT_NODE) {
      auto* e = static_cast<Element*>(n);
      names += WebCore::toUTF8(e->localName());
      // Only XHTML elements are marked; SVG ones and those of the urn:editor namespace look the
      // same here, the latter told apart by the prefix kept in their name.
      names += e->elementNamespace() == Namespace::HTML ? "(html) " : " ";
    } else if (n->isTextNode()) {
      names += "'" + WebCore::toUTF8(static_cast<CharacterData*>(n)->data()) + "' ";
    }
  }
  EXPECT_EQ(names,
            "svg ed:guide foreignObject p(html) 'hi' image style 'rect{fill:red}' text 'a&b' ");
  Element* image = page.document()->getElementsByTagName(u"image").at(0);
  // The attribute is looked up by its name as written, prefix included.
  EXPECT_EQ(WebCore::toUTF8(image->getAttribute(u"xlink:href")), "a.png");
  EXPECT_EQ(WebCore::toUTF8(root->getAttribute(u"viewBox")), "0 0 10 10");
}

// The parse reads no file and no network: an external entity stays
// unresolved, and the document's own entities expand without blowing up.
TEST(SVGDocument, ExternalEntitiesAreNeverLoadedAndExpansionIsBounded) {
  PicturePage page(
      "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY secret SYSTEM 'file:///etc/passwd'>"
      "<!ENTITY name 'crane'>]><svg xmlns='http://www.w3.org/2000/svg'>"
      "<text>&secret;|&name;</text></svg>");
  Element* root = page.document()->documentElement();
  ASSERT_TRUE(root);
  const std::string text = WebCore::toUTF8(root->textContent());
  // A password file has an entry starting with "root:", so its absence shows that the file was not
  // pulled in.
  EXPECT_EQ(text.find("root:"), std::string::npos);
  EXPECT_NE(text.find("crane"), std::string::npos);

  // Eleven levels of ten references each: 10^11 copies if expanded.
  std::string laughs = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a0 'lol'>";
  // Each entity holds ten references to the one before, so a1 stands for 10 copies of 'lol', a2
  // for 100 and a11 for 10^11.
  for (int i = 1; i < 12; ++i) {
    std::string ten;
    for (int k = 0; k < 10; ++k) ten += "&a" + std::to_string(i - 1) + ";";
    laughs += "<!ENTITY a" + std::to_string(i) + " '" + ten + "'>";
  }
  laughs += "]><svg xmlns='http://www.w3.org/2000/svg'><text>&a11;</text></svg>";
  PicturePage bomb(laughs);
  const Element* bombRoot = bomb.document()->documentElement();
  // Both outcomes are accepted: the parse may refuse the document, leaving no root, or keep it
  // with its text within the limit.
  if (bombRoot) {
    EXPECT_LE(bombRoot->textContent().size(), kMaxSVGEntityTextBytes);
  }
}

TEST(SVGDocument, NestingPastTheParsersLimitIsRefusedWhole) {
  // No whitespace goes between the tags, so the first child of each element is the next g and not
  // a text node; the count below relies on that.
  auto nested = [](int depth) {
    std::string markup = "<svg xmlns='http://www.w3.org/2000/svg'>";
    for (int i = 0; i < depth; ++i) markup += "<g>";
    for (int i = 0; i < depth; ++i) markup += "</g>";
    return markup + "</svg>";
  };
  PicturePage kept(nested(200));
  Element* root = kept.document()->documentElement();
  ASSERT_TRUE(root);
  int depth = 0;
  for (Node* n = root; n; n = n->firstChild()) ++depth;
  // The svg element itself plus 200 groups.
  EXPECT_EQ(depth, 201);
  PicturePage refused(nested(100000));
  // Too deep a document leaves no element at all, not a tree cut off at the limit.
  EXPECT_FALSE(refused.document()->documentElement());
}

TEST(SVGDocument, HTMLStillParsesAsHTMLThroughTheWriter) {
  // The unquoted attribute and the unclosed p would fail as XML, so finding them in the tree
  // proves that the HTML parser ran.
  PicturePage page("<p id=x>text", "text/html");
  ASSERT_TRUE(page.document()->body());
  EXPECT_TRUE(page.document()->getElementById(u"x"));
  EXPECT_FALSE(SVGSVGElement::rootOf(page.document()));
  // Parsing straight into a document replaces what it held.
  EXPECT_TRUE(parseSVGDocument(*page.document(), svg("width='3'")));
  EXPECT_TRUE(SVGSVGElement::rootOf(page.document()));
  // A failed parse also drops the old content: the svg root from the call before is gone, so a
  // caller cannot fall back on it.
  EXPECT_FALSE(parseSVGDocument(*page.document(), "<svg"));
  EXPECT_FALSE(page.document()->documentElement());
}

}  // namespace
