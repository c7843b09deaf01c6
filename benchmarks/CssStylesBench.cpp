// Element styling: 2,000 rules (elements, classes, element and class, ids,
// a:link) over a document of 10,000 elements with one to three classes
// each; every element is styled, written back as version-7 markup and
// popped. The whole document should take well under a second.
//
//   build/default/benchmarks/CssStylesBench
#include <benchmark/benchmark.h>

#include <string>

#include "Foundation/ParsedString.h"
#include "Foundation/XmlParser.h"
#include "converter/css/CSSParser.h"

namespace {

// Generates a sheet and a document that share their class, id and element names, then times the
// engine as it matches one against the other. The sheet is parsed once before the loop, and the
// engine keeps its rules for the whole run. The markup is parsed again with the clock stopped in
// each iteration, because styling changes the parser's tree.
std::string sheet() {
  static const char* const kElements[] = {"p", "div", "span", "h1", "h2", "li", "td", "em", "a"};
  std::string text;
  for (int i = 0; i < 2000; ++i) {
    switch (i % 5) {
      case 0:
        // The sum stays between 100 and 999, so the colour always has three digits: i = 1895 gives
        // #195.
        text += ".c" + std::to_string(i) + " { color: #" + std::to_string(100 + i % 900) +
                "; margin: 1em 0 }\n";
        break;
      case 1:
        text += std::string(kElements[i % 9]) + ".c" + std::to_string(i) +
                " { font-weight: bold; text-align: center }\n";
        break;
      case 2:
        text += "#id" + std::to_string(i) + " { font-size: 120%; page-break-before: always }\n";
        break;
      case 3:
        // These 400 rules share nine selectors, so an element matches about 44 of them by its name
        // alone.
        text += std::string(kElements[i % 9]) + " { line-height: 1.2; text-indent: 1em }\n";
        break;
      default:
        text += "a:link, .k" + std::to_string(i) + " { text-decoration: underline !important }\n";
        break;
    }
  }
  return text;
}

std::string document() {
  static const char* const kElements[] = {"p", "div", "span", "h1", "h2", "li", "td", "em", "a"};
  std::string text = "<body>";
  for (int i = 0; i < 10000; ++i) {
    const char* name = kElements[i % 9];
    // Not every class finds a rule. Element 3 is an h1 with class c21, and rule 21 is h1.c21, a
    // match; element 8 is an a with class c56, but rule 56 is span.c56.
    text += std::string("<") + name + " class=\"c" + std::to_string((i * 7) % 2000);
    if (i % 2 == 0) text += " c" + std::to_string((i * 13) % 2000);
    if (i % 3 == 0) text += " k" + std::to_string((i * 17) % 2000);
    // Ids repeat: each of the 2000 values is given to five elements, and only those with i % 5
    // equal to 2 have a rule.
    text += "\" id=\"id" + std::to_string(i % 2000) + "\"";
    // Of the nine names only a starts with that letter; the href makes it a link, which a:link
    // requires.
    if (name[0] == 'a') text += " href=\"x.html\"";
    if (i % 10 == 0) text += " style=\"color: green; margin-left: 2em\"";
    text += std::string(">x</") + name + ">";
  }
  return text + "</body>";
}

void BM_StyleDocument(benchmark::State& state) {
  CSSParser engine(0, nullptr, nullptr);
  String rules(sheet().c_str(), String::ENC_UTF8);
  engine.parse_rules(rules, nullptr, String("/b/s.css"), String::ENC_UTF8);
  const std::string markup = document();
  for (auto _ : state) {
    state.PauseTiming();
    XmlParser parser;
    ParsedString text(markup.c_str(), String::ENC_UTF8);
    text.set_cursor(-1);
    parser.parse(text);
    state.ResumeTiming();
    uint32_t styled = 0;
    for (uint32_t n = 1; n < parser.nb_nodes(); ++n) {
      if (!parser.get_node(n).is_element()) continue;
      // A style is popped only after a call that returned true, which keeps the engine's stack
      // balanced, and it is popped before the next element is styled.
      if (engine.apply_to_tag(parser, n, true)) {
        ++styled;
        engine.pop_tag_style();
      }
    }
    benchmark::DoNotOptimize(styled);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 10000);
}

BENCHMARK(BM_StyleDocument)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
