// Rendering settings: defaults, copies, equality, the layout difference and
// the settings record (byte for byte against tests/oracles/page_index.py).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "VLX/Reader/RenderingSettings.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace {

using testsupport::quoted;
using VLX::Graphics::RGBColor;
using VLX::Reader::IRenderingSettings;
using VLX::Reader::RenderingSettings;

// Checks how rendering settings are copied, compared and written to bytes. The helpers turn a
// settings object into a byte string and then into hex, which is compared with the text a Python
// script prints for the same values. The equality test fixes which changes count as a difference,
// and the round trip relies on that when it compares fields one by one. The damage test edits
// single header bytes of a good record. Each test starts from default settings and shares no state
// with the others.
std::string record(const RenderingSettings& s, bool layoutOnly) {
  std::ostringstream out;
  // A failed write is reported without stopping the caller, which then compares whatever bytes did
  // reach the stream.
  EXPECT_TRUE(s.serialize(out, layoutOnly));
  return out.str();
}

// Writes two lowercase digits per byte, high half first: 0xc3 becomes "c3", from 0xc3 >> 4 = 12
// and 0xc3 & 15 = 3. The loop variable must be unsigned, since a byte from 0x80 up held in a
// signed char would give a negative index into the digits.
std::string hex(const std::string& bytes) {
  static const char* const kDigits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// Only the interpreter and script paths are quoted here. The arguments go into the command line as
// they stand, so a caller must quote a value that contains a space.
testsupport::CommandRun recordOracle(const std::string& arguments) {
  return testsupport::run_command(quoted(PYTHON3_EXECUTABLE) + " " +
                                  quoted(std::string(ORACLES_DIR) + "/page_index.py") + " " +
                                  arguments);
}

TEST(RenderingSettings, DefaultsAndCachePath) {
  RenderingSettings s;
  EXPECT_EQ(s.getTextAlignment(), 4);
  EXPECT_EQ(s.getFontSize(), 20.0f);
  EXPECT_EQ(s.getDPI(), 72.0f);
  EXPECT_EQ(s.getWidth(), 400);
  EXPECT_EQ(s.getHeight(), 600);
  EXPECT_EQ(s.getColumnCount(), 1);
  EXPECT_EQ(s.getSubpixelRendering(), 4);
  EXPECT_EQ(s.getColorMode(), 2);
  EXPECT_TRUE(s.isHDContentPreferred());
  EXPECT_TRUE(s.getLinkColor() == RGBColor(0x33, 0x11, 0x11));
  EXPECT_STREQ(s.getCachePath(), "");

  // The path is stored with a closing slash. An empty or null path leaves the earlier one in
  // place, whereas a null font face reads back as an empty string.
  s.setCachePath("/tmp/cache");
  EXPECT_STREQ(s.getCachePath(), "/tmp/cache/");
  s.setCachePath("");
  s.setCachePath(nullptr);
  EXPECT_STREQ(s.getCachePath(), "/tmp/cache/");
  s.setDefaultFontFace(nullptr);
  EXPECT_STREQ(s.getDefaultFontFace(), "");

  // The cast selects construction from the interface; without it the copy constructor of the
  // concrete class could be chosen instead.
  const RenderingSettings copy(static_cast<const IRenderingSettings&>(s));
  EXPECT_STREQ(copy.getCachePath(), "/tmp/cache/");
  const IRenderingSettings& same = s;
  s = same;  // self-assignment keeps everything
  EXPECT_STREQ(s.getCachePath(), "/tmp/cache/");
}

// One row of the table: a change made to default settings, and the three answers expected when the
// result is compared with untouched defaults.
struct Change {
  const char* name;
  std::function<void(RenderingSettings&)> apply;
  bool equal;        // operator== still true
  bool layout;       // a difference for a reflowable layout
  bool fixedLayout;  // a difference with columnCountOnly
};

TEST(RenderingSettings, EqualityAndLayoutDifference) {
  // The rows fall into three groups: changes that equality ignores, changes that make settings
  // unequal without touching the layout, and changes that do both. A DPI of 96 against the default
  // 72 is unequal yet needs no new layout. The column count is the one row that still differs when
  // only columns are compared.
  const Change kChanges[] = {
      {"none", [](RenderingSettings&) {}, true, false, false},
      {"cache path", [](RenderingSettings& s) { s.setCachePath("/x"); }, true, false, false},
      {"max caches", [](RenderingSettings& s) { s.setMaxNumCaches(9); }, true, false, false},
      {"DPI", [](RenderingSettings& s) { s.setDPI(96); }, false, false, false},
      {"text colour", [](RenderingSettings& s) { s.setTextColor(RGBColor(1, 2, 3)); }, false, false,
       false},
      {"colour mode",
       [](RenderingSettings& s) { s.setColorMode(IRenderingSettings::EColorMode(0)); }, false,
       false, false},
      {"backing scale", [](RenderingSettings& s) { s.setBackingScaleFactor(2); }, false, false,
       false},
      {"HD", [](RenderingSettings& s) { s.setHDContentPreferred(false); }, false, false, false},
      {"video", [](RenderingSettings& s) { s.setVideoControlMinWidth(5); }, false, false, false},
      {"font size", [](RenderingSettings& s) { s.setFontSize(21); }, false, true, false},
      {"margin", [](RenderingSettings& s) { s.setHorizontalMargin(10); }, false, true, false},
      {"vertical margin", [](RenderingSettings& s) { s.setVerticalMargin(10); }, false, true,
       false},
      {"width", [](RenderingSettings& s) { s.setWidth(401); }, false, true, false},
      {"columns", [](RenderingSettings& s) { s.setColumnCount(2); }, false, true, true},
      {"font face", [](RenderingSettings& s) { s.setDefaultFontFace("A"); }, false, true, false},
      {"face case", [](RenderingSettings& s) { s.setDefaultFallbackFontFace("a"); }, false, true,
       false},
      {"font config", [](RenderingSettings& s) { s.setFallbackFontConfigurationFile("/f"); }, false,
       true, false},
      {"NaN font size", [](RenderingSettings& s) { s.setFontSize(NAN); }, false, true, false},
  };
  const RenderingSettings base;
  for (const Change& c : kChanges) {
    // A fresh object per row keeps one change from leaking into the next comparison.
    RenderingSettings other;
    c.apply(other);
    EXPECT_EQ(base == other, c.equal) << c.name;
    EXPECT_EQ(base != other, !c.equal) << c.name;
    EXPECT_EQ(base.areSettingsDifferentForLayout(other, false), c.layout) << c.name;
    EXPECT_EQ(base.areSettingsDifferentForLayout(other, true), c.fixedLayout) << c.name;
  }
  RenderingSettings nan;
  nan.setFontSize(NAN);
  // NaN differs from itself, so an object holding it is unequal even to itself. A shortcut in
  // operator== for identical addresses would break this.
  EXPECT_FALSE(nan == nan);
}

TEST(RenderingSettings, DefaultRecordsMatchTheOracleByteForByte) {
  const RenderingSettings s;
  const std::string layout = record(s, true);
  const std::string full = record(s, false);
  // The sizes are asserted first, so a field added to or dropped from a record stops the test
  // here, before the longer comparisons.
  ASSERT_EQ(layout.size(), 55u);
  ASSERT_EQ(full.size(), 112u);
  // The script ends its output with a newline, hence the one added to the hex text.
  EXPECT_EQ(recordOracle("settings").out, hex(layout) + "\n");
  EXPECT_EQ(recordOracle("settings --full").out, hex(full) + "\n");

  testsupport::ScratchFolder folder("vlx-settings");
  // The temporary stream is closed at the end of this statement, so the bytes are on disk before
  // the script opens the file. Binary mode keeps them from being altered by newline translation.
  std::ofstream(folder.file("full.bin"), std::ios::binary) << full;
  const auto decoded = recordOracle("decode-settings " + quoted(folder.file("full.bin")));
  ASSERT_EQ(decoded.status, 0);
  // The decoder prints one tab-separated line per field, in record order. An empty string shows as
  // "-", a flag as 0 or 1 and a colour as hex, so the default link colour (0x33, 0x11, 0x11)
  // appears as #331111.
  EXPECT_EQ(decoded.out,
            "setting\ttextAlignment\t4\nsetting\tpageAlignmentEnforced\t0\n"
            "setting\thorizontalMargin\t0\nsetting\tverticalMargin\t0\n"
            "setting\tadditionalLineSpacing\t0\nsetting\tfontSize\t20\n"
            "setting\tdefaultFontFace\t-\nsetting\tdefaultSansSerifFontFace\t-\n"
            "setting\tdefaultMonospaceFontFace\t-\nsetting\tdefaultFallbackFontFace\t-\n"
            "setting\twidth\t400\nsetting\theight\t600\nsetting\tcolumnCount\t1\n"
            "setting\tspaceBetweenColumns\t0\nsetting\taudioControlMinHeight\t0\n"
            "setting\taudioControlMinWidth\t0\nsetting\tvideoControlMinHeight\t0\n"
            "setting\tvideoControlMinWidth\t0\nsetting\ttextColor\t#000000\n"
            "setting\tbackgroundColor\t#ffffff\nsetting\tlinkColor\t#331111\n"
            "setting\tsubpixelRendering\t4\nsetting\tcolorMode\t2\n"
            "setting\taudioCapability\t0\nsetting\tvideoCapability\t0\n"
            "setting\tHDContentPreferred\t1\nsetting\tfontConfigurationFile\t-\n"
            "setting\tfallbackFontConfigurationFile\t-\nsetting\tcachePath\t-\n"
            "setting\tmaxNumCaches\t0\nsetting\tbackingScaleFactor\t1\nsetting\tDPI\t72\n");
}

TEST(RenderingSettings, ChangedRecordsRoundTripAndMatchTheOracle) {
  RenderingSettings s;
  s.setTextAlignment(IRenderingSettings::ETextAlignment(1));
  s.setPageAlignmentEnforced(true);
  s.setHorizontalMargin(-3);
  // 13.25 and the DPI of 96.5 below have exact binary forms, so the decimal text given to the
  // script and the float stored here cannot differ by rounding.
  s.setFontSize(13.25f);
  s.setDefaultFontFace("DejaVu Serif");
  s.setDefaultMonospaceFontFace("Ä mono");
  s.setWidth(600);
  s.setColumnCount(2);
  s.setTextColor(RGBColor(1, 2, 3));
  s.setCachePath("/var/c");
  s.setMaxNumCaches(7);
  s.setDPI(96.5f);
  s.setVideoCapability(true);
  // The same values as set above, in the script's key=value form. The inner single quotes keep
  // names with spaces as one shell argument, and cachePath carries the slash that setCachePath
  // adds.
  const std::string oracleArgs =
      "textAlignment=1 pageAlignmentEnforced=1 horizontalMargin=-3 fontSize=13.25 "
      "'defaultFontFace=DejaVu Serif' 'defaultMonospaceFontFace=Ä mono' width=600 "
      "columnCount=2 textColor=010203 cachePath=/var/c/ maxNumCaches=7 DPI=96.5 "
      "videoCapability=1";
  for (bool layoutOnly : {true, false}) {
    const std::string bytes = record(s, layoutOnly);
    EXPECT_EQ(
        recordOracle(std::string("settings ") + (layoutOnly ? "" : "--full ") + oracleArgs).out,
        hex(bytes) + "\n");
    std::istringstream in(bytes);
    RenderingSettings back;
    ASSERT_TRUE(back.deserialize(in));
    // The reader must stop exactly at the end of the record. Stopping early gives a smaller
    // position, and a read past the end would make tellg return -1.
    EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(bytes.size()));
    if (layoutOnly) {
      // A layout record restores only part of the object, so the comparison is limited to layout
      // fields: s has a DPI of 96.5 while the restored object keeps the default.
      EXPECT_FALSE(back.areSettingsDifferentForLayout(s, false));
      EXPECT_EQ(back.getDPI(), 72.0f);  // not in the layout record
    } else {
      EXPECT_TRUE(back == s);
      // Equality ignores the cache path and the number of caches, so a loss of either would go
      // unnoticed without these two checks.
      EXPECT_STREQ(back.getCachePath(), "/var/c/");
      EXPECT_EQ(back.getMaxNumCaches(), 7);
    }
  }
}

