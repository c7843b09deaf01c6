// Where a line may break inside a run of text: the opportunities between
// printable ASCII characters, which browsers place otherwise than the
// Unicode line-breaking rules do (Chromium's breaks for each text, each
// character in a box 1 px wide).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/webengine/TextShaper.h"

namespace {

using namespace WebCore;

// The offsets where a line may break, between the text's first and last
// characters.
std::vector<unsigned> breaks(const std::string& text) {
  const std::u16string units(text.begin(), text.end());
  const std::vector<uint8_t> opportunities = lineBreakOpportunities(units);
  std::vector<unsigned> out;
  for (unsigned i = 1; i < units.size(); ++i)
    if (opportunities[i]) out.push_back(i);
  return out;
}

TEST(LineBreak, BetweenPrintableAsciiCharactersAsBrowsersBreak) {
  struct Case {
    const char* text;
    std::vector<unsigned> breaks;
  };
  const Case cases[] = {
      // After a hyphen: before a letter; before a digit after a letter or
      // digit, not after a minus sign; never before a currency sign.
      {"well-known", {5}},
      {"1805-1875", {5}},
      {"(-1)", {}},
      {"x -1", {2}},
      {"a-$5", {}},
      {"x|-y", {3}},
      {"a--b", {2, 3}},
      {"a-\"b\"", {2}},
      {"x-(y)", {2}},
      // After a question mark, before letters, digits and most symbols.
      {"is it?yes", {3, 6}},
      {"a?-b", {2, 3}},
      // Before an opening bracket after closing punctuation or a symbol,
      // not after a letter.
      {"T>()", {2}},
      {"f(a)(b)", {4}},
      {"a[0][1]", {4}},
      {"why?(no)", {4}},
      {"x=>{y}", {3}},
      {"a,(b)", {2}},
      {"a::<T>", {3}},
      {"a.b(c)", {}},
      {"a<b", {}},
      // After a space or a tab, before anything but another (a closing
      // quotation mark too).
      {"a \"b", {2}},
      {"a\t\"b", {2}},
      {"a\t\t!", {3}},
      // Nowhere else.
      {"and/or", {}},
      {"C++", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(breaks(c.text), c.breaks) << c.text;
}

}  // namespace
