// Words split by ICU's word-break rules over an in-memory book of one
// skeleton and one fragment: punctuation and hyphens bind segments, text
// without spaces is split, soft-hyphen-only records give no word, and
// positioning inside a record skips its earlier words.
#include <gtest/gtest.h>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <memory>
#include <string>
#include <vector>

#include "TavoFormat/EBookInMemory.h"
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/Tavo8ICUWordIterator.h"
#include "tavo8sdk/TavoFileInMemory.h"

using namespace Tavo8SDK;

namespace icu_words {

const std::string kIcuSkeleton = "<html><body><p>skipped</p>";
constexpr uint32_t kIcuFirst = 500;  // book position of the fragment

class IcuWords : public ::testing::Test {
 protected:
  struct Book {
    std::string stored;
    EBookInMemory text;
    ManagedPtr<TavoFileInMemory> memory;
    ~Book() {
      if (memory.get()) memory->clear();
    }
  };

  // A book whose only fragment is body; the iterator from position.
  int make(const std::string& body, ManagedPtr<IWordIterator>& out, uint32_t position = 0,
           const char* language = "en") {
    fragment = body;
    book = std::make_unique<Book>();
    std::string& stored = book->stored;
    EBookInMemory& text = book->text;
    ManagedPtr<TavoFileInMemory>& memory = book->memory;
    stored = kIcuSkeleton + body;
    if (!text.open(StrDescriptor(stored.data(), static_cast<uint32_t>(stored.size())))) return -1;
    if (TavoFileInMemory::getInstance(memory) != SDK_OK) return -1;
    memory->clear();
    SkeletonMetaData s;
    s.id = 0;
    s.start = 0;
    s.length = static_cast<uint32_t>(kIcuSkeleton.size());
    s.fragmentCount = 1;
    memory->addSkeleton(s, UTF8EncodedString("", String::ENC_UTF8));
    FragmentMetaData f;
    f.id = 0;
    f.position = kIcuFirst;
    f.skeletonId = 0;
    f.scopeStart = 0;
    f.scopeLength = static_cast<uint32_t>(body.size());
    memory->addFragment(f, UTF8EncodedString("", String::ENC_UTF8));
    auto* source = new ZQ8WordIterator::WordIteratorPDB(text);
    source->setWordParserInstance(new ZQ8WordIterator::WordParser(text));
    source->setBlockCacheValues(100, 100);
    return Tavo8ICUWordIterator::getInstance(out, ManagedPtr<IBookStorage>(memory.get()), source,
                                             UTF8EncodedString(language, String::ENC_UTF8),
                                             position);
  }
  uint32_t at(const std::string& what) const {
    return kIcuFirst + static_cast<uint32_t>(fragment.find(what));
  }
  // word@start-end, with "_" before a word with a leading space.
  static std::vector<std::string> all(IWordIterator& it) {
    std::vector<std::string> out;
    ManagedPtr<IWord> w;
    while (it.next(w) == SDK_OK)
      out.push_back(std::string(w->hasLeadingSpace() ? "_" : "") + w->get() + "@" +
                    std::to_string(w->getPosition()) + "-" + std::to_string(w->getEndPosition()));
    return out;
  }
  static std::vector<std::string> texts(IWordIterator& it) {
    std::vector<std::string> out;
    ManagedPtr<IWord> w;
    while (it.next(w) == SDK_OK) out.push_back(w->get());
    return out;
  }

