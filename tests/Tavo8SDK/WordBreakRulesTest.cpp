// Word-break iterators kept per language and cloned: each clone breaks as
// a newly made iterator of its language, clones keep their own texts, and
// callers in several threads may ask at once.
#include <gtest/gtest.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tavo8sdk/WordBreakRules.h"

namespace word_break_rules {

using Tavo8SDK::newWordBreakIterator;

// ":" between letters binds them in Finnish and Swedish only; the Thai and
// Japanese runs are split by ICU's dictionaries.
const std::string kText =
    "EU:n well-known, (word) a.b \xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94"
    "\xE0\xB8\xB5\xE0\xB8\x84\xE0\xB8\xA3\xE0\xB8\xB1\xE0\xB8\x9A \xE5\x90\xBE\xE8\xBC\xA9\xE3"
    "\x81\xAF\xE7\x8C\xAB\xE3\x81\xA7\xE3\x81\x82\xE3\x82\x8B";
const char* const kLanguages[] = {"en", "fi", "th", "ja", "sv", "", "de"};

// The boundaries of text by breaks, from the first one.
std::vector<int32_t> boundaries(icu::BreakIterator& breaks, const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  breaks.setText(utext, status);
  std::vector<int32_t> out;
  if (U_SUCCESS(status))
    for (int32_t at = breaks.first(); at != icu::BreakIterator::DONE; at = breaks.next())
      out.push_back(at);
  utext_close(utext);
  return out;
}

// What a newly made iterator of the language gives.
std::vector<int32_t> made_boundaries(const char* language, const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> breaks(
      icu::BreakIterator::createWordInstance(icu::Locale(language), status));
  EXPECT_TRUE(U_SUCCESS(status) && breaks) << language;
  return breaks ? boundaries(*breaks, text) : std::vector<int32_t>();
}

// The same through a clone (empty when none is given).
std::vector<int32_t> cloned_boundaries(const char* language, const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> breaks(newWordBreakIterator(language, status));
  if (U_FAILURE(status) || !breaks) return {};
  return boundaries(*breaks, text);
}

TEST(WordBreakRules, ClonesBreakAsNewIteratorsOfTheirLanguage) {
  ASSERT_NE(made_boundaries("en", "EU:n"), made_boundaries("fi", "EU:n"));
  // Each language twice, the second time from the kept iterator.
  for (int pass = 0; pass < 2; ++pass)
    for (const char* language : kLanguages)
      EXPECT_EQ(cloned_boundaries(language, kText), made_boundaries(language, kText))
          << "language \"" << language << "\", pass " << pass;
}

// Two clones of one language read at the same time, each over its own
// text, and a clone made after the first was given a text: none disturbs
// another, and a new clone starts without a text.
TEST(WordBreakRules, ClonesKeepTheirOwnTexts) {
  const std::string texts[2] = {"EU:n x:y. one", "a:b, (c:d) e:f g h"};
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> first(newWordBreakIterator("fi", status));
  ASSERT_TRUE(U_SUCCESS(status) && first);
  UText* utexts[2] = {};
  utexts[0] =
      utext_openUTF8(nullptr, texts[0].data(), static_cast<int64_t>(texts[0].size()), &status);
  first->setText(utexts[0], status);
  std::unique_ptr<icu::BreakIterator> second(newWordBreakIterator("fi", status));
  ASSERT_TRUE(U_SUCCESS(status) && second);
  EXPECT_EQ(second->last(), 0);  // no text yet
  utexts[1] =
      utext_openUTF8(nullptr, texts[1].data(), static_cast<int64_t>(texts[1].size()), &status);
  second->setText(utexts[1], status);
  ASSERT_TRUE(U_SUCCESS(status));
  std::vector<int32_t> got[2];
  icu::BreakIterator* both[2] = {first.get(), second.get()};
  for (int i = 0; i < 2; ++i) got[i].push_back(both[i]->first());
  for (bool more = true; more;) {
    more = false;
    for (int i = 0; i < 2; ++i) {
      const int32_t at = both[i]->next();
      if (at == icu::BreakIterator::DONE) continue;
      got[i].push_back(at);
      more = true;
    }
  }
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(got[i], made_boundaries("fi", texts[i])) << texts[i];
    utext_close(utexts[i]);
  }
}

// Threads asking at once, each language for the first time by several of
// them together: every clone breaks as a newly made iterator does.
TEST(WordBreakRules, ClonesOfSeveralThreadsAtOnce) {
  std::vector<std::vector<int32_t>> expected;
  for (const char* language : kLanguages) expected.push_back(made_boundaries(language, kText));
  constexpr int kThreads = 8;
  constexpr int kRounds = 7;
  std::vector<std::vector<int32_t>> got[kThreads];
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round)
        got[t].push_back(cloned_boundaries(kLanguages[(t + round) % std::size(kLanguages)], kText));
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t)
    for (int round = 0; round < kRounds; ++round)
      EXPECT_EQ(got[t][round], expected[(t + round) % std::size(kLanguages)])
          << "thread " << t << ", round " << round;
}

}  // namespace word_break_rules
