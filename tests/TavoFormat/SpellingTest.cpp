// Spelling correction over a fixture dictionary of 200 headwords with the
// phonetic rule set of PhoneticFixture.h: every one-edit typo (a deletion,
// an insertion, a substitution and a swap of each headword) finds its
// headword, with and without the like-optimisation table (fragments under
// tag 37, level-2 phonetic keys under tag 38); the ranked list keeps one
// entry per key and its size; out of memory fails.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/Phonetizer.h"
#include "PhoneticFixture.h"
#include "QueryFixture.h"
#include "TavoFormat/EBookPDBDocument.h"
#include "TavoFormat/EmbeddedIndex.h"
#include "support/TestScale.h"

namespace {

using indextest::Entry;
using indextest::IndexLayout;
using indextest::TagDef;

// Builds small in-memory books with a sorted word index and checks the spelling correction that
// runs over it. The book fixture writes the main index and, on request, a second index of
// fragments and phonetic keys, then opens the book and keeps the main index for the tests. Word
// numbers are positions in the sorted list, and both indexes rely on the same numbering. The tests
// cover generated typos, the order and size of the ranked list, failing allocations, empty input
// and an index without phonetic rules.
StrDescriptor sd(const std::string& s) {
  return StrDescriptor(s.data(), static_cast<uint32_t>(s.size()));
}

// Maps each byte to its folded form; byte 0 keeps the zero it was filled with.
std::string fold_table() {
  std::string t(256, '\0');
  for (int c = 1; c < 256; ++c) t[c] = static_cast<char>(querytest::fold(static_cast<uint8_t>(c)));
  return t;
}

struct SpellingBook {
  std::vector<std::string> words;
  uint16_t main_record = 0;
  EBookPDBDocument* document = nullptr;
  EmbeddedIndex* main = nullptr;

  SpellingBook(bool like_optim, const std::vector<std::string>& headwords) : words(headwords) {
    // Must come before any index is built: a word's position here is its entry number in the main
    // index and the number stored in the second index's lists.
    std::sort(words.begin(), words.end());
    IndexLayout layout;
    layout.tagx = {TagDef{8, 1, 0x01, 0}, indextest::separator()};
    layout.ordt = fold_table();
    layout.phonetic = phonetictest::rule_set();
    layout.like_optim = like_optim ? 1 : 0;
    layout.entries_per_record = 50;
    for (uint32_t i = 0; i < words.size(); ++i)
      layout.entries.push_back(Entry{words[i], {{8, {i}}}, {}});
    indexedbook::BookBuilder builder("<html><body>spelling</body></html>");
    main_record = builder.add_index(layout);
    if (like_optim) builder.add_index(likeoptim_layout(layout));
    EXPECT_EQ(EBookPDBDocument::open_document(builder.database().release(), document, 1252),
              OPEN_OK);
    EmbeddedObject* object =
        document->get_object(sd("tableid=" + std::to_string(main_record)), nullptr);
    // The index holds its own reference, so the object can be released right after. If the lookup
    // fails, main stays null, and the tests check for that first.
    main = EBookDocument::s_get_as_index(object);
    if (object) object->release();
  }
  ~SpellingBook() {
    // The index is released before the document it came from.
    if (main) main->release();
    if (document) document->release();
  }

