// CSS 2D transforms as matrices, from values parsed by the engine's own
// property parser, and the transformation of a box around its origin.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PaintTestSupport.h"
#include "platform/webengine/CSSPropertyParser.h"
#include "platform/webengine/CSSTokenizer.h"
#include "platform/webengine/TransformOperations.h"

namespace {

using namespace WebCore;

CSSValue parsedValue(CSSPropertyID id, std::u16string_view text) {
  const std::vector<CSSToken> tokens = tokenizeCSS(text);  // ends with EndOfFile
  std::vector<CSSProperty> out;
  EXPECT_TRUE(parseCSSPropertyValue(id, tokens.data(), tokens.data() + tokens.size() - 1, false,
                                    CSSParserContext(), out));
  return out.empty() ? CSSValue::ident(u"none") : out[0].value;
}

CSSValue parsedTransform(std::u16string_view text) {
  return parsedValue(CSSPropertyTransform, text);
}

void expectNear(const AffineTransform& got, const AffineTransform& want) {
  EXPECT_NEAR(got.a, want.a, 1e-9);
  EXPECT_NEAR(got.b, want.b, 1e-9);
  EXPECT_NEAR(got.c, want.c, 1e-9);
  EXPECT_NEAR(got.d, want.d, 1e-9);
  EXPECT_NEAR(got.e, want.e, 1e-9);
  EXPECT_NEAR(got.f, want.f, 1e-9);
}

// A page of size x size pixels holding the body, painted.
std::unique_ptr<ImageBuffer> paintedPage(const std::string& body, int size = 100) {
  paint_test::PicturePage page(
      "<!DOCTYPE html><html><body style='margin:0'>" + body + "</body></html>", "text/html", size,
      size, "brevel:/book/text/page.html");
  return page.paintView(size, size);
}

TEST(Transforms, FunctionsMultiplyInOrder) {
  const double r = std::sqrt(0.5);
  const struct {
    const char16_t* text;
    AffineTransform matrix;
  } cases[] = {
      {u"none", {}},
      {u"translate(10px, 20px)", {1, 0, 0, 1, 10, 20}},
      {u"translateX(5px) translateY(-3px)", {1, 0, 0, 1, 5, -3}},
      {u"scale(2)", {2, 0, 0, 2, 0, 0}},
      {u"scale(2, 0.5)", {2, 0, 0, 0.5, 0, 0}},
      {u"rotate(90deg)", {0, 1, -1, 0, 0, 0}},
      {u"rotate(0.25turn)", {0, 1, -1, 0, 0, 0}},
      {u"rotate(45deg)", {r, r, -r, r, 0, 0}},
      {u"skewX(45deg)", {1, 0, 1, 1, 0, 0}},
      {u"matrix(1, 2, 3, 4, 5, 6)", {1, 2, 3, 4, 5, 6}},
      // Translate first in the list: applied last to the point.
      {u"translate(10px) scale(2)", {2, 0, 0, 2, 10, 0}},
      {u"scale(2) translate(10px)", {2, 0, 0, 2, 20, 0}},
      {u"translate(10px) rotateX(30deg)", {1, 0, 0, 1, 10, 0}},  // 3D: left out
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    expectNear(transformMatrix(parsedTransform(c.text)), c.matrix);
  }
}

TEST(Transforms, AnInverseUndoesAndAFlatteningHasNone) {
  const AffineTransform turned =
      transformMatrix(parsedTransform(u"rotate(30deg) scale(2, 0.5) "
                                      u"translate(7px, -3px) skewX(10deg)"));
  AffineTransform back;
  ASSERT_TRUE(turned.inverse(back));
  expectNear(back * turned, AffineTransform{});
  expectNear(turned * back, AffineTransform{});
  for (const char16_t* flat : {u"scale(0)", u"scaleX(0)", u"matrix(1, 2, 2, 4, 5, 6)"}) {
    AffineTransform untouched{1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(transformMatrix(parsedTransform(flat)).inverse(untouched));
    expectNear(untouched, AffineTransform{1, 2, 3, 4, 5, 6});
  }
}

TEST(Transforms, PercentagesAreOfTheBoxAndOriginsMoveTheCentre) {
  const CSSValue half = parsedTransform(u"translate(50%, -25%)");
  expectNear(transformMatrix(half, 200, 80), {1, 0, 0, 1, 100, -20});
  // Without a box, as a number (the computed value of a style with no
  // layout).
  expectNear(transformMatrix(half), {1, 0, 0, 1, 50, -25});
  // A half turn around the centre of a 100 x 50 box maps the box onto
  // itself: (0, 0) goes to (100, 50).
  const AffineTransform turned =
      transformAroundOrigin(transformMatrix(parsedTransform(u"rotate(180deg)")), 50, 25);
  EXPECT_NEAR(turned.e, 100, 1e-9);
  EXPECT_NEAR(turned.f, 50, 1e-9);
  EXPECT_TRUE(transformAroundOrigin(AffineTransform{}, 7, 9).isIdentity());
}

TEST(Transforms, OriginNamesAPointOfTheBox) {
  // A 200 x 80 box.
  const struct {
    const char16_t* text;
    double x, y;
  } cases[] = {
      {u"center", 100, 40},
      {u"left", 0, 40},
      {u"top", 100, 0},
      {u"bottom", 100, 80},
      {u"right bottom", 200, 80},
      {u"top left", 0, 0},
      {u"bottom right", 200, 80},
      {u"center top", 100, 0},
      {u"25% 75%", 50, 60},
      {u"10px 20px", 10, 20},
      {u"0 0", 0, 0},
      {u"-10px 150%", -10, 120},
      {u"left 30px", 0, 30},
      {u"30px bottom", 30, 80},
      {u"left top 5px", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    const CSSValue origin = parsedValue(CSSPropertyTransformOrigin, c.text);
    const FloatPointD p = transformOriginPoint(&origin, 200, 80);
    EXPECT_NEAR(p.x, c.x, 1e-9);
    EXPECT_NEAR(p.y, c.y, 1e-9);
  }
  // Not a place: the declaration is dropped.
  for (const char16_t* text :
       {u"left right", u"top bottom", u"30px left", u"top 5px", u"sideways", u"1px 2px 3%"}) {
    const std::vector<CSSToken> tokens = tokenizeCSS(text);
    std::vector<CSSProperty> out;
    EXPECT_FALSE(parseCSSPropertyValue(CSSPropertyTransformOrigin, tokens.data(),
                                       tokens.data() + tokens.size() - 1, false, CSSParserContext(),
                                       out));
  }
  const FloatPointD unset = transformOriginPoint(nullptr, 200, 80);
  EXPECT_EQ(unset.x, 100);
  EXPECT_EQ(unset.y, 40);
}

// A red 40 x 40 square at (20, 20) halved around its origin: where the
// painted square lands.
TEST(Transforms, PaintedBoxesScaleAroundTheirOrigin) {
  using namespace paint_test;
  const struct {
    const char* origin;
    IntRect red;
  } cases[] = {
      {"", {30, 30, 20, 20}},
      {"transform-origin:left top", {20, 20, 20, 20}},
      {"transform-origin:bottom right", {40, 40, 20, 20}},
      {"transform-origin:10px 100%", {25, 40, 20, 20}},
      {"transform-origin:0 50%", {20, 30, 20, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin);
    const std::unique_ptr<ImageBuffer> bitmap =
        paintedPage(std::string("<div style='position:absolute;left:20px;top:20px;width:40px;"
                                "height:40px;background:#f00;transform:scale(0.5);") +
                    c.origin + "'></div>");
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(countPixels(*bitmap, colors::kRed, c.red), 400);
    EXPECT_EQ(countPixels(*bitmap, colors::kRed), 400);
  }
}

// A transformed box holds the absolutely positioned and fixed boxes inside
// it, which move with it: a 20 x 20 square at (10, 10) in a box translated
// to (50, 30), as Chromium paints it (they were placed against the page and
// drawn untransformed).
TEST(Transforms, ATransformedBoxHoldsThePositionedBoxesInside) {
  using namespace paint_test;
  for (const char* position : {"absolute", "fixed"}) {
    SCOPED_TRACE(position);
    const std::unique_ptr<ImageBuffer> bitmap = paintedPage(
        std::string("<div style='margin:20px 0 0 40px;width:60px;height:60px;"
                    "transform:translate(10px,10px)'><p style='margin:0'><span style='position:") +
            position +
            ";left:10px;top:10px;width:20px;height:20px;background:#f00'></span></p></div>",
        150);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(countPixels(*bitmap, colors::kRed, {60, 40, 20, 20}), 400);
    EXPECT_EQ(countPixels(*bitmap, colors::kRed), 400);
  }
}

// What a transform brings into the painted area is painted though layout
// put it outside (its lines and boxes were left out as lying below the
// page): a square laid out at y 200 moved up, or turned over from the right
// of the page, and a line of text moved up from below.
TEST(Transforms, ContentBroughtIntoThePageIsPainted) {
  using namespace paint_test;
  const struct {
    const char* what;
    const char* box;
    IntRect red;
  } cases[] = {
      {"moved up", "margin-top:200px;transform:translateY(-180px)", {10, 20, 20, 20}},
      {"turned over around a point of the page",
       "position:absolute;left:150px;top:10px;transform:rotate(180deg);"
       "transform-origin:-50px 10px",
       {40, 10, 20, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<ImageBuffer> bitmap = paintedPage(
        std::string("<div style='margin-left:10px;width:20px;height:20px;background:#f00;") +
        c.box + "'></div>");
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(countPixels(*bitmap, colors::kRed, c.red), 400);
  }
  const std::unique_ptr<ImageBuffer> bitmap = paintedPage(
      "<p style='margin:300px 0 0;transform:translateY(-290px);color:#f00;"
      "font:20px/20px DejaVu Sans'>XXXX</p>");
  ASSERT_TRUE(bitmap);
  EXPECT_GT(countPixels(*bitmap, colors::kRed, {0, 10, 100, 20}), 50);
}

}  // namespace
