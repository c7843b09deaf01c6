// Element rewriting: hidden content and its placeholder, dropped elements,
// preformatted text, monospace fonts, lists, page breaks, class and lang.
#include <gtest/gtest.h>

#include <string>

#include "Foundation/CombStorage.h"
#include "V7BuilderHarness.h"

namespace {

using v7test::Build;

// Builds the placeholder expected where hidden content stood. The span numbers start at 1 and are
// written in hex, so a tenth span would carry "a"; spans(2) gives the spans "1" and "2" inside one
// data-NrvnRemoved element.
std::string spans(int count) {
  std::string out = "<data-NrvnRemoved>";
  for (int n = 1; n <= count; ++n) {
    char span[64];
    std::snprintf(span, sizeof span, "<span data-NrvnRnd=\"%x\"></span>", n);
    out += span;
  }
  return out + "</data-NrvnRemoved>";
}

struct RewriteCase {
  const char* name;
  const char* body;    // between <body> and </body>
  std::string stream;  // after "<body>", before the final space
};

TEST(HtmlParserRewriting, Cases) {
  // In a numbered list a value given in the markup restarts the count: the first item gets 1, the
  // second keeps its 7 and the third becomes 8, while items of a ul get no number. For nested
  // monospace fonts only the outer one opens a tt, which closes after that font's own end tag. A
  // removed attribute leaves its blank behind, hence the two blanks before lang and the one before
  // the slash of the page break.
  const RewriteCase cases[] = {
      // From the div's "<" to the end of "</div>": 50 bytes, two spans.
      {"hidden div of 50 bytes", "<div style=\"display:none\">0123456789abcdef</div>after",
       spans(2) + "after"},
      {"62 bytes take a third span",
       "<div style=\"display:none\">0123456789abcdef0123456789abcd</div>x", spans(3) + "x"},
      {"nested hidden divs: the outer end closes",
       "<div style=\"display:none\"><div>in</div>still</div>out", spans(2) + "out"},
      {"other elements inside", "a<p style=\"display:none\"><b>x</b><i>y</i></p>b",
       "a" + spans(2) + "b"},
      {"hidden element read whole", "<pre style=\"display:none\">x\ny</pre>z", spans(2) + "z"},
      {"dropped elements",
       "a<script>s</script><canvas>c</canvas><iframe>f</iframe>"
       "<datalist>d</datalist><noscript>n</noscript><command>m</command>b",
       "ab"},
      {"key loses its start tag", "<key>k</key>", "k</key>"},
      {"style and link in the body", "a<style>p{}</style><link rel=\"x\" href=\"y\"/>b", "ab"},
      {"class never written, lang written", "<p class=\"c\" lang=\"fr\">t</p>",
       "<p  lang=\"fr\">t</p>"},
      {"nested monospace fonts",
       "<font face=\"Courier New\"><font face=\"monospace\">x</font>"
       "</font>y",
       "<tt><font face=\"Courier New\"><font face=\"monospace\">x</font></font></tt>y"},
      {"monospace font inside a plain one",
       "<font size=\"2\"><font face=\"courier\">x</font>y"
       "</font>",
       "<font size=\"2\"><tt><font face=\"courier\">x</font></tt>y</font>"},
      {"plain fonts", "<font face=\"Arial\">x</font>", "<font face=\"Arial\">x</font>"},
      {"ordered list numbers",
       "<ol><li>a</li><li value=\"7\">b</li><li>c</li></ol><ul><li>d</li></ul>",
       "<ol><li value=\"1\">a</li><li value=\"7\">b</li><li value=\"8\">c</li></ol><ul><li>d</li>"
       "</ul>"},
      {"page break attributes", "<qlv:pagebreak crossable=\"no\"/>x", "<qlv:pagebreak />x"},
      {"crossable elsewhere kept", "<p crossable=\"no\">x</p>", "<p crossable=\"no\">x</p>"},
  };
  for (const RewriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new build for each case keeps parser state out of the next one; the expected span numbers
    // start at 1 in each case.
    Build build;
    const auto r = build.run(std::string("<html><body>") + c.body + "</body></html>");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.stream, "<body>" + c.stream + " ");
    // The markup of each case is balanced, so the depth counters must be back at rest after it.
    // tt_font_depth rests at -1, not at 0.
    EXPECT_EQ(build.parser->hidden_depth, 0);
    EXPECT_EQ(build.parser->font_depth, 0);
    EXPECT_EQ(build.parser->tt_font_depth, -1);
  }
}