  // Fragments (tag 37) and level-2 phonetic keys (tag 38) of the words.
  IndexLayout likeoptim_layout(const IndexLayout& main_layout) const {
    // The main index is built once more just to get its header record, from which the phonetic
    // rules are loaded. The keys are thus computed with the same rules the main index carries.
    const std::vector<std::string> records = indextest::build_index(main_layout);
    IndexRecord header;
    Phonetizer phonetizer;
    EXPECT_TRUE(header
                    .attach(reinterpret_cast<const uint8_t*>(records[0].data()),
                            static_cast<uint32_t>(records[0].size()))
                    .ok());
    EXPECT_TRUE(header.load_phonetizer(phonetizer).ok());
    std::map<std::string, std::vector<uint32_t>> fragments, phonetic;
    for (uint32_t i = 0; i < words.size(); ++i) {
      // Words are visited in ascending order, so each list of word numbers comes out ascending.
      for (const std::string& f : querytest::fragments(words[i])) fragments[f].push_back(i);
      CombStorage<Phoneme> phonemes;
      CombStorage<uint32_t> counts;
      phonetizer.full_phonetize(reinterpret_cast<const uint8_t*>(words[i].data()),
                                static_cast<uint32_t>(words[i].size()), phonemes, counts, 4);
      // A word can have several phoneme sequences, stored back to back, with their lengths in
      // counts. With counts 3 and 2, the first starts at 0 and the second at 3.
      uint32_t first = 0;
      // Sequences of one word may give the same key; the set makes sure the word is listed only
      // once under it.
      std::set<std::string> keys;
      for (uint32_t s = 0; s < counts.get_count(); ++s) {
        uint8_t key[16];
        uint32_t length = 0;
        phonetizer.compute_L2_phonetic(key, 16, length, phonemes, first, counts[s]);
        first += counts[s];
        keys.insert(std::string(reinterpret_cast<char*>(key), length));
      }
      for (const std::string& k : keys) phonetic[k].push_back(i);
    }
    // A fragment and a phonetic key with the same bytes share one entry, with tag 37 added before
    // tag 38. The map also yields the entries in key order.
    std::map<std::string, Entry> entries;
    for (const auto& [f, list] : fragments) entries[f].tags.push_back({37, list});
    for (const auto& [k, list] : phonetic) entries[k].tags.push_back({38, list});
    IndexLayout layout;
    // The masks 0x03 and 0x0C do not overlap, so an entry can carry either tag or both.
    layout.tagx = {TagDef{37, 1, 0x03, 0}, TagDef{38, 1, 0x0C, 0}, indextest::separator()};
    layout.entries_per_record = 100;
    for (auto& [key, e] : entries) {
      e.key = key;
      layout.entries.push_back(e);
    }
    return layout;
  }

  std::vector<std::string> correct(const std::string& typo, uint32_t max_results = 10) {
    CombStorage<RankedIndexState> results;
    EXPECT_TRUE(main->spell_correct(sd(typo), results, max_results, true).ok()) << typo;
    std::vector<std::string> keys;
    for (uint32_t i = 0; i < results.get_count(); ++i) {
      StrDescriptor text;
      EXPECT_TRUE(main->get_entry_text(results[i].state, text, false).ok());
      keys.push_back(text.cpp_str());
      if (i > 0) {
        // Equal ranks may stand next to each other; only a rise further down the list is an error.
        EXPECT_GE(results[i - 1].rank, results[i].rank);
      }
    }
    return keys;
  }
};

std::vector<std::string> headwords() {
  // The seed is fixed and the generator's sequence is set by the C++ standard, so every run gets
  // the same words.
  std::mt19937 random(77);
  std::set<std::string> words;
  // The set drops duplicates, so the loop runs until there are 200 different words, not for 200
  // rounds.
  while (words.size() < 200) {
    std::string w;
    // Lengths run from 4 to 8, so every typo below has enough letters to work on.
    for (uint32_t n = 4 + random() % 5; n > 0; --n) w += static_cast<char>('a' + random() % 26);
    words.insert(w);
  }
  return {words.begin(), words.end()};
}

// One typo of each kind per word.
std::vector<std::pair<std::string, std::string>> typos(const std::vector<std::string>& words) {
  std::mt19937 random(5);
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string& w : words) {
    const size_t p = random() % w.size();
    std::string deletion = w;
    deletion.erase(p, 1);
    std::string insertion = w;
    // The position may equal the length, which appends the letter at the end.
    insertion.insert(random() % (w.size() + 1), 1, static_cast<char>('a' + random() % 26));
    std::string substitution = w;
    // Shifts the letter by 1 to 25 places around the alphabet, so it never stays the same. A "c"
    // (2) shifted by 25 gives 27 % 26 = 1, which is "b".
    substitution[p] = static_cast<char>('a' + (w[p] - 'a' + 1 + random() % 25) % 26);
    std::string swap = w;
    // Stops one short of the last letter because the swap also touches q + 1. If both letters are
    // equal, the case is the headword itself.
    const size_t q = random() % (w.size() - 1);
    std::swap(swap[q], swap[q + 1]);
    for (const std::string& t : {deletion, insertion, substitution, swap}) out.push_back({t, w});
  }
  return out;
}

