// The page index: queries, copies and comparisons, settings merges,
// appending, and the page-index file against tests/oracles/page_index.py
// and bookview pageindex, with damaged files.
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "VLX/ReaderInternal/DocumentIndex.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace {

using testsupport::quoted;
using VLX::Reader::Position;
using VLX::Reader::RenderingSettings;
using VLX::ReaderInternal::DocumentIndex;
using VLX::ReaderInternal::PositionList;

// Sets the id without a check, so at(-1) gives the invalid position that the queries below also
// ask for.
Position at(long long id) {
  Position p;
  p.getData().setInt64(id);
  return p;
}

// The count is set first, as getItem() returns a reference to a slot that must already exist. No
// ids give an empty list, which is not the same as the null list some tests pass. The caller
// receives the list; index() passes it on and keeps no pointer.
PositionList* list(std::initializer_list<long long> ids) {
  auto* l = new PositionList();
  l->setCount(ids.size());
  unsigned long i = 0;
  for (long long id : ids) l->getItem(i++) = at(id);
  return l;
}

// By default the index is complete, starts at the beginning, is reflowable and has default
// settings, so a test spells out just the flags it is about.
std::unique_ptr<DocumentIndex> index(std::initializer_list<long long> ids, long long last,
                                     bool complete = true, bool fromStart = true,
                                     bool fixed = false,
                                     const RenderingSettings& s = RenderingSettings()) {
  return std::make_unique<DocumentIndex>(s, list(ids), at(last), complete, fromStart, fixed);
}

testsupport::CommandRun indexOracle(const std::string& arguments) {
  return testsupport::run_command(quoted(PYTHON3_EXECUTABLE) + " " +
                                  quoted(std::string(ORACLES_DIR) + "/page_index.py") + " " +
                                  arguments);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DocumentIndex, Queries) {
  // Pages count from 1 and each runs up to the start of the next; the last one ends at 299
  // inclusive. Position 150 belongs to page 2 because 100 is the nearest start not above it. 300
  // and -1 lie outside and give 0.
  const auto idx = index({0, 100, 200}, 299);
  const struct {
    long long position;
    int page;
  } kPages[] = {{0, 1}, {99, 1}, {100, 2}, {150, 2}, {200, 3}, {299, 3}, {300, 0}, {-1, 0}};
  for (const auto& c : kPages)
    EXPECT_EQ(idx->getPageFromPosition(at(c.position)), c.page) << c.position;
  Position p;
  EXPECT_TRUE(idx->getPositionFromPage(3, p));
  EXPECT_EQ(p, at(200));
  EXPECT_TRUE(idx->getPositionFromPage(1, p));
  EXPECT_EQ(p, at(0));
  for (int page : {0, 4, -1}) EXPECT_FALSE(idx->getPositionFromPage(page, p)) << page;
  EXPECT_EQ(idx->getPageCount(), 3);
  EXPECT_TRUE(idx->getSettings().isPageAlignmentEnforced());

  // Without a page start nothing is in range, even position 10, which lies below the last position
  // of 500.
  const auto empty = index({}, 500);
  for (long long id : {-1LL, 0LL, 10LL}) {
    EXPECT_FALSE(empty->isPositionInRange(at(id)));
    EXPECT_EQ(empty->getPageFromPosition(at(id)), 0);
  }
  // A null list must behave like one without pages in the count and in both lookups.
  const DocumentIndex noList(RenderingSettings(), nullptr, at(5), false, true, false);
  EXPECT_EQ(noList.getPageCount(), 0);
  EXPECT_EQ(noList.getPageFromPosition(at(1)), 0);
  EXPECT_FALSE(noList.getPositionFromPage(1, p));
}

TEST(DocumentIndex, CopiesCompareEqualButNotIdentical) {
  const auto a = index({0, 10}, 19, true, false, true);
  std::unique_ptr<DocumentIndex> b(a->copy());
  EXPECT_TRUE(*a == *b);
  // != is not the opposite of == here: == compares the contents, while != also holds for equal
  // contents in separate lists. Do not replace one with a negation of the other.
  EXPECT_TRUE(*a != *b);  // separate lists
  EXPECT_FALSE(*a != *a);

  // Every field of c starts out different from a, so a field left out of the assignment would
  // show.
  auto c = index({5}, 7, false, true, false);
  *c = *a;
  EXPECT_TRUE(*c == *a);
  EXPECT_TRUE(c->isFixedLayout());
  EXPECT_FALSE(c->isIndexedFromBeginning());

  // Each row differs from a in one argument only, so a failure names the field that == ignores.
  const struct {
    const char* name;
    std::unique_ptr<DocumentIndex> other;
  } kOthers[] = {
      {"pages", index({0, 11}, 19, true, false, true)},
      {"page count", index({0}, 19, true, false, true)},
      {"last", index({0, 10}, 20, true, false, true)},
      {"complete", index({0, 10}, 19, false, false, true)},
      {"from start", index({0, 10}, 19, true, true, true)},
      {"fixed", index({0, 10}, 19, true, false, false)},
  };
  for (const auto& o : kOthers) EXPECT_FALSE(*a == *o.other) << o.name;
}

