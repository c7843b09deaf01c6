// The version-8 viewer's helpers shared with its pages: page-size
// defaults, colour texts, and the conversion of rendering settings into
// the viewer library's settings.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "VLX/Graphics/RGBColor.h"
#include "VLX/Reader/RenderingSettings.h"
#include "VLX/ReaderInternal/DocumentViewerWebCore.h"
#include "support/CapturedStdout.h"
#include "support/fixturekind/FixtureDocument.h"

namespace viewer_settings_webcore_test {
namespace {

using VLX::Graphics::RGBColor;
using VLX::Reader::IRenderingSettings;
using VLX::ReaderInternal::DocumentViewerWebCore;

struct Info : fixturekind::FixtureInfo {
  bool fixed = false;
  int width = 0, height = 0;
  bool isFixedLayout() const override { return fixed; }
  int getOriginalWidth() const override { return width; }
  int getOriginalHeight() const override { return height; }
};

TEST(DocumentViewerWebCore, OriginalSizeDefaultsAndColourTexts) {
  // Each dimension is judged alone, and zero counts as missing just as a negative does: -3 x 1
  // gives the default width 800 but keeps the height 1.
  const struct {
    int width, height, wantWidth, wantHeight;
  } sizes[] = {{0, 0, 800, 1200}, {-3, 1, 800, 1}, {1, -1, 1, 1200}, {600, 900, 600, 900}};
  for (const auto& s : sizes) {
    Info info;
    info.width = s.width;
    info.height = s.height;
    EXPECT_EQ(VLX::ReaderInternal::getOriginalWidthOrDefault(info), s.wantWidth);
    EXPECT_EQ(VLX::ReaderInternal::getOriginalHeightOrDefault(info), s.wantHeight);
  }
  const struct {
    unsigned char r, g, b;
    // Two lower-case digits per channel with leading zeros kept, so 0x0a, 0xb0, 0x07 reads
    // #0ab007.
    const char* text;
  } colours[] = {{0, 0, 0, "#000000"}, {255, 255, 255, "#ffffff"}, {0x0a, 0xb0, 0x07, "#0ab007"}};
  for (const auto& c : colours) {
    // The text is a new array that the caller owns, hence the array form of unique_ptr.
    std::unique_ptr<char[]> text(VLX::ReaderInternal::createColorString(RGBColor(c.r, c.g, c.b)));
    EXPECT_STREQ(text.get(), c.text);
  }
}

TEST(DocumentViewerWebCore, ConvertsSettingsFieldByField) {
  VLX::Reader::RenderingSettings settings;
  settings.setWidth(600);
  settings.setHeight(800);
  settings.setHorizontalMargin(20);
  settings.setVerticalMargin(30);
  settings.setFontSize(17.9f);
  settings.setColumnCount(2);
  settings.setSpaceBetweenColumns(14);
  settings.setAdditionalLineSpacing(3);
  settings.setTextColor(RGBColor(1, 2, 3));
  settings.setBackgroundColor(RGBColor(0xfe, 0xdc, 0xba));
  settings.setLinkColor(RGBColor(0, 0, 0xff));
  settings.setDefaultFontFace("Serif Face");
  settings.setDefaultSansSerifFontFace("");
  settings.setPageAlignmentEnforced(true);
  Info info;
  WebCoreRenderingSettings out;
  ASSERT_TRUE(DocumentViewerWebCore::convertToWebCoreSettings(settings, out, info));
  // Margins come off both sides: 600 - 2 x 20 = 560, and 800 - 2 x 30 = 740 for the height.
  EXPECT_EQ(out.width, 560);
  EXPECT_EQ(out.height, 740);
  EXPECT_TRUE(out.pageAlignmentEnforced);
  // The fraction is dropped, not rounded: 17.9 becomes 17.
  EXPECT_EQ(out.fontSize, 17);
  EXPECT_EQ(out.columnCount, 2);
  EXPECT_EQ(out.spaceBetweenColumns, 14);
  EXPECT_EQ(out.additionalLineSpacing, 3);
  EXPECT_STREQ(out.textColor.colorString, "#010203");
  EXPECT_STREQ(out.backgroundColor.colorString, "#fedcba");
  EXPECT_STREQ(out.linkColor, "#0000ff");
  EXPECT_STREQ(out.defaultFontFace, "Serif Face");
  EXPECT_EQ(out.defaultSansSerifFontFace, nullptr);  // empty counts as not set
  // info still has zero sizes here, so the defaults show through.
  EXPECT_EQ(out.originalWidth, 800);
  EXPECT_EQ(out.originalHeight, 1200);
  EXPECT_FLOAT_EQ(out.scale, 1.0f);

  // Fixed layout: one column, the scale from the whole page.
  info.fixed = true;
  // The width is the limit: 600 / 1200 = 0.5 against 800 / 1000 = 0.8. Taking the width inside the
  // margins would give 560 / 1200, about 0.467, and fail the scale check.
  info.width = 1200;
  info.height = 1000;
  ASSERT_TRUE(DocumentViewerWebCore::convertToWebCoreSettings(settings, out, info));
  // The settings still ask for two columns; the fixed layout overrides them.
  EXPECT_EQ(out.columnCount, 1);
  EXPECT_FLOAT_EQ(out.scale, 0.5f);
  // Converting again replaces the texts.
  settings.setDefaultFontFace(nullptr);
  ASSERT_TRUE(DocumentViewerWebCore::convertToWebCoreSettings(settings, out, info));
  // out still held "Serif Face" from the earlier conversions, so skipping an unset face would
  // leave the stale text here.
  EXPECT_EQ(out.defaultFontFace, nullptr);
}

TEST(DocumentViewerWebCore, MapsEnumeratedSettings) {
  // One number is cast to all three enumerations. Colour modes beyond 2 fall back to 2 and
  // alignments outside 0 to 4 fall back to 2. Subpixel values 1 and 2 trade places, and those
  // outside 0 to 4 become 4.
  const struct {
    int in, colorMode, alignment, subpixel;
  } cases[] = {{0, 0, 0, 0}, {1, 1, 1, 2}, {2, 2, 2, 1}, {3, 2, 3, 3},
               {4, 2, 4, 4}, {5, 2, 2, 4}, {-1, 2, 2, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    VLX::Reader::RenderingSettings settings;
    settings.setWidth(100);
    settings.setHeight(100);
    settings.setColorMode(static_cast<IRenderingSettings::EColorMode>(c.in));
    settings.setTextAlignment(static_cast<IRenderingSettings::ETextAlignment>(c.in));
    settings.setSubpixelRendering(static_cast<IRenderingSettings::ESubpixelRendering>(c.in));
    Info info;
    WebCoreRenderingSettings out;
    ASSERT_TRUE(DocumentViewerWebCore::convertToWebCoreSettings(settings, out, info));
    EXPECT_EQ(out.colorMode, c.colorMode);
    EXPECT_EQ(out.textAlignment, c.alignment);
    EXPECT_EQ(out.subpixelRendering, c.subpixel);
  }
}

TEST(DocumentViewerWebCore, RefusesAPageWithoutRoomInsideItsMargins) {
  VLX::Reader::RenderingSettings settings;
  settings.setWidth(100);
  settings.setHeight(60);
  settings.setHorizontalMargin(10);
  settings.setVerticalMargin(30);
  Info info;
  WebCoreRenderingSettings out;
  // Starts as true so that only a real refusal can make it false.
  bool result = true;
  const std::string log = testsupport::captured_stdout([&] {
    result = DocumentViewerWebCore::convertToWebCoreSettings(settings, out, info);
    // Pushes out text still buffered by stdio before the capture ends.
    std::fflush(stdout);
  });
  EXPECT_FALSE(result);
  // The width has room, 100 - 2 x 10 = 80, but the height is 60 - 2 x 30 = 0, and one dimension at
  // zero is enough to refuse.
  EXPECT_EQ(log, "[E-0]convertToWebCoreSettings - Invalid Height [0] or Width[80]\n");
}

}  // namespace
}  // namespace viewer_settings_webcore_test
