// The version-8 word iterator over a fake SDK iterator, against a model:
// the sorted word list with an index from -1 (before the first word) to
// the word count (after the last).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderInternal/PositionUtils.h"
#include "VLX/ReaderInternal/WordIteratorTavo8.h"
#include "VLX/Tavo8Binding/SdkFakes.h"

using fakes::FakeWordData;
using fakes::FakeWordIterator;
using fakes::idOf;
using VLX::ReaderInternal::PositionUtils;
using VLX::ReaderInternal::WordIteratorTavo8;

namespace {

// Words of 1 to 9 bytes, 1 to 4 bytes apart, from `from` while they start
// before `to`.
void addWords(std::vector<FakeWordData>& words, uint32_t from, uint32_t to, std::mt19937& random) {
  uint32_t p = from;
  while (p < to) {
    const uint32_t length = 1 + random() % 9;
    words.push_back({p, p + length, "w" + std::to_string(p)});
    p += length + 1 + random() % 4;
  }
}

struct Book {
  std::vector<FakeWordData> words;
  uint32_t end;
};

// Words over several blocks, a stretch of 10,000 positions without words,
// more words, and an empty tail.
Book gappedBook() {
  std::mt19937 random(7);
  Book book;
  addWords(book.words, 0, 9000, random);
  const uint32_t resume = book.words.back().end + 10000;
  addWords(book.words, resume, resume + 7000, random);
  book.end = book.words.back().end + 3000;
  return book;
}

class Model {
 public:
  explicit Model(const std::vector<FakeWordData>& words) : words_(words) {}
  void first() { index_ = 0; }
  void last() { index_ = static_cast<int>(words_.size()) - 1; }
  void next() {
    if (index_ < static_cast<int>(words_.size())) ++index_;
  }
  void previous() {
    if (index_ >= 0) --index_;
  }
  void gotoPosition(uint32_t p) {
    index_ = 0;
    while (index_ < static_cast<int>(words_.size()) && words_[index_].position < p) ++index_;
  }
  const FakeWordData* word() const {
    return index_ >= 0 && index_ < static_cast<int>(words_.size()) ? &words_[index_] : nullptr;
  }

