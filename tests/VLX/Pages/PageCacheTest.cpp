// Page records of every element and link kind, the settings record and its
// check, run-length encoding, and the page cache image, whose CRCs are
// checked against Python's zlib.crc32.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestPage.h"
#include "VLX/Graphics/RGBColor.h"
#include "VLX/Reader/RenderingSettings.h"
#include "VLX/ReaderInternal/SettingsLimitations.h"
#include "VLX/RecordSamples.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace {

using testpages::TestPage;
using VLX::Graphics::RGBColor;
using VLX::Reader::RenderingSettings;
using Bytes = std::vector<unsigned char>;
using namespace VLX::ReaderInternal;
using VLX::Reader::IPageElement;
using ZTM::Foundation::Rectangle;

// A page with every recorded element kind, links of all seven kinds and
// two decorative rectangles.
void fill(TestPage& page) {
  // Characters are left out because serialize refuses a page that holds one at top level, as
  // WritingRefusals shows. release() gives up the list's ownership, so each element and link
  // passes to the page.
  for (auto& element : recordsamples::sampleElements())
    if (element->getType() != IPageElement::eElementCharacter) page.addElement(element.release());
  for (auto& link : recordsamples::sampleLinks()) page.addLink(link.release());
  page.addDecorativeRectangle(Rectangle(1, 2, 3, 4));
  // The negative x checks that the coordinates keep their sign in the record; the round trip reads
  // this rectangle back.
  page.addDecorativeRectangle(Rectangle(-5, 6, 700, 80));
}

// The buffer starts with one foreign byte and both offsets start at 1, so a writer or reader that
// assumed the record begins at 0 would fail. Equal offset and size at the end show that writing
// advances to the end of its bytes and that reading consumes exactly what was written.
TEST(PageRecord, RoundTripOfEveryKind) {
  TestPage page(100, 900);
  fill(page);
  Bytes bytes{0xAB};
  unsigned int offset = 1;
  ASSERT_TRUE(page.serialize(bytes, offset, true));
  EXPECT_EQ(offset, bytes.size());

  TestPage read(0, 0);
  unsigned int at = 1;
  ASSERT_TRUE(read.serialize(bytes, at, false));
  EXPECT_EQ(at, bytes.size());
  const auto& a = page.getElements();
  const auto& b = read.getElements();
  // The count is asserted, not just expected, because the loop indexes both lists up to the count
  // of the first.
  ASSERT_EQ(b.getCount(), a.getCount());
  for (unsigned long i = 0; i < a.getCount(); ++i)
    EXPECT_TRUE(recordsamples::sameElement(dynamic_cast<const PageElement&>(a.getItem(i)),
                                           dynamic_cast<const PageElement&>(b.getItem(i))))
        << i;
  ASSERT_EQ(read.getLinks().getCount(), page.getLinks().getCount());
  for (unsigned long i = 0; i < page.getLinks().getCount(); ++i)
    EXPECT_TRUE(recordsamples::sameLink(dynamic_cast<const Link&>(page.getLinks().getItem(i)),
                                        dynamic_cast<const Link&>(read.getLinks().getItem(i))))
        << i;
  ASSERT_EQ(read.getDecorativeRectangles().getCount(), 2u);
  const Rectangle& r = read.getDecorativeRectangles().getItem(1);
  EXPECT_EQ(r.x, -5);
  EXPECT_EQ(r.y, 6);
  EXPECT_EQ(r.width, 700);
  EXPECT_EQ(r.height, 80);
}

TEST(PageRecord, WritingRefusals) {
  // A page that starts at -1 is refused before the first byte, even though it has a rectangle to
  // write.
  TestPage invalid(-1, 10);
  invalid.addDecorativeRectangle(Rectangle(1, 2, 3, 4));
  Bytes bytes;
  unsigned int offset = 0;
  EXPECT_FALSE(invalid.serialize(bytes, offset, true));
  EXPECT_TRUE(bytes.empty());

  // A top-level character (or a table) is not a recorded kind.
  TestPage character(1, 10);
  character.addElement(
      new CharacterPageElement(recordsamples::at(3), recordsamples::run("a", 1, 1, 1, 1, true)));
  // Here the refusal may come after part of the record is written, so the buffer is not expected
  // to be empty; what must hold is that offset still equals its size.
  EXPECT_FALSE(character.serialize(bytes, offset, true));
  EXPECT_EQ(offset, bytes.size());
}

