// Version-8 words at book positions: skeleton text skipped, soft hyphens
// dropped, words cut to ranges, text extraction and positioning inside
// words, over an in-memory book whose stored text is a skeleton followed
// by its fragments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TavoFormat/EBookInMemory.h"
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/Tavo8WordIterator.h"
#include "tavo8sdk/TavoFileInMemory.h"

using namespace Tavo8SDK;

namespace {

const std::string kSkeleton = "<html><body><p>hidden words</p>";
const std::string kFragment0 = "<p>co&shy;operate one</p>";
const std::string kFragment1 = "<p>two <b>th</b>ree</p></body></html>";
constexpr uint32_t kFirst = 1000;  // book position of fragment 0

class Tavo8Words : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string stored = kSkeleton + kFragment0 + kFragment1;
    ASSERT_TRUE(text.open(StrDescriptor(stored.data(), static_cast<uint32_t>(stored.size()))));
    ASSERT_EQ(TavoFileInMemory::getInstance(memory), SDK_OK);
    memory->clear();
    SkeletonMetaData s;
    s.id = 0;
    s.start = 0;
    s.length = static_cast<uint32_t>(kSkeleton.size());
    s.fragmentCount = 2;
    ASSERT_EQ(memory->addSkeleton(s, UTF8EncodedString("", String::ENC_UTF8)), SDK_OK);
    FragmentMetaData f;
    f.id = 0;
    f.position = kFirst;
    f.skeletonId = 0;
    f.scopeStart = 0;
    f.scopeLength = static_cast<uint32_t>(kFragment0.size());
    ASSERT_EQ(memory->addFragment(f, UTF8EncodedString("", String::ENC_UTF8)), SDK_OK);
    f.id = 1;
    f.position = kFirst + f.scopeLength;
    f.scopeStart = f.scopeLength;
    f.scopeLength = static_cast<uint32_t>(kFragment1.size());
    ASSERT_EQ(memory->addFragment(f, UTF8EncodedString("", String::ENC_UTF8)), SDK_OK);
  }
  void TearDown() override { memory->clear(); }

  int make(ManagedPtr<IWordIterator>& out, uint32_t position, bool inside) {
    auto* source = new ZQ8WordIterator::WordIteratorPDB(text);
    source->setWordParserInstance(new ZQ8WordIterator::WordParser(text));
    source->setBlockCacheValues(100, 100);
    return Tavo8WordIterator::getInstance(out, ManagedPtr<IBookStorage>(memory.get()), source,
                                          position, inside);
  }
  // Book position of the text at its first occurrence in fragments.
  static uint32_t at(const std::string& what) {
    const std::string fragments = kFragment0 + kFragment1;
    return kFirst + static_cast<uint32_t>(fragments.find(what));
  }
  std::vector<std::string> all(IWordIterator& it) {
    std::vector<std::string> out;
    ManagedPtr<IWord> w;
    while (it.next(w) == SDK_OK)
      out.push_back(std::string(w->get()) + "@" + std::to_string(w->getPosition()) + "-" +
                    std::to_string(w->getEndPosition()));
    return out;
  }

  EBookInMemory text;
  ManagedPtr<TavoFileInMemory> memory;
};

TEST_F(Tavo8Words, SkeletonTextSkippedAndSoftHyphensDropped) {
  ManagedPtr<IWordIterator> it;
  ASSERT_EQ(make(it, 0, false), SDK_OK);
  EXPECT_EQ(it->getWordIteratorType(), 1);
  const auto s = [](uint32_t a, uint32_t b) {
    return "@" + std::to_string(a) + "-" + std::to_string(b);
  };
  EXPECT_EQ(all(*it), (std::vector<std::string>{
                          "cooperate" + s(at("co"), at("operate") + 6),
                          "one" + s(at("one"), at("one") + 2),
                          "two" + s(at("two"), at("two") + 2),
                          "three" + s(at("th"), at("ree") + 2),
                      }));
  ManagedPtr<IWord> w;
  EXPECT_EQ(it->next(w), SDK_NO_MORE_WORDS);
  EXPECT_FALSE(it->hasNext());
}

