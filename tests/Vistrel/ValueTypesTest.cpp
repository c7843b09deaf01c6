// The viewer's value types: defaults, colour texts, equality, deep copies
// of settings and page elements.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "Vistrel/WebCorePageElement.h"
#include "Vistrel/WebCoreRenderingSettings.h"

namespace value_types_test {
namespace {

// Allocates with new[], which has to be matched by delete[]. The page element's text setters below
// are given strdup memory instead, which belongs to free, so the two kinds must not be swapped.
char* arrayCopy(const char* text) {
  char* copy = new char[std::strlen(text) + 1];
  std::strcpy(copy, text);
  return copy;
}

TEST(ViewerValueTypes, ColourTextsAndEquality) {
  struct Case {
    const char* what;
    uint8_t r, g, b;
    bool make;
    const char* text;
  };
  // The first row leaves the colour as constructed, so it checks the default channels of 0x30
  // along with the empty text. In the second, 0, 10 and 255 become 00, 0a and ff: one digit is
  // padded and the letters are lower case.
  const Case cases[] = {
      {"a new colour has an empty text", 0x30, 0x30, 0x30, false, ""},
      {"createColorString pads with zeros", 0, 10, 255, true, "#000aff"},
      {"lower-case hex", 0xAB, 0xCD, 0xEF, true, "#abcdef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WebCoreColor colour;
    if (c.make) {
      colour.red = c.r, colour.green = c.g, colour.blue = c.b;
      colour.createColorString();
    }
    EXPECT_EQ(colour.red, c.r);
    EXPECT_EQ(colour.green, c.g);
    EXPECT_EQ(colour.blue, c.b);
    EXPECT_STREQ(colour.colorString, c.text);
  }
  WebCoreColor fresh, target;
  target.red = 1;
  // The text of fresh is still empty, so the one found in target afterwards can't have been
  // copied; assignment builds it from the three channels.
  target = fresh;
  EXPECT_STREQ(target.colorString, "#303030") << "assignment writes the text";
  EXPECT_EQ(target.red, 0x30);

  WebCoreColor a, b;
  a.createColorString();
  // Seven characters and the terminator. The text is deliberately no colour at all, to show that
  // comparison looks at the channels alone.
  std::strcpy(b.colorString, "#zzzzzz");
  EXPECT_TRUE(a == b) << "equal channels, different texts";
  b.blue = 0x31;
  EXPECT_TRUE(a != b);

  WebCoreColor pixel;
  pixel.red = 0x11, pixel.green = 0x22, pixel.blue = 0x33;
  VLX::Graphics::EColorByteOrder order = VLX::Graphics::eColorByteOrderBGRX;
  // The byte order names bytes from the lowest up. For BGRX, blue 0x33 is the low byte, green 0x22
  // is shifted by 8 and red 0x11 by 16, giving 0x112233; RGBX swaps red and blue. The top byte is
  // 0 in both.
  EXPECT_EQ(pixel.asUint(order), 0x112233u);
  order = VLX::Graphics::eColorByteOrderRGBX;
  EXPECT_EQ(pixel.asUint(order), 0x332211u);
}

TEST(ViewerValueTypes, SettingsDefaultsAndDeepAssignment) {
  const WebCoreRenderingSettings defaults;
  EXPECT_EQ(defaults.width, 100);
  EXPECT_EQ(defaults.height, 100);
  EXPECT_EQ(defaults.originalWidth, 100);
  EXPECT_EQ(defaults.originalHeight, 100);
  EXPECT_EQ(defaults.textAlignment, 4);
  EXPECT_EQ(defaults.additionalLineSpacing, 0);
  EXPECT_EQ(defaults.fontSize, 16);
  EXPECT_FLOAT_EQ(defaults.scale, 1.0f);
  EXPECT_EQ(defaults.subpixelRendering, 4);
  EXPECT_EQ(defaults.columnCount, 1);
  EXPECT_EQ(defaults.spaceBetweenColumns, 0);
  EXPECT_EQ(defaults.colorMode, 2);
  EXPECT_FALSE(defaults.pageAlignmentEnforced);
  EXPECT_EQ(defaults.textColor.red, 0x30);
  EXPECT_EQ(defaults.backgroundColor.blue, 0x30);
  // The text settings start as null pointers rather than empty strings, so code that reads them
  // has to allow for null.
  for (const char* text :
       {defaults.linkColor, defaults.defaultFontFace, defaults.defaultSansSerifFontFace,
        defaults.defaultMonospaceFontFace, defaults.defaultFallbackFontFace,
        defaults.fontConfigurationFile, defaults.fallbackFontConfigurationFile})
    EXPECT_EQ(text, nullptr);

  WebCoreRenderingSettings source;
  source.width = 600;
  source.columnCount = 2;
  source.scale = 1.5f;
  source.linkColor = arrayCopy("#0000ff");
  source.defaultFontFace = arrayCopy("Serif Face");
  // Changes one channel without writing the text, so the #003030 expected below can only come from
  // the assignment.
  source.textColor.red = 0;
  WebCoreRenderingSettings target;
  // The source has no sans-serif face, so assignment must release this text and leave null, not
  // keep the old value.
  target.defaultSansSerifFontFace = arrayCopy("released on assignment");
  target = source;
  EXPECT_EQ(target.width, 600);
  EXPECT_EQ(target.columnCount, 2);
  EXPECT_FLOAT_EQ(target.scale, 1.5f);
  ASSERT_NE(target.linkColor, nullptr);
  EXPECT_NE(target.linkColor, source.linkColor) << "a copy of its own";
  EXPECT_STREQ(target.linkColor, "#0000ff");
  EXPECT_STREQ(target.defaultFontFace, "Serif Face");
  EXPECT_EQ(target.defaultSansSerifFontFace, nullptr) << "null in the source stays null";
  EXPECT_STREQ(target.textColor.colorString, "#003030") << "colours assigned, texts regenerated";

  // An assignment that released its own texts before copying would read freed memory here.
  target = target;  // self-assignment changes nothing
  EXPECT_STREQ(target.linkColor, "#0000ff");

  // The copy constructor is separate from assignment and must also duplicate the texts, or two
  // objects would release the same one.
  const WebCoreRenderingSettings copied(source);
  EXPECT_NE(copied.defaultFontFace, source.defaultFontFace);
  EXPECT_STREQ(copied.defaultFontFace, "Serif Face");

  const WebCoreRenderingSettings empty;
  // Assigning settings without texts clears those the target held.
  target = empty;
  EXPECT_EQ(target.linkColor, nullptr);
  EXPECT_EQ(target.defaultFontFace, nullptr);
}

TEST(ViewerValueTypes, PageElementCopiesOwnTheirTextsAndRegions) {
  const WebCorePageElement unset;
  EXPECT_EQ(unset.type, -1);
  EXPECT_EQ(unset.tableInfo, nullptr);
  EXPECT_EQ(unset.activeRegion, nullptr);
  EXPECT_EQ(unset.getUtf8Text(), nullptr);

  TableInfo table;
  // The OR of the four fields is 0 only when each of them is 0.
  EXPECT_EQ(table.shift | table.minShift | table.maxShift | table.tablePosition, 0);
  table.tablePosition = 77;

  WebCorePageElement element;
  element.x = 3, element.y = 4, element.width = 5, element.height = 6;
  element.visibleWidth = 7, element.visibleX = 8;
  element.startPosition = 9, element.endPosition = 10;
  element.type = 5;
  // The element only points to this record. table is a local declared before the elements that
  // refer to it, so it is destroyed after them.
  element.tableInfo = &table;
  // The setters take over the pointer, so the test frees none of these texts itself.
  element.setUtf8Text(strdup("word"));
  element.setHref(strdup("brevel:/a"));
  element.setSrcValue(strdup("img.png"));
  element.setUtf8Text(strdup("words"));  // the old text is freed
  element.activeRegion = new ActiveRegionInfo;
  // Only sourceId is set, which lets the copy be checked for both cases: a text that is duplicated
  // and a targetId that stays null.
  element.activeRegion->sourceId = arrayCopy("src");
  element.activeRegion->ordinal = 2;
  element.activeRegion->isOn = true;

  WebCorePageElement copy(element);
  // 3 + 4 + 5 + 6 = 18, one check for all four fields of the box.
  EXPECT_EQ(copy.x + copy.y + copy.width + copy.height, 18);
  EXPECT_EQ(copy.visibleWidth, 7);
  EXPECT_EQ(copy.visibleX, 8);
  EXPECT_EQ(copy.startPosition, 9);
  EXPECT_EQ(copy.endPosition, 10);
  EXPECT_EQ(copy.type, 5);
  EXPECT_EQ(copy.tableInfo, &table) << "the table record is shared";
  EXPECT_STREQ(copy.getUtf8Text(), "words");
  EXPECT_NE(copy.getUtf8Text(), element.getUtf8Text());
  EXPECT_STREQ(copy.getHref(), "brevel:/a");
  EXPECT_STREQ(copy.getSrcValue(), "img.png");
  ASSERT_NE(copy.activeRegion, nullptr);
  EXPECT_NE(copy.activeRegion, element.activeRegion) << "a region of its own";
  EXPECT_NE(copy.activeRegion->sourceId, element.activeRegion->sourceId);
  EXPECT_STREQ(copy.activeRegion->sourceId, "src");
  EXPECT_EQ(copy.activeRegion->targetId, nullptr);
  EXPECT_EQ(copy.activeRegion->ordinal, 2);
  EXPECT_TRUE(copy.activeRegion->isOn);

  WebCorePageElement assigned;
  // Gives the target a text and a region of its own first, so the assignment has something to
  // release as well as something to copy.
  assigned.setUtf8Text(strdup("released"));
  assigned.activeRegion = new ActiveRegionInfo;
  assigned = element;
  EXPECT_STREQ(assigned.getUtf8Text(), "words");
  EXPECT_NE(assigned.activeRegion, element.activeRegion);
  assigned = assigned;
  EXPECT_STREQ(assigned.getUtf8Text(), "words");

  // A move hands the texts and the region over: the source keeps none.
  char* text = assigned.getUtf8Text();
  // Both addresses are noted before the move. Finding the same ones afterwards shows that the
  // objects changed hands and were not copied.
  ActiveRegionInfo* region = assigned.activeRegion;
  WebCorePageElement moved(std::move(assigned));
  EXPECT_EQ(moved.getUtf8Text(), text);
  EXPECT_EQ(moved.activeRegion, region);
  EXPECT_EQ(moved.tableInfo, &table);
  EXPECT_EQ(moved.x + moved.y + moved.width + moved.height, 18);
  // Reading the source after the move is intended: its pointers must be null, or its destructor
  // would release what moved now owns.
  EXPECT_EQ(assigned.getUtf8Text(), nullptr);
  EXPECT_EQ(assigned.getHref(), nullptr);
  EXPECT_EQ(assigned.activeRegion, nullptr);
  WebCorePageElement target;
  target.setHref(strdup("released"));
  target.activeRegion = new ActiveRegionInfo;
  // Move assignment onto an element that already owns a text and a region: those are released, and
  // the pair noted in text and region changes hands a second time.
  target = std::move(moved);
  EXPECT_EQ(target.getUtf8Text(), text);
  EXPECT_EQ(target.activeRegion, region);
  EXPECT_STREQ(target.getHref(), "brevel:/a");
  EXPECT_EQ(moved.getSrcValue(), nullptr);
  // Destroying them all releases each region and text once (the
  // sanitizer build reports a double or missing release).
}

}  // namespace
}  // namespace value_types_test