TEST(PageRecord, TruncatedOrCorruptedRecordsFailCleanly) {
  TestPage page(100, 900);
  fill(page);
  Bytes whole;
  unsigned int offset = 0;
  ASSERT_TRUE(page.serialize(whole, offset, true));
  // Each proper prefix is tried, from no bytes to all but the last one; the full length is left
  // out because it would succeed. A failed read may have advanced its position, but never beyond
  // the bytes it was given.
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    Bytes bytes(whole.begin(), whole.begin() + cut);
    TestPage read(0, 0);
    unsigned int at = 0;
    EXPECT_FALSE(read.serialize(bytes, at, false)) << cut;
    EXPECT_LE(at, bytes.size());
  }
  // A huge element count with nothing behind it is refused at once.
  Bytes bad(whole.begin(), whole.begin() + 24);
  // The count's bytes are stored low byte first, so these four make 0x7FFFFFFF, or 2147483647
  // elements. They follow the 24 bytes that come before the element count in the record.
  for (unsigned char c : {0xFF, 0xFF, 0xFF, 0x7F}) bad.push_back(c);
  TestPage read(0, 0);
  unsigned int at = 0;
  EXPECT_FALSE(read.serialize(bad, at, false));
  EXPECT_EQ(read.getElements().getCount(), 0u);
}

// Limitations that let everything change except the listed settings.
class Limits : public VLX::ReaderInternal::SettingsLimitations {
 public:
  explicit Limits(bool all) : all_(all) {}
  bool canChangeTextAlignment() const override { return all_; }
  bool canChangeHorizontalMargin() const override { return all_; }
  bool canChangeFontSize() const override { return all_; }
  bool canChangeFontFace() const override { return all_; }
  bool canChangeBackgroundColor() const override { return all_; }
  bool canChangeWidth() const override { return all_; }
  bool canChangeBackingScaleFactor() const override { return all_; }
  bool canChangeEnforcePageAlignment() const override { return all_; }

 private:
  // One answer serves for all eight settings. With true, entries such as the width are flagged in
  // the settings record and compared by checkSerializedSettings; with false none is flagged and
  // differences are ignored.
  bool all_;
};