TEST_F(Tavo8Words, PositioningAndCounts) {
  ManagedPtr<IWordIterator> it;
  ASSERT_EQ(make(it, at("perate"), true), SDK_OK);
  ManagedPtr<IWord> w;
  ASSERT_EQ(it->next(w), SDK_OK);
  EXPECT_STREQ(w->get(), "cooperate");
  EXPECT_EQ(w->getPosition(), at("co"));
  ASSERT_EQ(it->gotoPosition(at("ne")), SDK_OK);
  std::vector<ManagedPtr<IWord>> words;
  EXPECT_EQ(it->next(words, 0), SDK_OK);
  EXPECT_TRUE(words.empty());
  EXPECT_EQ(it->next(words, 10), SDK_OK);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_STREQ(words[0]->get(), "two");
}

TEST_F(Tavo8Words, ExtractExactContent) {
  struct Case {
    uint32_t a, b;
    int code;
    const char* text;
  } cases[] = {
      {at("ne"), at("ree"), SDK_OK, "ne two thr"},
      {at("co"), at("one") + 2, SDK_OK, "cooperate one"},
      {at("two") + 1, at("two") + 1, SDK_OK, "w"},
      {at("one"), at("co"), SDK_END_BEFORE_START, nullptr},
      {at("one") + 3, at("one") + 3, SDK_NO_VISUAL_CONTENT, nullptr},
  };
  for (const Case& c : cases) {
    ManagedPtr<IWordIterator> it;
    ASSERT_EQ(make(it, c.a, true), SDK_OK);
    auto* words = static_cast<Tavo8WordIterator*>(it.get());
    ManagedPtr<IParsedContent> content;
    EXPECT_EQ(words->extractExactContent(content, c.a, c.b), c.code) << c.a;
    if (c.text && content != nullptr) {
      EXPECT_STREQ(content->getContent(), c.text) << c.a;
    }
  }
}

TEST_F(Tavo8Words, FilterAndIndexHelpers) {
  UTF8EncodedString out;
  EXPECT_EQ(Tavo8Word::filterWordContent("\xC2\xAD", 2, out), SDK_NO_VISUAL_CONTENT);
  ASSERT_EQ(Tavo8Word::filterWordContent("co\xC2\xADop", 6, out), SDK_OK);
  EXPECT_STREQ(out.to_char(), "coop");
  ASSERT_EQ(Tavo8Word::filterWordAndExtractContent("ab\xC3\xA9"
                                                   "cd",
                                                   6, out, 2, 4),
            SDK_OK);
  EXPECT_STREQ(out.to_char(),
               "\xC3\xA9"
               "c");
  EXPECT_EQ(Tavo8WordIterator::getImmediateLesserIndex({0, 3, 7}, 5), 1u);
  EXPECT_EQ(Tavo8WordIterator::getImmediateLesserIndex({0, 3, 7}, 2), 0u);
  EXPECT_EQ(Tavo8WordIterator::getImmediateLesserIndex({0}, 9), 0u);
}

// One out filled word after word, as the iterators fill it: longer and
// shorter words than the buffer held, soft hyphens, a word of soft hyphens
// only (out untouched), and a word that another holder keeps (never
// changed under it).
TEST(Tavo8WordFill, RefilledWordsKeepEachTextWhole) {
  struct Step {
    const char* bytes;
    const char* text;  // the word's text afterwards
    int code;
    bool keep;  // another holder keeps the word before this step
  } steps[] = {
      {"alphabetical", "alphabetical", SDK_OK, false},
      {"ox", "ox", SDK_OK, false},
      {"co\xC2\xADop", "coop", SDK_OK, false},
      {"\xC2\xAD", "coop", SDK_NO_VISUAL_CONTENT, false},
      {"zebra", "zebra", SDK_OK, true},
      {"a-much-longer-word-than-any", "a-much-longer-word-than-any", SDK_OK, false},
      {"", "a-much-longer-word-than-any", SDK_NO_VISUAL_CONTENT, false},
  };
  ManagedPtr<IWord> out;
  uint32_t position = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.bytes);
    ManagedPtr<IWord> kept = s.keep ? out : ManagedPtr<IWord>();
    const std::string before = kept != nullptr ? kept->get() : "";
    const uint32_t n = static_cast<uint32_t>(std::string(s.bytes).size());
    EXPECT_EQ(Tavo8Word::getFilteredInstance(out, s.bytes, n, position, position + 1, true),
              s.code);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out->get(), s.text);
    if (s.code == SDK_OK) {
      EXPECT_EQ(out->getPosition(), position);
    }
    if (kept != nullptr) {
      EXPECT_NE(kept.get(), out.get());
      EXPECT_EQ(kept->get(), before);
    }
    position += 10;
  }
}

}  // namespace