void check_every_typo(bool like_optim) {
  const std::vector<std::string> words = headwords();
  SpellingBook book(like_optim, words);
  ASSERT_NE(book.main, nullptr);
  auto cases = typos(words);
  const size_t step = test_scale::repetitions(1, 8);  // fewer under the sanitizers
  const auto start = std::chrono::steady_clock::now();
  size_t done = 0;
  for (size_t i = 0; i < cases.size(); i += step, ++done) {
    const auto& [typo, word] = cases[i];
    const std::vector<std::string> found = book.correct(typo);
    // The headword only has to be among the returned candidates, not first, since another word can
    // be as close to the typo.
    EXPECT_NE(std::find(found.begin(), found.end(), word), found.end()) << typo << " for " << word;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("spelling correction %s the like-optimisation table: %.3f ms per correction\n",
              like_optim ? "with" : "without", 1000.0 * seconds / static_cast<double>(done));
}

TEST(SpellCorrect, EveryOneEditTypoFindsItsHeadword) {
  check_every_typo(false);
}

TEST(SpellCorrect, EveryOneEditTypoFindsItsHeadwordWithTheOptimisationTable) {
  // The words and typos come from the same seeds as in the test above, so the two printed timings
  // can be compared.
  check_every_typo(true);
}

TEST(SpellCorrect, RankedListRules) {
  // The fixture sorts these words, so the numbers used below follow alphabetical order: 0 is "at",
  // 4 is "cat" and 6 is "coat".
  SpellingBook book(false,
                    {"cat", "cats", "scat", "cut", "kat", "cast", "coat", "cart", "cab", "at"});
  ASSERT_NE(book.main, nullptr);
  // At most max_results, one per key.
  EXPECT_LE(book.correct("cat", 3).size(), 3u);
  const std::vector<std::string> all = book.correct("cat", 20);
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size());
  EXPECT_EQ(all.front(), "cat");
  // insert_ranked_result: a candidate ranked equal to the lowest of a full
  // list is not taken; one ranked above pushes the lowest out.
  CombStorage<RankedIndexState> results;
  // Passed to every insertion and updated by it, so it follows the rank of the last entry once the
  // list is full.
  uint32_t lowest = 0;
  for (uint32_t i = 0; i < 5; ++i) {
    RankedIndexState r{book.main->follow_xlink(i), 10 + i};
    EXPECT_TRUE(book.main->insert_ranked_result(r, results, 5, lowest).ok());
  }
  EXPECT_EQ(lowest, 10u);
  EXPECT_TRUE(
      book.main->insert_ranked_result({book.main->follow_xlink(5), 10}, results, 5, lowest).ok());
  // Entries 0 to 4 went in with ranks 10 to 14, so entry 0 is last. The newcomer with rank 10 only
  // ties with it; the call succeeds but changes nothing.
  EXPECT_EQ(book.main->make_xlink(results[4].state), 0u);
  EXPECT_TRUE(
      book.main->insert_ranked_result({book.main->follow_xlink(6), 12}, results, 5, lowest).ok());
  // Rank 12 beats 10, so entry 0 drops out and the ranks are 14, 13, 12, 12, 11.
  EXPECT_EQ(results.get_count(), 5u);
  EXPECT_EQ(results[0].rank, 14u);
  EXPECT_EQ(lowest, 11u);
  // The same key again: its better rank, at the smaller number.
  EXPECT_TRUE(
      book.main->insert_ranked_result({book.main->follow_xlink(6), 20}, results, 5, lowest).ok());
  // Entry 6 moves from rank 12 to 20 instead of appearing twice, leaving 20, 14, 13, 12, 11.
  EXPECT_EQ(results[0].rank, 20u);
  EXPECT_EQ(book.main->make_xlink(results[0].state), 6u);
  EXPECT_EQ(results.get_count(), 5u);
}