TEST(SettingsRecord, CheckComparesOnlyFlaggedEntries) {
  RenderingSettings stored;
  // These 10 characters are the 10 in the expected size of the texts below, so the two must change
  // together.
  stored.setDefaultFontFace("Serif Face");
  stored.setWidth(612);
  const Limits some(true), none(false);
  TestPage page(1, 2, &stored, &some);
  Bytes bytes;
  unsigned int offset = 0;
  ASSERT_TRUE(page.serializeSettings(bytes, offset));
  // 14 integers, 2 floats, 4 texts, 3 colours, 1 byte, and 24 flags.
  const size_t texts = 4 * 4 + 10 + std::strlen(stored.getDefaultSansSerifFontFace()) +
                       std::strlen(stored.getDefaultMonospaceFontFace()) +
                       std::strlen(stored.getDefaultFallbackFontFace());
  // The entries number 14 + 2 + 4 + 3 + 1 = 24, with one flag byte for each. A text takes 4 bytes
  // besides its characters and a colour takes 3, so everything but the texts adds up to 56 + 8 + 9
  // + 1 + 24 = 98 bytes.
  EXPECT_EQ(bytes.size(), 14 * 4 + 2 * 4 + texts + 9 + 1 + 24);

  // Each case starts from a copy of the stored settings and changes at most one, so a mismatch can
  // only come from that setting. NaN has its own case because ordered comparisons with it are
  // false: a check that only asked whether the difference exceeds some tolerance would let it
  // pass.
  struct Case {
    const char* what;
    void (*change)(RenderingSettings&);
    bool matches;
  } cases[] = {
      {"same", [](RenderingSettings&) {}, true},
      {"flagged width", [](RenderingSettings& s) { s.setWidth(600); }, false},
      {"flagged face", [](RenderingSettings& s) { s.setDefaultFontFace("Other"); }, false},
      {"flagged colour", [](RenderingSettings& s) { s.setBackgroundColor(RGBColor(1, 2, 3)); },
       false},
      {"flagged float", [](RenderingSettings& s) { s.setFontSize(s.getFontSize() + 1); }, false},
      {"flagged NaN", [](RenderingSettings& s) { s.setBackingScaleFactor(NAN); }, false},
      {"flagged byte",
       [](RenderingSettings& s) { s.setPageAlignmentEnforced(!s.isPageAlignmentEnforced()); },
       false},
      {"unflagged height", [](RenderingSettings& s) { s.setHeight(1); }, true},
      {"unflagged text colour", [](RenderingSettings& s) { s.setTextColor(RGBColor(9, 9, 9)); },
       true},
  };
  for (const Case& c : cases) {
    RenderingSettings current(stored);
    c.change(current);
    // The check advances its position through the record, so each case must start again from 0.
    unsigned int at = 0;
    EXPECT_EQ(TestPage::checkSerializedSettings(current, bytes, at), c.matches) << c.what;
  }

  // No flag set: any settings match.
  TestPage unflagged(1, 2, &stored, &none);
  Bytes free;
  offset = 0;
  ASSERT_TRUE(unflagged.serializeSettings(free, offset));
  RenderingSettings other;
  other.setWidth(1);
  other.setDefaultFontFace("x");
  unsigned int at = 0;
  EXPECT_TRUE(TestPage::checkSerializedSettings(other, free, at));
  // The entries are walked to the end even when nothing is compared, which leaves the position
  // just past the record.
  EXPECT_EQ(at, free.size());
  // A truncated record never matches and is not read past.
  for (size_t cut : {0ul, 5ul, free.size() - 1}) {
    // The record used here has no flags, so its values cannot cause the mismatch; only the missing
    // bytes can. The lengths tried are none, 5 and one byte short of the whole.
    Bytes part(free.begin(), free.begin() + cut);
    unsigned int from = 0;
    EXPECT_FALSE(TestPage::checkSerializedSettings(other, part, from)) << cut;
  }
}

// The buffer already holds two bytes, to show that a refusal leaves both earlier content and
// offset as they were.
TEST(SettingsRecord, PageWithoutSettingsWritesNothing) {
  TestPage page(1, 2);
  Bytes bytes{1, 2};
  unsigned int offset = 2;
  EXPECT_FALSE(page.serializeSettings(bytes, offset));
  EXPECT_EQ(bytes.size(), 2u);
  EXPECT_EQ(offset, 2u);
}