TEST(DocumentIndex, MergeSettings) {
  // Each settings object changes one value, so the result of a merge depends on that value alone.
  RenderingSettings fontSize, columns;
  fontSize.setFontSize(30);
  columns.setColumnCount(2);
  // With a fixed layout a new font size can be merged, but another column count is refused and the
  // old count of 1 stays.
  const auto fixed = index({0}, 1, true, true, true);
  EXPECT_TRUE(fixed->mergeSettings(fontSize));
  EXPECT_EQ(fixed->getSettings().getFontSize(), 30.0f);
  EXPECT_FALSE(fixed->mergeSettings(columns));
  EXPECT_EQ(fixed->getSettings().getColumnCount(), 1);

  // In a reflowable index the font size is refused as well as the column count; a new DPI is
  // accepted.
  const auto reflowable = index({0}, 1);
  EXPECT_FALSE(reflowable->mergeSettings(fontSize));
  EXPECT_FALSE(reflowable->mergeSettings(columns));
  RenderingSettings dpi;
  dpi.setDPI(150);
  EXPECT_TRUE(reflowable->mergeSettings(dpi));
  EXPECT_EQ(reflowable->getSettings().getDPI(), 150.0f);
}

TEST(DocumentIndex, AppendingSteps) {
  // The starting state of step-by-step indexing: no pages, no last position and not complete.
  auto progressive = index({}, -1, false, true, false);
  progressive->appendIndex(*index({0, 50}, 99, false));
  EXPECT_EQ(progressive->getPageCount(), 2);
  EXPECT_FALSE(progressive->isCompleteIndex());
  // The step brings its page, its last position of 130 and its complete flag. Its other two flags
  // differ from the target's on purpose: the target must keep its own.
  progressive->appendIndex(*index({100}, 130, true, false, true));
  EXPECT_EQ(progressive->getPageCount(), 3);
  EXPECT_TRUE(progressive->isCompleteIndex());
  EXPECT_TRUE(progressive->isIndexedFromBeginning());
  EXPECT_FALSE(progressive->isFixedLayout());
  EXPECT_EQ(progressive->getLastLoadedPosition(), at(130));
  EXPECT_EQ(progressive->getPageFromPosition(at(120)), 3);
  // A step without a list adds no page but still moves the last position, here from 130 to 140.
  const DocumentIndex noList(RenderingSettings(), nullptr, at(140), true, true, false);
  progressive->appendIndex(noList);
  EXPECT_EQ(progressive->getPageCount(), 3);
  EXPECT_EQ(progressive->getLastLoadedPosition(), at(140));
  // Source and target are the same object, so the 3 pages must be copied once to make 6; a loop
  // bounded by the growing list would not end.
  progressive->appendIndex(*progressive);
  EXPECT_EQ(progressive->getPageCount(), 6);
}

TEST(DocumentIndex, FilesRoundTripThroughTheOracleAndBookview) {
  testsupport::ScratchFolder folder("vlx-pageindex");
  RenderingSettings s;
  s.setWidth(600);
  s.setColumnCount(2);
  s.setFontSize(17.5f);
  s.setDefaultFontFace("DejaVu Serif");
  s.setDPI(300);  // not part of the file
  // 5000000000 is above 2^32, so a position cut to 32 bits in the file would be noticed.
  const auto written = index({0, 100, 200, 5000000000LL}, 5000000099LL, true, false, true, s);
  const std::string path = folder.file("ours.idx");
  ASSERT_TRUE(written->serialize(path.c_str()));

  const std::unique_ptr<DocumentIndex> back(DocumentIndex::deserialize(path.c_str()));
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->isCompleteIndex());
  EXPECT_FALSE(back->isIndexedFromBeginning());
  EXPECT_TRUE(back->isFixedLayout());
  // The DPI of 300 is lost on the way through the file, yet the settings still count as equal for
  // layout.
  EXPECT_FALSE(s.areSettingsDifferentForLayout(back->getSettings(), false));

  // The first line holds the complete, from-start and fixed flags and the last position; then come
  // the settings and the numbered pages. A font face that was not set prints as a dash. The oracle
  // and bookview must both print exactly this text.
  const std::string expected =
      "index\t1\t0\t1\t5000000099\n"
      "setting\ttextAlignment\t4\nsetting\tpageAlignmentEnforced\t1\n"
      "setting\thorizontalMargin\t0\nsetting\tverticalMargin\t0\n"
      "setting\tadditionalLineSpacing\t0\nsetting\tfontSize\t17.5\n"
      "setting\tdefaultFontFace\tDejaVu Serif\nsetting\tdefaultSansSerifFontFace\t-\n"
      "setting\tdefaultMonospaceFontFace\t-\nsetting\tdefaultFallbackFontFace\t-\n"
      "setting\twidth\t600\nsetting\theight\t600\nsetting\tcolumnCount\t2\n"
      "setting\tspaceBetweenColumns\t0\n"
      "page\t1\t0\npage\t2\t100\npage\t3\t200\npage\t4\t5000000000\n";
  EXPECT_EQ(indexOracle("read " + quoted(path)).out, expected);
  const std::string bookview = std::string(TOOLS_BIN_DIR) + "/bookview/bookview";
  EXPECT_EQ(testsupport::run_command(quoted(bookview) + " pageindex " + quoted(path)).out,
            expected);

  // The oracle's file is ours byte for byte and reads back equal.
  const std::string theirs = folder.file("theirs.idx");
  // The font argument is in single quotes because its value contains a space. The status is
  // asserted first, so the comparison below never works on a file that the oracle failed to write.
  ASSERT_EQ(indexOracle("write " + quoted(theirs) +
                        " complete=1 fromstart=0 fixed=1 last=5000000099 "
                        "pages=0,100,200,5000000000 pageAlignmentEnforced=1 width=600 "
                        "columnCount=2 fontSize=17.5 'defaultFontFace=DejaVu Serif'")
                .status,
            0);
  EXPECT_EQ(readFile(theirs), readFile(path));
  const std::unique_ptr<DocumentIndex> fromOracle(DocumentIndex::deserialize(theirs.c_str()));
  ASSERT_TRUE(fromOracle);
  EXPECT_TRUE(*fromOracle == *back);
  // An index read from a file has the default DPI, so the expected one is built with that instead
  // of the 300 in s.
  RenderingSettings withoutDpi = s;
  withoutDpi.setDPI(RenderingSettings::kDefaultDPI);
  EXPECT_TRUE(*fromOracle ==
              *index({0, 100, 200, 5000000000LL}, 5000000099LL, true, false, true, withoutDpi));
  EXPECT_FALSE(DocumentIndex::deserialize(folder.file("missing.idx").c_str()));
  EXPECT_FALSE(written->serialize(folder.file("no/such/folder.idx").c_str()));
}