TEST(RenderingSettings, DamagedRecordsAreRefused) {
  const std::string good = record(RenderingSettings(), true);
  struct Case {
    const char* name;
    std::string bytes;
    std::streamoff endsAt;  // where the stream stands afterwards; -1: failed stream
  };
  // Byte 0 holds the low byte of the record's total length, header included. Here it says 63
  // instead of 55, and eight zero bytes are added so that the stream really is that long and the
  // refusal comes from the mismatch, not from a short read.
  std::string longer = good + std::string(8, '\0');
  longer[0] = static_cast<char>(good.size() + 8);
  std::string shorter = good;
  // Claims 51 bytes for content that needs 55.
  shorter[0] = static_cast<char>(good.size() - 4);
  // The 200 extra bytes give a reader that follows the flag enough data to go on, so the refusal
  // must come from the stated length of 55.
  std::string fullFlag = good + std::string(200, '\0');
  fullFlag[4] = 0;  // says a full record, holds a layout one
  const Case kCases[] = {
      {"length past the content", longer, static_cast<std::streamoff>(good.size() + 8)},
      {"length short of the content", shorter, static_cast<std::streamoff>(good.size() - 4)},
      {"flag against the length", fullFlag, static_cast<std::streamoff>(good.size())},
      {"truncated", good.substr(0, 30), -1},
      {"empty", "", -1},
  };
  for (const Case& c : kCases) {
    std::istringstream in(c.bytes);
    RenderingSettings s;
    EXPECT_FALSE(s.deserialize(in)) << c.name;
    // After a refusal the stream stands at the end the length byte declares, not where parsing
    // gave up. Rows with -1 check the refusal alone.
    if (c.endsAt >= 0) {
      EXPECT_EQ(in.tellg(), c.endsAt) << c.name;
    }
  }
}

}  // namespace