TEST(RunLengthEncoding, Examples) {
  // The output opens with the source length and the length of what follows, both in bytes. Then
  // literal and repeated runs alternate: a plain count precedes that many words, and a count with
  // the top bit set precedes one word to repeat. So x, y, y gives 12, 16, then 1, x, then
  // 0x80000002, y. Two repeats in a row need an empty literal run between them, the 0 in the third
  // case.
  const unsigned int x = 0x11111111, y = 0x22222222;
  struct Case {
    std::vector<unsigned int> source;
    std::vector<unsigned int> encoded;
  } cases[] = {
      {{x, y, y}, {12, 16, 1, x, 0x80000002, y}},
      {{x, x, y}, {12, 16, 0x80000002, x, 1, y}},
      {{x, x, y, y}, {16, 20, 0x80000002, x, 0, 0x80000002, y}},
      {{x}, {4, 8, 1, x}},
      {{x, x, x, x, y, x}, {24, 20, 0x80000004, x, 2, y, x}},
      {{}, {0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<unsigned int> out;
    unsigned long length = 0;
    ASSERT_TRUE(TestPage::runLengthEncoding(c.source.data(), c.source.size() * 4, out, length));
    EXPECT_EQ(out, c.encoded);
    // The returned length is in bytes and includes the two leading words, so x, y, y yields 6 * 4
    // = 24.
    EXPECT_EQ(length, c.encoded.size() * 4);
  }
  std::vector<unsigned int> out;
  unsigned long length = 0;
  const unsigned int two[2] = {1, 2};
  // A length of 5 is not a whole number of 4-byte words and is refused; it still lies within the 8
  // bytes of the array.
  EXPECT_FALSE(TestPage::runLengthEncoding(two, 5, out, length));
}

// Reads four bytes, low byte first. The top byte is cast before the shift because a value of 0x80
// or more, moved up 24 bits, does not fit a signed int. Nothing checks the range, so at + 3 must
// lie inside the buffer.
unsigned int u32(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<unsigned int>(b[at + 3]) << 24;
}

TEST(CacheImage, LayoutAndCrcsAgainstPythonZlib) {
  RenderingSettings settings;
  const Limits all(true);
  TestPage page(100, 900, &settings, &all);
  fill(page);
  Bytes image;
  ASSERT_TRUE(page.assembleCacheImage(image));
  EXPECT_EQ(u32(image, 0), 0x3F2F1F0Fu);
  EXPECT_EQ(u32(image, 4), 3u);
  // Two words come first, then three sections, each a 4-byte length, its data and a 4-byte CRC.
  // The first length is at 8 and its CRC at 12 + l1, the second length at 16 + l1 and the third at
  // 24 + l1 + l2. That makes 8 + 3 * 8 = 32 bytes besides the data.
  const size_t l1 = u32(image, 8);
  EXPECT_EQ(l1, 4 + std::strlen(page.path) + 16 + 24);
  const size_t l2 = u32(image, 16 + l1);
  const size_t l3 = u32(image, 24 + l1 + l2);
  ASSERT_EQ(image.size(), 32 + l1 + l2 + l3);

  testsupport::ScratchFolder folder("vlx-cache-image");
  const std::string path = folder.file("image.bin");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()),
             static_cast<std::streamsize>(image.size()));
  // Each section's CRC is Python's over the bytes it covers.
  const std::string script =
      "import sys,zlib;b=open(sys.argv[1],\"rb\").read();"
      "l1=int.from_bytes(b[8:12],\"little\");s=16+l1;l2=int.from_bytes(b[s:s+4],\"little\");"
      "t=s+8+l2;print(zlib.crc32(b[:12+l1]),zlib.crc32(b[s:s+4+l2]),zlib.crc32(b[t:-4]))";
  // The first CRC runs from byte 0, so it also covers the two leading words; the other two begin
  // at their own section's length. No CRC covers another CRC.
  const auto run =
      testsupport::run_command(testsupport::quoted(PYTHON3_EXECUTABLE) + " -c " +
                               testsupport::quoted(script) + " " + testsupport::quoted(path));
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::to_string(u32(image, 12 + l1)) + " " +
                         std::to_string(u32(image, 20 + l1 + l2)) + " " +
                         std::to_string(u32(image, image.size() - 4)) + "\n");
}

TEST(CacheImage, StopsAtAFailingSection) {
  TestPage noSettings(1, 2);
  Bytes image;
  EXPECT_FALSE(noSettings.assembleCacheImage(image));
  // The first section is complete with its CRC, which makes 12 + l1 + 4 bytes. After it come just
  // the 4 bytes where the second section's length belongs, and the CRC and third section are not
  // written.
  EXPECT_EQ(image.size(), 12 + u32(image, 8) + 4 + 4);
}

TEST(WriteToCache, CreatesOnlyTheFolder) {
  testsupport::ScratchFolder folder("vlx-write-cache");
  RenderingSettings settings;
  const Limits all(true);
  struct Case {
    const char* what;
    std::string cachePath;
    bool created;
  } cases[] = {
      {"empty path", "", false},
      {"missing parent", folder.file("missing/cache/"), false},
      {"parent exists", folder.file("cache/"), true},
  };
  // The result is false in every case, even when the folder is made, so the folder on disk is what
  // tells the cases apart.
  for (const Case& c : cases) {
    settings.setCachePath(c.cachePath.c_str());
    settings.setMaxNumCaches(5);
    TestPage page(1, 2, &settings, &all);
    EXPECT_FALSE(page.writeToCache(true)) << c.what;
    if (!c.cachePath.empty()) {
      EXPECT_EQ(std::filesystem::is_directory(c.cachePath), c.created) << c.what;
    }
  }
  // Only the last part of the path is created: a missing parent stays missing, and the folder that
  // was made holds no file.
  EXPECT_FALSE(std::filesystem::exists(folder.file("missing")));
  EXPECT_TRUE(std::filesystem::is_empty(folder.file("cache")));
}

}  // namespace