// Byte offsets of the file's fields (the settings record of default
// settings is 55 bytes).
constexpr size_t kSettingsAt = 23;
// 23 + 55 = 78. The count takes 8 bytes, lowest first, and the page positions follow from 86.
constexpr size_t kCountAt = kSettingsAt + 55;

TEST(DocumentIndex, DamagedFilesGiveNoIndex) {
  std::ostringstream out;
  ASSERT_TRUE(index({0, 100, 200}, 299)->serialize(out));
  const std::string good = out.str();
  // 78 + 8 + 3 * 8 = 110 bytes. If the layout changes, the test stops here instead of damaging the
  // wrong fields below.
  ASSERT_EQ(good.size(), kCountAt + 8 + 3 * 8);

  // Works on a copy, so each case has a single damaged byte and the good bytes stay as they are.
  auto with = [&](size_t offset, unsigned char byte) {
    std::string bytes = good;
    bytes[offset] = static_cast<char>(byte);
    return bytes;
  };
  std::string hugeCount = good;
  // Seven bytes of FF and a top byte of 7F make 2^63 - 1. The number stays positive when read as
  // signed, so a test for negative counts would not catch it.
  for (size_t i = 0; i < 8; ++i) hugeCount[kCountAt + i] = '\xff';
  hugeCount[kCountAt + 7] = '\x7f';
  // The byte changes hit one field each, and the cuts end the file inside a given part. A count of
  // 4 needs 32 bytes of positions where 24 remain; the cut after kCountAt + 5 leaves 5 of the
  // count's 8 bytes.
  const struct {
    const char* name;
    std::string bytes;
  } kCases[] = {
      {"first word", with(0, 1)},
      {"magic", with(5, 0)},
      {"version 1", with(8, 1)},
      {"settings length", with(kSettingsAt, 60)},
      {"short settings", good.substr(0, kSettingsAt + 30)},
      {"count past the file", with(kCountAt, 4)},
      {"huge count", hugeCount},
      {"no count", good.substr(0, kCountAt + 5)},
      {"last page cut", good.substr(0, good.size() - 1)},
      {"empty", ""},
  };
  // A trusted count would ask for exabytes: the sanitizers would stop the
  // test.
  for (const auto& c : kCases) {
    std::istringstream in(c.bytes);
    EXPECT_EQ(DocumentIndex::deserialize(in), nullptr) << c.name;
  }
  // Reading stops after the number of pages that the count gives, so bytes after the last page do
  // no harm.
  std::istringstream trailing(good + "extra");
  std::unique_ptr<DocumentIndex> ok(DocumentIndex::deserialize(trailing));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->getPageCount(), 3);
}

TEST(DocumentIndex, CommonHeader) {
  std::ostringstream out;
  EXPECT_TRUE(DocumentIndex::serializeCommonHeader(out, 3));
  // A zero word, four fixed bytes, then the version 3 with its lowest byte first. The length of 12
  // must be passed, because a string made from the literal alone would end at the first zero byte
  // and be empty.
  EXPECT_EQ(out.str(), std::string("\0\0\0\0\x1e\x1b\xa5\xfe\x03\0\0\0", 12));
}

}  // namespace
