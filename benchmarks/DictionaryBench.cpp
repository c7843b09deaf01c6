// Dictionary lookups of inflected forms: 100,000 headwords in Windows-1252
// with a case-folding weight table (200 entries per data record) and a
// version-2 inflection index of four rules (-s, -ed, -ing, -ies to -y);
// 10,000 inflected forms of random headwords are looked up per iteration
// through DictionarySearch::searchAlpha with inflections. The rate is
// reported as items (lookups) per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "TavoFormat/DictionarySearch.h"
#include "TavoFormat/Index.h"
#include "support/IndexWriter.h"

namespace {

using namespace indextest;

// Two indexes, one of headwords and one of inflection rules, are built in memory together with a
// list of inflected forms, and the benchmark looks up the whole list in each iteration. All of
// this is made once, on the first call of fixture, and so stays outside the timed loop. The random
// generator has a fixed seed, so that repeated runs of one build search the same words.
constexpr uint32_t kHeadwords = 100000;
constexpr uint32_t kLookups = 10000;

struct Fixture {
  // The indexes are opened on raw pointers to these databases, so the databases are declared first
  // and destroyed last.
  std::unique_ptr<PalmDatabase> main_db, rules_db;
  Index main, rules;
  bool opened = false;
  std::vector<std::string> forms;

  Fixture() {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> length(3, 10), letter(0, 25);
    std::vector<std::string> words;
    // A tenth more words than needed are drawn, because short random words repeat and the
    // duplicates are removed below.
    while (words.size() < kHeadwords * 11 / 10) {
      std::string w;
      for (int i = length(rng); i > 0; --i) w += static_cast<char>('a' + letter(rng));
      words.push_back(w);
    }
    // std::unique drops only neighbouring duplicates, so the sort must come first; it also puts
    // the headwords in key order.
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    // The minimum keeps resize from padding the list with empty words should too few remain.
    words.resize(std::min<size_t>(words.size(), kHeadwords));

    IndexLayout layout;
    layout.tagx = {TagDef{42, 1, 0x03, 0}, separator()};
    layout.ordt.resize(256);
    // Capitals get the weight of their small letter, 'A' (65) becoming 97; other bytes keep their
    // own value.
    for (int c = 0; c < 256; ++c)
      layout.ordt[c] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    layout.entries_per_record = 200;
    for (const std::string& w : words) layout.entries.push_back(Entry{w, {{42, {0, 1, 2, 3}}}, {}});
    uint16_t header = 0;
    main_db = index_db(layout, header);
    opened = main.open(main_db.get(), header).ok();

    IndexLayout rule_layout;
    rule_layout.tagx = {TagDef{27, 1, 0x03, 0}, separator()};
    // The endings are spelled backwards: de for -ed, gni for -ing, sei for -ies. The literal is
    // split before de because a hex escape takes in every hex digit that follows, and d and e are
    // hex digits.
    for (const std::string& rule : {std::string("\x02"
                                                "de"),
                                    std::string("\x02"
                                                "gni"),
                                    std::string("\x02s"), std::string("\x02sei\x03y")})
      rule_layout.entries.push_back(Entry{rule, {{27, {0, 1, 2, 3}}}, {}});
    std::sort(rule_layout.entries.begin(), rule_layout.entries.end(),
              [](const Entry& a, const Entry& b) { return a.key < b.key; });
    rules_db = index_db(rule_layout, header);
    // The open call stands on the left so that it runs even if the first index failed, while the
    // earlier failure is still kept.
    opened = rules.open(rules_db.get(), header).ok() && opened;

    std::uniform_int_distribution<size_t> pick(0, words.size() - 1);
    const char* endings[] = {"s", "ed", "ing"};
    for (uint32_t i = 0; i < kLookups; ++i) {
      std::string w = words[pick(rng)];
      // Some words in -y take the -ies form, body becoming bodies; the others get a plain ending
      // even after y.
      if (w.back() == 'y' && i % 4 == 3) {
        w.back() = 'i';
        w += "es";
      } else {
        w += endings[i % 3];
      }
      forms.push_back(w);
    }
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_InflectedLookups(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.opened) state.SkipWithError("index did not open");
  DictionarySearch search(&f.main, nullptr, nullptr, &f.rules, 9, nullptr);
  uint64_t found = 0;
  for (auto _ : state) {
    for (const std::string& form : f.forms) {
      CombStorage<DictionarySearchResult> results;
      found +=
          search.searchAlpha(reinterpret_cast<const uint8_t*>(form.data()),
                             static_cast<uint32_t>(form.size()), results, false, false, true, 1252);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLookups);
  // An average per pass, so it does not depend on the iteration count; a change in it means
  // different results, not a different speed.
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_InflectedLookups)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