TEST(SpellCorrect, OutOfMemoryFails) {
  SpellingBook book(true, {"cat", "cats", "scat", "cut", "kat", "cast", "coat", "cart"});
  ASSERT_NE(book.main, nullptr);
  // Failing the n-th allocation, for each n until the correction completes:
  // every run either fails or gives the full result.
  CombStorage<RankedIndexState> reference;
  ASSERT_TRUE(book.main->spell_correct(sd("caat"), reference, 10, true).ok());
  const StrDescriptor word = sd("caat");
  const long step = static_cast<long>(test_scale::repetitions(1, 7));
  for (long n = 0; n < 200000; n += step) {
    CombStorage<RankedIndexState> results;
    // The counter is read before and after the run, because the outcome alone does not tell
    // whether the chosen allocation was ever reached.
    const long injected = f_injected_failures();
    bool failed;
    {
      // The scope ends before the expectations run, so the test framework's own allocations are
      // not made to fail.
      AllocationFailureScope scope(n);
      failed = book.main->spell_correct(word, results, 10, true).failed();
    }
    const bool hit = f_injected_failures() != injected;
    // A run may succeed although an allocation failed, but then it must not have lost any
    // candidates.
    if (!failed) {
      EXPECT_EQ(results.get_count(), reference.get_count()) << "allocation " << n;
    }
    // No failure was injected, so n lies past the last allocation of the correction. That run must
    // succeed, and larger values of n would add nothing.
    if (!hit) {
      EXPECT_FALSE(failed);
      break;
    }
  }
}

TEST(SpellCorrect, AnEmptyWordLeavesNoCandidatesBehind) {
  SpellingBook book(true, {"cat", "cats", "scat", "cut", "kat", "cast", "coat", "cart"});
  ASSERT_NE(book.main, nullptr);
  // Each form of the call, given no word after a word with candidates,
  // succeeds with none: a reused list never shows the previous word's.
  using Call = Outcome (*)(EmbeddedIndex&, CombStorage<RankedIndexState>&);
  const struct {
    const char* form;
    Call call;
  } cases[] = {
      {"bytes",
       [](EmbeddedIndex& index, CombStorage<RankedIndexState>& results) {
         return index.spell_correct(static_cast<const uint8_t*>(nullptr), 0, results, 10, true);
       }},
      {"units",
       [](EmbeddedIndex& index, CombStorage<RankedIndexState>& results) {
         return index.spell_correct(static_cast<const uint16_t*>(nullptr), 0, results, 10, true);
       }},
      {"units, count 0",
       [](EmbeddedIndex& index, CombStorage<RankedIndexState>& results) {
         // The pointer is valid here but the count is 0, so the count alone must decide that there
         // is no word.
         const uint16_t units[] = {'c', 'a', 'a', 't'};
         return index.spell_correct(units, 0, results, 10, true);
       }},
      {"text",
       [](EmbeddedIndex& index, CombStorage<RankedIndexState>& results) {
         return index.spell_correct(StrDescriptor(), results, 10, true);
       }},
  };
  for (const auto& c : cases) {
    CombStorage<RankedIndexState> results;
    ASSERT_TRUE(book.main->spell_correct(sd("caat"), results, 10, true).ok());
    // The list has to hold something first; otherwise the zero checked below would not show that
    // the call cleared it.
    ASSERT_GT(results.get_count(), 0u);
    EXPECT_TRUE(c.call(*book.main, results).ok()) << c.form;
    EXPECT_EQ(results.get_count(), 0u) << c.form;
  }
}

TEST(SpellCorrect, WithoutPhoneticTablesItFails) {
  querytest::Table table(20, 3);
  uint16_t main = 0, keys = 0;
  indexedbook::BookBuilder builder = table.book(false, main, keys);
  EBookPDBDocument* document = nullptr;
  ASSERT_EQ(EBookPDBDocument::open_document(builder.database().release(), document, 1252), OPEN_OK);
  EmbeddedObject* object = document->get_object(sd("tableid=" + std::to_string(main)), nullptr);
  EmbeddedIndex* index = EBookDocument::s_get_as_index(object);
  // As in the book fixture, the index outlives the object it was taken from.
  object->release();
  CombStorage<RankedIndexState> results;
  EXPECT_TRUE(index->spell_correct(sd("abc"), results, 5, true).failed());
  // The failing call must not leave partial candidates behind.
  EXPECT_EQ(results.get_count(), 0u);
  index->release();
  document->release();
}

}  // namespace