 private:
  const std::vector<FakeWordData>& words_;
  int index_ = -1;
};

struct Made {
  FakeWordIterator* sdk;
  std::unique_ptr<WordIteratorTavo8> iterator;
};

Made make(const Book& book, uint32_t start = 0) {
  auto* sdk = new FakeWordIterator(book.words);
  Made made{sdk,
            std::unique_ptr<WordIteratorTavo8>(WordIteratorTavo8::create(
                "unused", Tavo8SDK::ManagedPtr<Tavo8SDK::IWordIterator>(sdk), start, book.end))};
  return made;
}

void expectSame(const Model& model, const WordIteratorTavo8& iterator, const std::string& step) {
  const FakeWordData* expected = model.word();
  ASSERT_EQ(expected == nullptr, iterator.isNull()) << step;
  if (!expected) return;
  EXPECT_EQ(expected->position, idOf(iterator.getItem().getId())) << step;
  EXPECT_EQ(expected->end, idOf(iterator.getItem().getEndId())) << step;
  EXPECT_STREQ(expected->text.c_str(), iterator.getItem().getText()) << step;
}

TEST(WordIteratorTavo8, ForwardAndBackwardWalksYieldEveryWordOnceAcrossBlocksAndTheGap) {
  const Book book = gappedBook();
  Made made = make(book);
  WordIteratorTavo8& it = *made.iterator;
  std::vector<long long> forward;
  for (it.first(); !it.isNull(); it.next()) forward.push_back(idOf(it.getItem().getId()));
  ASSERT_EQ(book.words.size(), forward.size());
  for (size_t i = 0; i < forward.size(); ++i) EXPECT_EQ(book.words[i].position, forward[i]);
  // After the last word: null, and one step back is the last word again.
  it.previous();
  ASSERT_FALSE(it.isNull());
  EXPECT_EQ(book.words.back().position, idOf(it.getItem().getId()));
  std::vector<long long> backward;
  for (it.last(); !it.isNull(); it.previous()) backward.push_back(idOf(it.getItem().getId()));
  ASSERT_EQ(book.words.size(), backward.size());
  for (size_t i = 0; i < backward.size(); ++i)
    EXPECT_EQ(book.words[book.words.size() - 1 - i].position, backward[i]);
  // Before the first word: next returns to it.
  it.next();
  ASSERT_FALSE(it.isNull());
  EXPECT_EQ(0, idOf(it.getItem().getId()));
}

TEST(WordIteratorTavo8, RandomOperationsAgreeWithTheModelAtEveryStep) {
  const Book book = gappedBook();
  for (unsigned seed = 1; seed <= 4; ++seed) {
    Made made = make(book);
    Model model(book.words);
    made.iterator->first();
    model.first();
    std::mt19937 random(seed);
    for (int step = 0; step < 1500; ++step) {
      std::string name;
      switch (random() % 8) {
        case 0:
          made.iterator->first();
          model.first();
          name = "first";
          break;
        case 1:
          made.iterator->last();
          model.last();
          name = "last";
          break;
        case 2:
        case 3: {
          const uint32_t p = random() % (book.end + 1);
          made.iterator->gotoPositionId(PositionUtils::createPosition(p));
          model.gotoPosition(p);
          name = "goto " + std::to_string(p);
          break;
        }
        case 4:
        case 5:
          made.iterator->next();
          model.next();
          name = "next";
          break;
        default:
          made.iterator->previous();
          model.previous();
          name = "previous";
      }
      expectSame(model, *made.iterator,
                 "seed " + std::to_string(seed) + " step " + std::to_string(step) + " " + name);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(WordIteratorTavo8, JumpsInsideTheBlockCostNoSdkCall) {
  const Book book = gappedBook();
  Made made = make(book);
  made.iterator->gotoPositionId(PositionUtils::createPosition(1000));
  const int gotos = made.sdk->gotos;
  const int nexts = made.sdk->nexts;
  // A word's first position, a position inside a word, one between words.
  const FakeWordData& w = book.words[300];
  ASSERT_LT(w.end, 4096u);
  for (uint32_t p : {w.position, w.position + 1, w.end}) {
    made.iterator->gotoPositionId(PositionUtils::createPosition(p));
    ASSERT_FALSE(made.iterator->isNull());
    const long long expected = p == w.position ? w.position : book.words[301].position;
    EXPECT_EQ(expected, idOf(made.iterator->getItem().getId())) << p;
  }
  EXPECT_EQ(gotos, made.sdk->gotos);
  EXPECT_EQ(nexts, made.sdk->nexts);
}

TEST(WordIteratorTavo8, ForwardStepsIntoTheNextBlockContinueWithoutRepositioning) {
  const Book book = gappedBook();
  Made made = make(book);
  made.iterator->first();
  const int gotos = made.sdk->gotos;
  while (!made.iterator->isNull() && idOf(made.iterator->getItem().getId()) < 8000)
    made.iterator->next();
  EXPECT_EQ(gotos, made.sdk->gotos);
}

TEST(WordIteratorTavo8, EdgeCases) {
  const Book book = gappedBook();
  {  // Positions of 2^32 or more, and negative ones, change nothing.
    Made made = make(book);
    made.iterator->gotoPositionId(PositionUtils::createPosition(5000));
    const long long at = idOf(made.iterator->getItem().getId());
    made.iterator->gotoPositionId(PositionUtils::createPosition(0x100000000ll));
    made.iterator->gotoPositionId(PositionUtils::createPosition(-5));
    EXPECT_EQ(at, idOf(made.iterator->getItem().getId()));
  }
  {  // A position in the gap finds the first word after it.
    Made made = make(book);
    const uint32_t gapStart = book.words.back().position - 7000;
    made.iterator->gotoPositionId(PositionUtils::createPosition(gapStart));
    Model model(book.words);
    model.gotoPosition(gapStart);
    expectSame(model, *made.iterator, "gap");
    made.iterator->previous();
    model.previous();
    expectSame(model, *made.iterator, "before the gap");
  }
  {  // Past the last word, in the empty tail: null; previous is the last word.
    Made made = make(book);
    made.iterator->gotoPositionId(PositionUtils::createPosition(book.end - 10));
    EXPECT_TRUE(made.iterator->isNull());
    made.iterator->previous();
    ASSERT_FALSE(made.iterator->isNull());
    EXPECT_EQ(book.words.back().position, idOf(made.iterator->getItem().getId()));
  }
  {  // A book without words: every operation leaves the iterator null.
    Book none{{}, 20000};
    Made made = make(none);
    made.iterator->first();
    EXPECT_TRUE(made.iterator->isNull());
    made.iterator->last();
    EXPECT_TRUE(made.iterator->isNull());
    made.iterator->next();
    made.iterator->previous();
    EXPECT_TRUE(made.iterator->isNull());
  }
  {  // A failing SDK read ends the walk without a crash.
    Made made = make(book);
    made.sdk->failNextAfter = 50;
    int seen = 0;
    for (made.iterator->first(); !made.iterator->isNull() && seen < 100000; made.iterator->next())
      ++seen;
    EXPECT_LE(seen, 50);
  }
  {  // A range that starts inside the book: the first word is the range's.
    Made made = make(book, 5000);
    made.iterator->first();
    Model model(book.words);
    model.gotoPosition(5000);
    expectSame(model, *made.iterator, "ranged first");
  }
}

}  // namespace
