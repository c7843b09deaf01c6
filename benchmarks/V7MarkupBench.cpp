// Book markup parser speed over a 10 MB version-7 book text (paragraphs of
// words with inline elements, attributes, references, lists and tables),
// handed out in 4096-byte buffers as a book's text records are, every
// entity read with its text or attributes. For comparison the same bytes
// are parsed by `xmllint --html --noout` (when installed), whose time the
// parser should stay within 1.5 times of.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "Foundation/CombStorage.h"
#include "TavoFormat/EBookInMemory.h"
#include "TavoFormat/HTMLEBookParser.h"

namespace {

// Measures how fast HTMLEBookParser walks a generated book from its first entity to its last, with
// xmllint run on the same bytes as the yardstick. book_text() makes the text once and keeps it for
// the whole run, so both benchmarks read identical input. The parser benchmark cuts that text into
// record-sized pieces and opens an in-memory book on them before the timed loop. The xmllint
// benchmark writes the text to a temporary file and starts the program once per iteration.
constexpr size_t kTextBytes = 10u << 20;
constexpr uint32_t kRecordBytes = 4096;

const std::string& book_text() {
  static const std::string text = [] {
    static const char* const kWords[] = {"the",
                                         "of",
                                         "and",
                                         "a",
                                         "to",
                                         "in",
                                         "is",
                                         "was",
                                         "he",
                                         "for",
                                         "it",
                                         "with",
                                         "as",
                                         "his",
                                         "river",
                                         "mountain",
                                         "voyage",
                                         "&amp;",
                                         "&#8212;",
                                         "quixotic",
                                         "caf\xC3\xA9",
                                         "na\xC3\xAFve",
                                         "\xE6\x97\xA5\xE6\x9C\xAC",
                                         "whizzing",
                                         "Zephyr"};
    constexpr size_t kCount = sizeof kWords / sizeof kWords[0];
    // The fixed seed gives the same text on each run, so timings of different runs can be
    // compared.
    std::mt19937 rng(2024);
    std::string s = "<html><head><title>Benchmark</title></head><body>\n";
    int paragraph = 0;
    // The size is tested only between paragraphs, so the last one may carry the text somewhat past
    // 10 MB.
    while (s.size() < kTextBytes - 256) {
      ++paragraph;
      s += "<p align=\"justify\" width=\"" + std::to_string(rng() % 90) + "%\">";
      const int words = 20 + static_cast<int>(rng() % 80);
      for (int w = 0; w < words; ++w) {
        // r runs from 0 to 99 and sets the mix: 0 to 3 gives an italic word, 4 and 5 a link, 6 a
        // line break, and the other 93 values a plain word.
        const uint32_t r = rng() % 100;
        if (r < 4) {
          s += "<i>";
          s += kWords[rng() % kCount];
          s += "</i>";
        } else if (r < 6) {
          // The number runs from 1000000 to 9999999, so a reference has seven digits whatever is
          // drawn.
          s += "<a filepos=" + std::to_string(1000000 + rng() % 9000000) + ">" +
               std::to_string(rng() % 99) + "</a>";
        } else if (r < 7) {
          s += "<br/>";
        } else {
          s += kWords[rng() % kCount];
        }
        s += ' ';
      }
      s += "</p>\n";
      if (paragraph % 40 == 0)
        s += "<ul><li>first item</li><li>second item</li></ul>\n"
             "<table border=\"1\"><tr><td>a</td><td>b</td></tr></table>\n";
    }
    s += "</body></html>\n";
    return s;
  }();
  return text;
}

void BM_ParseBookText(benchmark::State& state) {
  const std::string& text = book_text();
  CombStorage<StrDescriptor> pieces;
  // The cuts fall at fixed byte offsets whatever the text holds there, so a tag, an entity or a
  // multi-byte character can begin in one piece and end in the next. The last piece takes what
  // remains.
  for (size_t at = 0; at < text.size(); at += kRecordBytes) {
    const size_t n = std::min<size_t>(kRecordBytes, text.size() - at);
    pieces.push(StrDescriptor(text.data() + at, static_cast<uint32_t>(n)));
  }
  EBookInMemory book;
  book.open(pieces);
  uint64_t entities = 0;
  for (auto _ : state) {
    // Each iteration makes and places a new parser, so each pass starts at position 0. That setup
    // is part of the measured time.
    HTMLEBookParser parser(true, false);
    parser.attach(&book, 0);
    if (!parser.init(0, false)) {
      state.SkipWithError("parser not placed");
      return;
    }
    // Reset for each pass, so the counter reported at the end is the number of entities in one
    // pass and not the sum over the iterations.
    entities = 0;
    uint64_t bytes = 0;
    for (int32_t kind = parser.get_next_entity(); kind != ENTITY_NONE;
         kind = parser.get_next_entity()) {
      ++entities;
      // Despite its name, bytes adds text lengths and attribute counts together. It serves to have
      // the parser deliver both, and DoNotOptimize below keeps the sum from being dropped.
      if (kind == ENTITY_TEXT || kind == ENTITY_TEXT_ALT) bytes += parser.get_text().get_length();
      if (kind == ENTITY_TAG) bytes += parser.attributes_count();
      // The layout engine lets go of the buffers it has passed.
      if ((entities & 1023) == 0) parser.refresh_scope();
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.counters["entities"] = static_cast<double>(entities);
}
BENCHMARK(BM_ParseBookText)->Unit(benchmark::kMillisecond);

// The reference: the same bytes through xmllint's HTML parser (process
// start included, a few milliseconds).
void BM_XmllintHtml(benchmark::State& state) {
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) {
    state.SkipWithError("xmllint is not installed");
    return;
  }
  const std::string& text = book_text();
  char path[] = "/tmp/v7markupbenchXXXXXX";
  const int fd = mkstemp(path);
  // The descriptor is tested first, so write is not called without a file. A short write counts as
  // failure, since xmllint would then be timed on less text than is reported.
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    state.SkipWithError("cannot write the text file");
    if (fd >= 0) close(fd);
    return;
  }
  close(fd);
  const std::string command = std::string("xmllint --html --noout ") + path + " 2>/dev/null";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
  // The file has to outlive the loop, because each iteration opens it again by name.
  unlink(path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_XmllintHtml)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