TEST(HtmlParserRewriting, LangSetsTheFeatureFlag) {
  Build build;
  // The page without lang has to run first. Both runs share one generator, and only this order
  // shows the bit going from clear to set.
  build.run("<html><body><p>x</p></body></html>");
  EXPECT_EQ(build.generator->flag_word & 0x80, 0u);
  build.run("<html><body><p lang=\"en\">x</p></body></html>");
  EXPECT_EQ(build.generator->flag_word & 0x80, 0x80u);
}

TEST(HtmlParserRewriting, HiddenTextLimit) {
  Build build;
  // The limit applies to the text between the tags: 10000 characters still pass, one more ends the
  // run with 3013.
  const std::string hidden(10001, 'x');
  const auto r =
      build.run("<html><body>a<div style=\"display:none\">" + hidden + "</div>never</body></html>");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, 3013);
  // On failure the stream stops before the hidden element: neither a placeholder nor the text
  // after it is written.
  EXPECT_EQ(r.stream, "<body>a");

  Build under;
  const auto ok = under.run("<html><body><div style=\"display:none\">" + std::string(10000, 'x') +
                            "</div>b</body></html>");
  EXPECT_TRUE(ok.ok);
}

TEST(HtmlParserRewriting, PreTextConversion) {
  struct Case {
    const char* name;
    const char* in;
    const char* out;
  };
  // Blanks must survive outside a pre element, where a browser would merge them. Inside a line,
  // plain and non-breaking blanks alternate, starting with a plain one; at a line start each blank
  // is non-breaking. A tab becomes four blanks that start with a non-breaking one, and CR LF
  // counts as one line break.
  const Case cases[] = {
      {"tab", "a\tb", "a&nbsp; &nbsp; b"},
      {"CR LF", "a\r\nb", "a<br/>b"},
      {"two spaces at a line start", "  a", "&nbsp;&nbsp;a"},
      {"three spaces inside a line", "a   b", "a &nbsp; b"},
      {"two spaces inside a line", "a  b", "a &nbsp;b"},
      {"one space", "a b", "a b"},
      {"space after a line feed", "a\n b", "a<br/>&nbsp;b"},
      {"non-ASCII kept", "\xC3\xA9 \xC3\xA9", "\xC3\xA9 \xC3\xA9"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    String out;
    HtmlParser::convert_pre_text(String(c.in, String::ENC_UTF8), out);
    EXPECT_EQ(v7test::utf8(out), c.out);
    // Holds for the empty input too: the output is labelled UTF-8 even when nothing was converted.
    EXPECT_EQ(out.get_encoding(), String::ENC_UTF8);
  }
}

TEST(HtmlParserRewriting, PreIsWrittenWithoutItsTagsAndWithItsBlanks) {
  Build build;
  // The b tags split the text into pieces, and the blanks on both sides of them are converted: the
  // two before the tag still count as a line start, the two between c and d as inside a line.
  const auto r = build.run("<html><body><pre>a\tb\r\n  <b>c  d</b></pre>e</body></html>");
  // The style engine's own markup for pre surrounds the text; the pre tags
  // are not written, the converted text keeps its blanks.
  EXPECT_NE(r.stream.find("a&nbsp; &nbsp; b<br/>&nbsp;&nbsp;<b>c &nbsp;d</b>"), std::string::npos)
      << r.stream;
  EXPECT_EQ(r.stream.find("<pre"), std::string::npos);
  EXPECT_EQ(r.stream.find("</pre"), std::string::npos);
}

TEST(HtmlParserRewriting, PageBreaks) {
  struct Case {
    const char* attribute;
    bool recorded;
  };
  const Case cases[] = {{" crossable=\"no\"", true}, {" crossable=\"yes\"", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attribute);
    Build build;
    const std::string head = "<html><body>ab<qlv:pagebreak";
    const auto r = build.run(head + c.attribute + "/>x</body></html>");
    CombStorage<uint32_t>& positions = build.generator->get_page_break_positions();
    // Only crossable="no" is recorded. This also guards the reads of element 0 below.
    ASSERT_EQ(positions.get_count(), c.recorded ? 1u : 0u);
    if (!c.recorded) continue;
    // One byte before the offset after the page break's markup: its ">".
    const uint32_t at = positions[0];
    EXPECT_FALSE(build.generator->get_page_break_flags()[0]);
    // substr cuts a length that runs past the end, so the bound is checked first. The markup up to
    // the page break takes 25 bytes, which makes the recorded position 24.
    ASSERT_LT(at, r.stream.size());
    EXPECT_EQ(r.stream.substr(0, at + 1), "<body>ab<qlv:pagebreak />");
  }
}

}  // namespace