  std::string fragment;
  std::unique_ptr<Book> book;
};

TEST_F(IcuWords, PunctuationAndHyphensBindSegments) {
  struct Case {
    const char* body;
    std::vector<std::string> words;
  } cases[] = {
      {"<p>well-known, next</p>", {"well-known,", "next"}},
      {"<p>(word) end.</p>", {"(word)", "end."}},
      {"<p>a \xE2\x80\x90z said: \"yes\"</p>", {"a", "\xE2\x80\x90z", "said:", "\"yes\""}},
      {"<p>one &shy; two</p>", {"one", "two"}},
      {"<p>co&shy;op</p>", {"coop"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    ManagedPtr<IWordIterator> it;
    ASSERT_EQ(make(c.body, it), SDK_OK);
    EXPECT_EQ(texts(*it), c.words);
    EXPECT_FALSE(it->hasNext());
  }
}

TEST_F(IcuWords, PositionsLeadingSpacesAndType) {
  ManagedPtr<IWordIterator> it;
  ASSERT_EQ(make("<p>go (there), now</p>", it), SDK_OK);
  EXPECT_EQ(it->getWordIteratorType(), 0);
  const auto s = [](uint32_t a, uint32_t b) {
    return "@" + std::to_string(a) + "-" + std::to_string(b);
  };
  EXPECT_EQ(all(*it), (std::vector<std::string>{
                          "_go" + s(at("go"), at("go") + 1),
                          "_(there)," + s(at("(there)"), at("(there)") + 7),
                          "_now" + s(at("now"), at("now") + 2),
                      }));
  ManagedPtr<IWord> w;
  EXPECT_EQ(it->next(w), SDK_NO_MORE_WORDS);
}

TEST_F(IcuWords, TextWithoutSpacesIsSplit) {
  // 吾輩は猫である。名前はまだ無い。
  const std::string japanese =
      "\xE5\x90\xBE\xE8\xBC\xA9\xE3\x81\xAF\xE7\x8C\xAB\xE3\x81\xA7\xE3\x81\x82\xE3\x82\x8B\xE3"
      "\x80\x82\xE5\x90\x8D\xE5\x89\x8D\xE3\x81\xAF\xE3\x81\xBE\xE3\x81\xA0\xE7\x84\xA1\xE3\x81"
      "\x84\xE3\x80\x82";
  ManagedPtr<IWordIterator> it;
  ASSERT_EQ(make("<p>x " + japanese + "</p>", it, 0, "ja"), SDK_OK);
  const std::vector<std::string> words = all(*it);
  ASSERT_GT(words.size(), 4u);
  EXPECT_EQ(words[1][0], '_');  // the record's first word keeps its leading space
  std::string joined;
  for (size_t i = 1; i < words.size(); ++i) {
    if (i > 1) {
      EXPECT_NE(words[i][0], '_') << words[i];
    }
    joined += words[i].substr(i == 1 ? 1 : 0, words[i].find('@') - (i == 1 ? 1 : 0));
  }
  EXPECT_EQ(joined, japanese);
  // The full stop stays with the word before it.
  EXPECT_NE(words.back().find("\xE3\x80\x82@"), std::string::npos);
}

// A jump skips the record's words that start before the place, also the
// word that holds it.
TEST_F(IcuWords, GotoPositionSkipsEarlierWordsOfTheRecord) {
  ManagedPtr<IWordIterator> it;
  ASSERT_EQ(make("<p>alpha well-done (x)y end</p>", it), SDK_OK);
  struct Case {
    std::string from;
    uint32_t extra;
    std::vector<std::string> words;
  } cases[] = {
      {"alpha", 0, {"alpha", "well-done", "(x)", "y", "end"}},
      {"y", 0, {"y", "end"}},
      {"(x)", 0, {"(x)", "y", "end"}},
      {"(x)", 1, {"y", "end"}},
      {"(x)", 3, {"y", "end"}},
      {"end", 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    const int result = it->gotoPosition(at(c.from) + c.extra);
    if (c.words.empty()) {
      EXPECT_EQ(result, SDK_NO_MORE_WORDS);
      EXPECT_FALSE(it->hasNext());
    } else {
      ASSERT_EQ(result, SDK_OK);
      EXPECT_EQ(texts(*it), c.words);
    }
  }
}

// The words of one record as ICU's segments and the joins give them, each
// boundary asked of ICU.
std::vector<std::string> icu_words(const std::string& record, const char* language) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> breaks(
      icu::BreakIterator::createWordInstance(icu::Locale(language), status));
  UText* text =
      utext_openUTF8(nullptr, record.data(), static_cast<int64_t>(record.size()), &status);
  breaks->setText(text, status);
  EXPECT_TRUE(U_SUCCESS(status));
  const uint32_t n = static_cast<uint32_t>(record.size());
  const auto property = [&](uint32_t at) {
    return Tavo8ICUWordIterator::characterProperty(record.data(), n, at);
  };
  std::vector<std::string> words;
  uint32_t start = 0;
  uint32_t end = 0;
  for (bool more = true; more;) {
    uint32_t p = property(end);
    for (;;) {
      const bool join = (p & 1) != 0 && end == start;
      const int32_t boundary = breaks->next();
      if (boundary == icu::BreakIterator::DONE) {
        more = false;
        break;
      }
      end = static_cast<uint32_t>(boundary);
      if (end == n) break;
      const uint32_t c = property(end);
      const bool goesOn = Tavo8ICUWordIterator::isContinue(join, p, c);
      p = c;
      if (!goesOn) break;
    }
    if (more) words.push_back(record.substr(start, end - start));
    start = end;
  }
  utext_close(text);
  return words;
}

// Records of letters and digits with punctuation around them, some taken
// as one word without asking ICU: the words are ICU's in every language.
TEST_F(IcuWords, RecordsOfOneWordAreIcusWords) {
  const std::vector<std::string> records = {
      "word",
      "word,",
      "(word)",
      "(word),",
      "end.)",
      "-5",
      "'tis",
      "go!?",
      "abc123.",
      "x",
      ",",
      "((a",
      "a.b",
      "a+",
      "$5",
      "don't",
      "e.g.",
      "1,000",
      "a-b",
      "\"a\"",
      "a_b",
      "[1]",
      "9)",
      "@home",
      "A1b2",
      "x\xCC\x81",  // x + combining acute
      "\xE2\x80\x9Cword\xE2\x80\x9D",
      "\xC2\xABmot\xC2\xBB",
      "word\xE2\x80\xA6",  // quotes, ellipsis
      "\xE2\x80\x94so",
      "\xC2\xBFqu\xC3\xA9?",
      "caf\xC3\xA9s,",                             // dash, Spanish
      "\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8\xD8\x8C",  // Arabic word, Arabic comma
      "\xD9\x83\xD9\x8E\xD8\xAA\xD8\xA8",          // Arabic with a vowel mark
      "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D.",
      "\xD7\xA6\xD7\x94\xD7\x9C\xD7\xB3",  // Hebrew, geresh
      "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82;",
      "\xD1\x81\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xBE!",                                 // Greek, Russian
      "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5",  // Thai
      "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4",
      "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\x82",  // Korean, Hindi
      "\xE3\x82\xAB\xE3\x82\xBF\xE3\x82\xAB\xE3\x83\x8A",
      "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x80\x82",  // Katakana, Han
      "ab\xD9\x83\xD8\xAA",
      "1\xD9\xA2\xD9\xA3"};  // Latin and Arabic, digits
  std::string body = "<p>";
  for (const std::string& record : records) body += record + " ";
  body += "</p>";
  for (const char* language : {"en", "fi", "de", "ja", "ar", "he", "th", "ko", "zh", "hi"}) {
    SCOPED_TRACE(language);
    std::vector<std::string> expected;
    for (const std::string& record : records)
      for (const std::string& word : icu_words(record, language)) expected.push_back(word);
    ManagedPtr<IWordIterator> it;
    ASSERT_EQ(make(body, it, 0, language), SDK_OK);
    EXPECT_EQ(texts(*it), expected);
  }
}

// The words of records split at single spaces, as icu_words gives them.
std::vector<std::string> icu_words_of(const std::vector<std::string>& records,
                                      const char* language) {
  std::vector<std::string> out;
  for (const std::string& record : records)
    for (const std::string& word : icu_words(record, language)) out.push_back(word);
  return out;
}

std::string paragraph(const std::vector<std::string>& records) {
  std::string body = "<p>";
  for (const std::string& record : records) body += record + " ";
  return body + "</p>";
}

// The break rules are kept per language: iterators made one after another
// in languages whose rules differ each get their own language's words.
TEST_F(IcuWords, EachIteratorHasItsLanguagesRules) {
  // ":" between letters binds them in Finnish and Swedish only.
  const std::vector<std::string> records = {"EU:n", "x:y."};
  ASSERT_NE(icu_words_of(records, "en"), icu_words_of(records, "fi"));
  for (const char* language : {"en", "fi", "en", "sv", "fi"}) {
    SCOPED_TRACE(language);
    ManagedPtr<IWordIterator> it;
    ASSERT_EQ(make(paragraph(records), it, 0, language), SDK_OK);
    EXPECT_EQ(texts(*it), icu_words_of(records, language));
  }
}

// Records that go to ICU with characters beyond the basic plane and with
// malformed UTF-8 (cut, overlong, surrogate, beyond U+10FFFF, stray
// bytes): the words and their byte ends are those of ICU over the UTF-8
// text, which reads each malformed sequence as U+FFFD.
TEST_F(IcuWords, SupplementaryAndMalformedTextSplitAsIcusUtf8Text) {
  const std::vector<std::string> records = {
      "ab\xF0\x9F\x98\x80(cd)",
      "\xF0\x9F\x98\x80!x",
      "\xF0\xA0\x80\x8B\xE5\xAD\x97",
      "a\xE3z,b",
      "\xC3(x)",
      "x:\xF0\x9F\x98y",
      "\xED\xA0\x80y.z",
      "\xFF\xFE:ab",
      "ab\xC0\xAF:cd",
      "q\xF4\x90\x80\x80r.",
      "\xE6\x97x\xA5y-z",
  };
  for (const char* language : {"en", "fi", "ja", "th"}) {
    SCOPED_TRACE(language);
    ManagedPtr<IWordIterator> it;
    ASSERT_EQ(make(paragraph(records), it, 0, language), SDK_OK);
    EXPECT_EQ(texts(*it), icu_words_of(records, language));
  }
}

// next refills a word that only its out pointer holds; a word the caller
// still holds elsewhere keeps its text and positions.
TEST_F(IcuWords, WordsHeldElsewhereKeepTheirValue) {
  ManagedPtr<IWordIterator> it;
  ASSERT_EQ(make("<p>one two three</p>", it), SDK_OK);
  ManagedPtr<IWord> w;
  ASSERT_EQ(it->next(w), SDK_OK);
  const ManagedPtr<IWord> kept = w;
  ASSERT_EQ(it->next(w), SDK_OK);
  EXPECT_NE(w.get(), kept.get());
  EXPECT_EQ(std::string(kept->get()), "one");
  EXPECT_EQ(kept->getPosition(), at("one"));
  const IWord* second = w.get();
  ASSERT_EQ(it->next(w), SDK_OK);
  EXPECT_EQ(w.get(), second);
  EXPECT_EQ(std::string(w->get()) + "@" + std::to_string(w->getEndPosition()),
            "three@" + std::to_string(at("three") + 4));
  EXPECT_EQ(it->next(w), SDK_NO_MORE_WORDS);
  EXPECT_EQ(std::string(w->get()), "three");
}

TEST(IcuWordProperties, CharactersAndJoinRule) {
  const std::string text = "a,-\xE2\x80\x90\xC3";  // last byte: a cut sequence
  const uint32_t n = static_cast<uint32_t>(text.size());
  struct Case {
    uint32_t offset, property;
  } cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 0}, {7, 0}, {0xFFFFFFFFu, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(Tavo8ICUWordIterator::characterProperty(text.data(), n, c.offset), c.property)
        << c.offset;
  EXPECT_TRUE(Tavo8ICUWordIterator::isContinue(true, 0, 0));
  EXPECT_TRUE(Tavo8ICUWordIterator::isContinue(false, 2, 0));
  EXPECT_TRUE(Tavo8ICUWordIterator::isContinue(false, 0, 1));
  EXPECT_FALSE(Tavo8ICUWordIterator::isContinue(false, 1, 2));
}

}  // namespace icu_words
