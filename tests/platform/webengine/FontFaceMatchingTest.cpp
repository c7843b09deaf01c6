// The traits of @font-face rules and the faces CSS font matching chooses
// among them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/webengine/CSSStyleSheet.h"
#include "platform/webengine/FontFaceMatching.h"

namespace {

using namespace WebCore;

// The descriptors as written: weight, style and width ranges, a slant at
// an angle of none being upright; a descriptor that does not read keeps the
// initial value.
TEST(FontFaceMatching, TraitsReadTheRulesDescriptors) {
  // The bounds are what the parsed traits must hold, so a range written backwards is expected in
  // rising order: "900 200" gives 200 to 900, and "125% 75%" gives 75 to 125.
  struct Case {
    const char16_t *weight, *style, *stretch;
    int weightMin, weightMax;
    bool italic;
    float stretchMin, stretchMax;
  } cases[] = {
      {u"normal", u"normal", u"normal", 400, 400, false, 100, 100},
      {u"bold", u"italic", u"condensed", 700, 700, true, 75, 75},
      {u"300", u"oblique", u"ultra-expanded", 300, 300, true, 200, 200},
      {u"100 400", u"oblique 10deg", u"50% 100%", 100, 400, true, 50, 100},
      {u"900 200", u"oblique 0deg", u"125% 75%", 200, 900, false, 75, 125},
      {u"BOLD", u"Italic", u"62.5%", 700, 700, true, 62.5f, 62.5f},
      // Not read: the initial value.
      {u"bolder", u"slanted", u"wide", 400, 400, false, 100, 100},
      {u"0", u"", u"-10%", 400, 400, false, 100, 100},
      {u"1001", u"normal", u"1 2 3", 400, 400, false, 100, 100},
      {u"400 x", u"normal", u"75", 400, 400, false, 100, 100},
  };
  for (const Case& c : cases) {
    FontFaceDescriptors d;
    d.weight = c.weight, d.style = c.style, d.stretch = c.stretch;
    // The range is A to Z, so 'A' (0x41) lies on its first code point and 'a' (0x61) outside it.
    // It is the same for each row, which shows that a descriptor that does not read leaves the
    // ranges in force.
    d.unicodeRanges = {{0x41, 0x5A}};
    const FontFaceTraits t = fontFaceTraits(d);
    // Names the row in the message of any check below that fails.
    SCOPED_TRACE(toUTF8(d.weight) + " / " + toUTF8(d.style) + " / " + toUTF8(d.stretch));
    EXPECT_EQ(t.weightMin, c.weightMin);
    EXPECT_EQ(t.weightMax, c.weightMax);
    EXPECT_EQ(t.italic, c.italic);
    EXPECT_EQ(t.stretchMin, c.stretchMin);
    EXPECT_EQ(t.stretchMax, c.stretchMax);
    EXPECT_TRUE(t.covers('A'));
    EXPECT_FALSE(t.covers('a'));
  }
}

// Builds traits directly, without parsing. The defaults are upright and 100% wide, so a list can
// vary one property and leave the others tied.
FontFaceTraits face(int weightMin, int weightMax, bool italic = false, float stretchMin = 100,
                    float stretchMax = 100) {
  FontFaceTraits t;
  t.weightMin = weightMin, t.weightMax = weightMax, t.italic = italic;
  t.stretchMin = stretchMin, t.stretchMax = stretchMax;
  return t;
}

// The width first, then the slant, then the weight, each in the order CSS
// font matching tries them; faces of one style all, the last declared
// first; of styles that match as well, the first declared.
TEST(FontFaceMatching, TheWidthThenTheSlantThenTheWeightChooseTheFaces) {
  // The gap between 300 and 600 separates the search orders: 400 and 500 find nothing up to 500
  // and turn lighter to 300, while 550 goes up to 600.
  const std::vector<FontFaceTraits> weights = {face(300, 300), face(600, 600), face(800, 800)};
  // 450 is 50 away from both ranges, so distance cannot decide. Weights from 450 up to 500 are
  // tried before lighter ones, and the second range starts at 500.
  const std::vector<FontFaceTraits> ranges = {face(100, 400), face(500, 900)};
  // Each face has the weight that the other slant's request asks for, so a matcher that took
  // weight before slant would fail both rows.
  const std::vector<FontFaceTraits> slants = {face(400, 400, true), face(700, 700)};
  // 100% is 25 away from either face, which leaves the choice to the rule that tries narrower
  // widths first.
  const std::vector<FontFaceTraits> widths = {face(400, 400, false, 75, 75),
                                              face(400, 400, false, 125, 125)};
  FontFaceTraits digits = face(400, 400);
  digits.ranges = {{'0', '9'}};
  // Faces 0, 1 and 3 share one style, since character ranges do not set styles apart. The bold
  // face 2 is left out, which gives {3, 1, 0}.
  const std::vector<FontFaceTraits> segments = {face(400, 400), digits, face(700, 700),
                                                face(400, 400)};
  // Both faces hold 400, but their weight ranges differ, so they count as two styles and only
  // index 0 comes back, not {1, 0}.
  const std::vector<FontFaceTraits> ties = {face(100, 400), face(400, 400)};
  struct Case {
    const char* what;
    // A reference to one of the lists above, which must outlive the table.
    const std::vector<FontFaceTraits>& faces;
    int weight;
    bool italic;
    float stretch;
    // Positions in the list passed in, compared in order as well as in content.
    std::vector<size_t> chosen;
  } cases[] = {
      {"400: lighter before heavier past 500", weights, 400, false, 100, {0}},
      {"500: the same", weights, 500, false, 100, {0}},
      {"550: heavier first", weights, 550, false, 100, {1}},
      {"700: heavier first", weights, 700, false, 100, {2}},
      {"900: lighter when none heavier", weights, 900, false, 100, {2}},
      {"200: heavier when none lighter", weights, 200, false, 100, {0}},
      {"350: lighter first", weights, 350, false, 100, {0}},
      {"450 lies nearer the range up to 500", ranges, 450, false, 100, {1}},
      {"400 within the first range", ranges, 400, false, 100, {0}},
      {"italic before the weight", slants, 700, true, 100, {0}},
      {"upright before the weight", slants, 400, false, 100, {1}},
      {"100%: narrower first", widths, 400, false, 100, {0}},
      {"112.5%: wider first", widths, 400, false, 112.5f, {1}},
      {"50%: wider when none narrower", widths, 400, false, 50, {0}},
      {"every face of the style, the last first", segments, 400, false, 100, {3, 1, 0}},
      {"a tie of two styles: the first", ties, 400, false, 100, {0}},
  };
  for (const Case& c : cases) {
    std::vector<const FontFaceTraits*> faces;
    for (const FontFaceTraits& f : c.faces) faces.push_back(&f);
    EXPECT_EQ(matchFontFaces(faces, c.weight, c.italic, c.stretch), c.chosen) << c.what;
  }
  // With no faces there is no index to fall back on.
  EXPECT_TRUE(matchFontFaces({}, 400, false, 100).empty());
}

}  // namespace
