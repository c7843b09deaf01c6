// Words, speech breakers and span arithmetic; spans and offsets are
// checked against Python's single-precision rounding (struct 'f').
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderInternal/PositionUtils.h"
#include "VLX/ReaderInternal/SpanUtilities.h"
#include "VLX/ReaderInternal/SpeechBreaker.h"
#include "VLX/ReaderInternal/Word.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

using VLX::Reader::kInvalidPositionId;
using VLX::Reader::Position;
using VLX::ReaderInternal::PositionUtils;
using VLX::ReaderInternal::SpanUtilities;
using VLX::ReaderInternal::SpeechBreaker;
using VLX::ReaderInternal::Word;

namespace {

// Tests words and speech breakers, and the arithmetic that turns two positions into a fraction of
// a book and a fraction back into a position. Positions are built from plain 64-bit integers so
// that tables can hold numbers. Expected roundings come from a Python script that gets its
// questions in one batch and answers them in the same order. Snapping to words is tested with
// FakeWords, an iterator over fixed ranges.
Position pos(long long id) {
  return PositionUtils::createPosition(id);
}
// The inverse of pos. An offset that is refused reads back as -1 in this form, which is what the
// tables use for it.
long long spanIdOf(const Position& p) {
  return p.getData().getInt64();
}

// Python's answers, one line per question: "span S E M" gives the bits of
// float(float(E - S) / float(M)); "delta M F" gives the 64-bit truncation
// of float(float(M) * F) for the float F whose bits are given.
std::vector<std::string> askPython(const std::string& questions) {
  // Python computes in double precision, so f packs a value into four bytes and unpacks it to
  // round it to single. Rounding after each step matters: 16777217 becomes 16777216 before the
  // division, and rounding only the final result could give other bits.
  static const char kScript[] =
      "import struct, sys, math\n"
      "f = lambda x: struct.unpack('<f', struct.pack('<f', x))[0]\n"
      "for line in sys.stdin:\n"
      "    q = line.split()\n"
      "    if q[0] == 'span':\n"
      "        s, e, m = map(int, q[1:])\n"
      "        print(struct.unpack('<I', struct.pack('<f', f(f(e - s) / f(m))))[0])\n"
      "    else:\n"
      "        m = int(q[1]); fr = struct.unpack('<f', struct.pack('<I', int(q[2])))[0]\n"
      "        print(math.trunc(f(f(m) * fr)))\n";
  testsupport::ScratchFolder folder("vlx-spans");
  const std::string script = folder.file("spans.py");
  // The temporary stream closes at the end of the statement, so the script is complete before
  // Python starts.
  std::ofstream(script) << kScript;
  const auto run = testsupport::run_with_input(
      testsupport::quoted(PYTHON3_EXECUTABLE) + " " + testsupport::quoted(script), questions);
  // A failed run does not stop here. Callers assert the number of answers before they index into
  // them.
  EXPECT_EQ(run.status, 0);
  return testsupport::split_lines(run.out);
}

// Copies the four bytes of the float unchanged, since reading it through an integer pointer would
// be undefined. Passing bits instead of decimal text also hands a fraction such as 0.1f to Python
// without a second rounding.
unsigned int bitsOf(float value) {
  unsigned int bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

// Words at fixed ranges; gotoPositionId lands on the word holding the
// position, else on the first one after it, else nowhere.
class FakeWords : public VLX::Reader::IWordIterator {
 public:
  explicit FakeWords(std::vector<std::pair<long long, long long>> ranges) : ranges_(ranges) {}
  void first() override { at(0); }
  // Both ends count as null: -1 before the first word, and the size of the list after next()
  // leaves the last one.
  bool isNull() const override { return index_ < 0 || index_ >= static_cast<int>(ranges_.size()); }
  void next() override { at(index_ + 1); }
  void previous() override { at(index_ - 1); }
  void last() override { at(static_cast<int>(ranges_.size()) - 1); }
  const VLX::Reader::IWord& getItem() const override { return word_; }
  void gotoPositionId(const Position& p) override {
    // Takes the first range whose end is not before the position, so ranges must be in ascending
    // order. With {0, 9} and {30, 39}, position 20 lies in the gap and lands on the second.
    for (size_t i = 0; i < ranges_.size(); ++i)
      if (spanIdOf(p) <= ranges_[i].second) return at(static_cast<int>(i));
    // After a miss previous() stays null, so the last word can be reached only through last().
    at(-1);
  }

 private:
  void at(int index) {
    index_ = index;
    // At a null index word_ keeps its former value, so isNull() has to be asked before getItem()
    // is used.
    if (!isNull()) word_.setWord("w", pos(ranges_[index].first), pos(ranges_[index].second));
  }
  // First and last position of each word, both inclusive.
  std::vector<std::pair<long long, long long>> ranges_;
  int index_ = -1;
  Word word_;
};

}  // namespace

TEST(Word, DefaultsAndUpdates) {
  Word none;
  EXPECT_EQ(none.getId(), kInvalidPositionId);
  EXPECT_EQ(none.getEndId(), kInvalidPositionId);
  EXPECT_STREQ(none.getText(), "");
  Word w("first", pos(1), pos(5));
  // The second call must replace the text and both ends, leaving nothing of the first word.
  w.setWord("second", pos(6), pos(11));
  EXPECT_STREQ(w.getText(), "second");
  EXPECT_EQ(w.getId(), pos(6));
  EXPECT_EQ(w.getEndId(), pos(11));

  SpeechBreaker breaker(pos(3), pos(9), "voice=1");
  EXPECT_EQ(breaker.getId(), pos(3));
  EXPECT_EQ(breaker.getEndId(), pos(9));
  EXPECT_STREQ(breaker.getMetadata(), "voice=1");
}

TEST(SpanUtilities, SpansMatchSinglePrecisionRounding) {
  struct Case {
    long long start, end, max;
  };
  // Chosen for sign and rounding: a range walked backwards gives a negative span, 16777217 (2^24 +
  // 1) does not fit a float, and 9007199254740993 (2^53 + 1) does not even fit a double.
  const Case spans[] = {
      {100, 300, 1000}, {300, 100, 1000},
      {0, 1, 3},        {0, 1000, 1000},
      {1, 2, 16777217}, {123456789, 987654321, 1099511627776LL},
      {7, 7, 9},        {0, 9007199254740993LL, 9007199254740993LL},
  };
  std::ostringstream questions;
  for (const Case& c : spans)
    questions << "span " << c.start << " " << c.end << " " << c.max << "\n";
  const auto answers = askPython(questions.str());
  ASSERT_EQ(answers.size(), std::size(spans));
  for (size_t i = 0; i < std::size(spans); ++i) {
    const Case& c = spans[i];
    const float span = SpanUtilities::getSpanForRange(pos(c.start), pos(c.end), pos(c.max));
    // Comparing bits demands the same rounding as Python's; a tolerance would hide a calculation
    // done in double precision.
    EXPECT_EQ(std::to_string(bitsOf(span)), answers[i]) << c.start << " " << c.end << " " << c.max;
  }
  EXPECT_FLOAT_EQ(SpanUtilities::getSpanForRange(pos(100), pos(300), pos(1000)), 0.2f);
  EXPECT_FLOAT_EQ(SpanUtilities::getSpanForRange(pos(300), pos(100), pos(1000)), -0.2f);

  // A maximum that is not positive, or a start or end outside 0 to the maximum, gives -1.1. Valid
  // spans lie between -1 and 1, so this value cannot be mistaken for one.
  const Case none[] = {{100, 300, 0},   {-1, 300, 1000}, {100, 1001, 1000},
                       {1001, 5, 1000}, {5, -1, 1000},   {1, 2, -7}};
  for (const Case& c : none)
    EXPECT_EQ(SpanUtilities::getSpanForRange(pos(c.start), pos(c.end), pos(c.max)), -1.1f)
        << c.start << " " << c.end << " " << c.max;
}

TEST(SpanUtilities, OffsetsWithoutWordsMatchSinglePrecisionRounding) {
  struct Case {
    long long position;
    float fraction;
    long long max;
  };
  // Besides plain sums, the rows cover both clamps: 10 + 1000 is cut to 1000, and 100 - 500 is
  // raised to 0. The last two combine a position and a delta near the limits of 64 bits.
  const Case cases[] = {
      {10, 1.0f, 1000},
      {100, -0.5f, 1000},
      {500, 0.1f, 1000},
      {0, 0.3f, 16777217},
      {5, 0.7f, 1099511627776LL},
      {1000, -0.001f, 1000},
      {3, 1e-7f, 1000000007},
      {9000000000000000000LL, 1.0f, 9223372036854775807LL},
      {9000000000000000000LL, -1.0f, 9223372036854775807LL},
  };
  std::ostringstream questions;
  for (const Case& c : cases) questions << "delta " << c.max << " " << bitsOf(c.fraction) << "\n";
  const auto answers = askPython(questions.str());
  ASSERT_EQ(answers.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // Python's delta, kept within 64 bits, added and clamped to [0, max].
    const long double delta = std::stold(answers[i]);
    // For the large forward row the sum is about 1.8e19, more than a long long can hold, so it is
    // formed in long double and clamped before the cast back.
    long double target = static_cast<long double>(c.position) + delta;
    if (target < 0) target = 0;
    if (target > static_cast<long double>(c.max)) target = static_cast<long double>(c.max);
    float fraction = c.fraction;
    const Position got =
        SpanUtilities::addSpanToPositionId(pos(c.position), fraction, pos(c.max), nullptr);
    EXPECT_EQ(spanIdOf(got), static_cast<long long>(target)) << c.position << " " << c.fraction;
  }
  // A fraction above 1 and NaN are refused, while 0 returns the position unchanged.
  float oneAndAHalf = 1.5f, zero = 0.0f, notANumber = std::nanf("");
  EXPECT_EQ(SpanUtilities::addSpanToPositionId(pos(10), oneAndAHalf, pos(1000), nullptr),
            kInvalidPositionId);
  EXPECT_EQ(SpanUtilities::addSpanToPositionId(pos(10), zero, pos(1000), nullptr), pos(10));
  EXPECT_EQ(SpanUtilities::addSpanToPositionId(pos(10), notANumber, pos(1000), nullptr),
            kInvalidPositionId);
  // An acceptable fraction does not help when the position is past the maximum, the position is
  // invalid or the maximum is 0.
  float half = 0.5f;
  EXPECT_EQ(SpanUtilities::addSpanToPositionId(pos(1001), half, pos(1000), nullptr),
            kInvalidPositionId);
  EXPECT_EQ(SpanUtilities::addSpanToPositionId(kInvalidPositionId, half, pos(1000), nullptr),
            kInvalidPositionId);
  EXPECT_EQ(SpanUtilities::addSpanToPositionId(pos(0), half, pos(0), nullptr), kInvalidPositionId);
}

TEST(SpanUtilities, OffsetsSnapToWords) {
  // Words without gaps: each starts right after the one before it ends.
  const std::vector<std::pair<long long, long long>> tight = {{0, 9}, {10, 19}, {20, 29}, {30, 39}};
  struct Case {
    const char* name;
    std::vector<std::pair<long long, long long>> words;
    long long position;
    float fraction;
    long long expected;
  };
  // With a maximum of 1000, the first row moves from 10 by 15 to 25, inside {20, 29}, and returns
  // its end, 29. Moving from 0 by 20 falls into a gap, so the word before it gives 9. Backwards,
  // 25 - 10 = 15 gives the start of {10, 19}. An offset of -0.0001 truncates to no movement and is
  // refused, because that word does not start before position 20.
  const Case cases[] = {
      {"forward: the end of the word at the target", tight, 10, 0.015f, 29},
      {"forward: the word there starts before the position", {{0, 50}}, 10, 0.01f, -1},
      {"forward into a gap: the word before the target", {{0, 9}, {30, 39}}, 0, 0.02f, 9},
      {"forward into a gap, that word before the position", {{0, 9}, {30, 39}}, 5, 0.02f, -1},
      {"backward: the start of the word at the target", tight, 25, -0.01f, 10},
      {"backward: that word does not start before the position", tight, 20, -0.0001f, -1},
      {"past the last word: its end", {{0, 9}}, 5, 0.5f, 9},
      {"no words at all", {}, 5, 0.5f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The iterator remembers where it stands, so each row gets a new one.
    FakeWords words(c.words);
    float fraction = c.fraction;
    const Position got =
        SpanUtilities::addSpanToPositionId(pos(c.position), fraction, pos(1000), &words);
    EXPECT_EQ(spanIdOf(got), c.expected);
  }
}
