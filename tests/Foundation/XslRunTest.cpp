// Running XSL requests: node sets checked against xmllint's XPath engine on
// the fixtures in tests/data/xsl, then the behaviours XPath has no word
// for (wrapping positions, run counters, loop indexes, random picks).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Foundation/ParsedString.h"
#include "Foundation/XslRequest.h"
#include "XmlParseTestSupport.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using xmltest::text_of;
using xmltest::utf8_of;
using NodeList = Storage_s<unsigned int>;

// Ends with a slash because file names are appended to it as they are.
const std::string kDataDir = std::string(TEST_DATA_DIR) + "/xsl/";

String str(const char* text) {
  return String(text, String::ENC_UTF8);
}

bool load(XmlParser& parser, const std::string& name) {
  const String path((kDataDir + name).c_str(), String::ENC_UTF8);
  // Both tests are needed: ENC_NONE as the result means that the load failed, while is_ok() also
  // turns down a file that was read but left the parser in error.
  return parser.load(path, XmlParser::PARSE_XML, String::ENC_NONE) != String::ENC_NONE &&
         parser.is_ok();
}

// A node written as xmllint writes the members of a node set: an element as
// its markup, an attribute as ' name="value"', a text as it is.
std::string written(const XmlParser& data, uint32_t n) {
  const XmlNode& node = data.get_node(n);
  // An attribute keeps its value in text and its name in attr_name. The value is written without
  // adding entity escapes, so a fixture value that xmllint would escape can't be compared this
  // way.
  if (node.is_attribute()) return " " + utf8_of(node.attr_name) + "=\"" + utf8_of(node.text) + "\"";
  if (node.is_text()) return utf8_of(node.text);
  String out;
  data.get_full_content(n, out, true, String::ENC_UTF8);
  return text_of(out);
}

std::vector<std::string> written(const XmlParser& data, const NodeList& list) {
  std::vector<std::string> out;
  // The order of the list is kept, so comparing the result with xmllint's lines checks order and
  // duplicates as well as membership.
  for (uint32_t i = 0; i < list.nb_elem(); ++i) out.push_back(written(data, list[i]));
  return out;
}

// The node set xmllint selects, one written node per line.
std::vector<std::string> xmllint(const std::string& file, const std::string& xpath) {
  // The XPath sits between double quotes in a shell command, so the table writes XPath literals
  // with single quotes, even where the request itself uses double ones. Error output is dropped,
  // so an empty node set gives no lines at all.
  const std::string command =
      "xmllint --xpath \"" + xpath + "\" '" + kDataDir + file + "' 2>/dev/null";
  std::vector<std::string> lines;
  const std::string all = testsupport::run_command(command).out;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\n', start);
    // The last line may lack its line break. If it has one, start lands on all.size() and the loop
    // ends without adding an empty entry.
    if (end == std::string::npos) end = all.size();
    lines.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Runs a request in the one-shot form, without a template: no loop index is declared, and the run
// counters don't survive the call. Context 0 is the document root. The nodes are returned whatever
// the error, which goes to code if the caller wants it.
std::vector<uint32_t> run(const XmlParser& data, const char* request, uint32_t context = 0,
                          int32_t* code = nullptr) {
  NodeList results;
  const int32_t error = XslParser::run_xsl_request(data, str(request), context, results);
  if (code) *code = error;
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < results.nb_elem(); ++i) out.push_back(results[i]);
  return out;
}

// Translating a position into XPath takes care with its scope as well as its base.
// "book/chapter[1..2]" includes both ends and becomes positions 2 to 3. "book//title[0]" counts
// over all the titles found, so the XPath needs parentheses, (/book//title)[1]; without them XPath
// would take the first title of each parent.
struct LintCase {
  const char* file;
  const char* request;  // this engine's request, run from the document root
  const char* xpath;    // the same selection in XPath (1-based positions)
};

// Positions are 0-based here; a position applies to the candidates of each
// context node, so after "//" it counts over every descendant found.
const LintCase kLintCases[] = {
    {"book.xml", "book", "/book"},
    {"book.xml", "book/title", "/book/title"},
    {"book.xml", "book//title", "/book//title"},
    {"book.xml", "/book/chapter", "/book/chapter"},
    {"book.xml", "//p", "//p"},
    {"book.xml", "book//chapter//p", "/book//chapter//p"},
    {"book.xml", "book/*", "/book/*"},
    {"book.xml", "book//*", "/book//*"},
    {"book.xml", "book/chapter[0]", "/book/chapter[1]"},
    {"book.xml", "book/chapter[2]", "/book/chapter[3]"},
    {"book.xml", "book/chapter[5]", "/book/chapter[6]"},
    {"book.xml", "book/chapter[#last]", "/book/chapter[last()]"},
    {"book.xml", "book/chapter[1..2]", "/book/chapter[position() >= 2 and position() <= 3]"},
    {"book.xml", "book/chapter[1..]", "/book/chapter[position() >= 2]"},
    {"book.xml", "book/chapter/p[1]", "/book/chapter/p[2]"},
    {"book.xml", "book/chapter/p[0..0]", "/book/chapter/p[position() <= 1]"},
    {"book.xml", "book//title[0]", "(/book//title)[1]"},
    {"book.xml", "(book/chapter/p)[3]", "(/book/chapter/p)[4]"},
    {"book.xml", "book/chapter[#last]/title", "/book/chapter[last()]/title"},
    {"book.xml", "book/@id", "/book/@id"},
    {"book.xml", "book/chapter/@id", "/book/chapter/@id"},
    {"book.xml", "book/chapter/@*", "/book/chapter/@*"},
    {"book.xml", "book//@class", "/book//@class"},
    {"book.xml", "book//p/..", "/book//p/.."},
    {"book.xml", "book/chapter/.", "/book/chapter/."},
    {"book.xml", "book/chapter[title = 'Preface']", "/book/chapter[title = 'Preface']"},
    {"book.xml", "book/chapter[title != 'Preface']", "/book/chapter[title != 'Preface']"},
    {"book.xml", "book//title[. = 'Preface']", "/book//title[. = 'Preface']"},
    {"book.xml", "book//a[@href != '']", "/book//a[@href != '']"},
    {"book.xml", "book//a[@href = '']", "/book//a[@href = '']"},
    {"book.xml", "book//a[@href]", "/book//a[@href]"},
    {"book.xml", "book/chapter[@id = \"c2\"]/p", "/book/chapter[@id = 'c2']/p"},
    {"book.xml", "book/chapter/title | book/title", "/book/chapter/title | /book/title"},
    {"book.xml", "book//b | book//a | book/title", "/book//b | /book//a | /book/title"},
    {"book.xml", "book/chapter[p and section]", "/book/chapter[p and section]"},
    {"book.xml", "book/chapter[section or a]", "/book/chapter[section or a]"},
    {"book.xml", "book/chapter[p[2]]", "/book/chapter[p[3]]"},
    {"book.xml", "book//p[@class]", "/book//p[@class]"},
    {"page.xml", "html/body", "/html/body"},
    {"page.xml", "html/body/div/p", "/html/body/div/p"},
    {"page.xml", "html//div[p]", "/html//div[p]"},
    {"page.xml", "html//img/@src | html//img/@alt", "/html//img/@src | /html//img/@alt"},
    {"page.xml", "html//div[div]/@id", "/html//div[div]/@id"},
    {"page.xml", "html//p[0]", "(/html//p)[1]"},
    {"page.xml", "html/body/div[#last]//p", "/html/body/div[last()]//p"},
    // Hyphens and dots in element and attribute names.
    {"package.xml", "/package/metadata/x-metadata/output", "/package/metadata/x-metadata/output"},
    {"package.xml", "/package/metadata/x-metadata/output[@asp-as-binary='yes']",
     "/package/metadata/x-metadata/output[@asp-as-binary='yes']"},
    {"package.xml", "/package/metadata/x-metadata/output[@flatten-dynamic-dir='yes']",
     "/package/metadata/x-metadata/output[@flatten-dynamic-dir='yes']"},
    {"package.xml", "/package/metadata/x-metadata/output/@content-type",
     "/package/metadata/x-metadata/output/@content-type"},
    {"package.xml", "package//audio-output/@max-bit-rate", "/package//audio-output/@max-bit-rate"},
    {"package.xml", "package/manifest/item[@media-type!='']",
     "/package/manifest/item[@media-type!='']"},
    {"package.xml", "package/manifest/item.v2/@id", "/package/manifest/item.v2/@id"},
    {"package.xml", "package/manifest/item[@id='c' or @media-type='']",
     "/package/manifest/item[@id='c' or @media-type='']"},
};

TEST(XslRunTest, NodeSetsMatchXmllint) {
  // Only this comparison needs the external tool, so without it the test is skipped rather than
  // failed; the other tests state their expectations themselves.
  if (std::system("xmllint --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xmllint";
  XmlParser book;
  XmlParser page;
  XmlParser package;
  ASSERT_TRUE(load(book, "book.xml"));
  ASSERT_TRUE(load(page, "page.xml"));
  ASSERT_TRUE(load(package, "package.xml"));
  for (const LintCase& c : kLintCases) {
    SCOPED_TRACE(c.request);
    const std::string file(c.file);
    // A name other than book.xml and page.xml falls through to the package tree, so a case on a
    // new fixture needs its own branch here.
    const XmlParser& data = file == "book.xml" ? book : file == "page.xml" ? page : package;
    NodeList results;
    EXPECT_EQ(XslParser::run_xsl_request(data, str(c.request), 0, results), 0);
    // xmllint lists a node set in document order and without repeats. The engine has to do the
    // same: "book//b | book//a | book/title" can't come out operand by operand, and "book//p/.."
    // must give a parent of several p once.
    EXPECT_EQ(written(data, results), xmllint(c.file, c.xpath));
  }
}

// Absolute requests ignore the context; relative ones start from it.
TEST(XslRunTest, ContextNode) {
  XmlParser page;
  ASSERT_TRUE(load(page, "page.xml"));
  const std::vector<uint32_t> body = run(page, "html/body");
  ASSERT_EQ(body.size(), 1u);
  const uint32_t title = run(page, "html/head/title")[0];
  // The leading slash restarts from the document root, so starting at title changes nothing.
  EXPECT_EQ(run(page, "/html/body", title), body);
  EXPECT_EQ(run(page, "div/p", body[0]), run(page, "html/body/div/p"));
  EXPECT_EQ(run(page, "..", body[0]), run(page, "html"));
  // Without the slash the first step looks among the children of title, where there is no html.
  EXPECT_TRUE(run(page, "html/body", title).empty());
  EXPECT_EQ(run(page, ".", title), std::vector<uint32_t>{title});
}

// The document root is never among the results of an outermost run.
TEST(XslRunTest, RootNeverReturned) {
  XmlParser page;
  ASSERT_TRUE(load(page, "page.xml"));
  const uint32_t html = run(page, "html")[0];
  // The parent of html is the document root. A path may pass through the root, as "/html/body"
  // does, but it is dropped from what is handed back.
  EXPECT_TRUE(run(page, "..", html).empty());
  EXPECT_TRUE(run(page, "/").empty());
  // Context 0 is the root itself, so "." has only the root to select.
  EXPECT_TRUE(run(page, ".", 0).empty());
  // Only the root is removed; the other side of the union stays.
  EXPECT_EQ(run(page, "/ | html"), std::vector<uint32_t>{html});
}

TEST(XslRunTest, BracedPositionsWrapAround) {
  XmlParser book;
  ASSERT_TRUE(load(book, "book.xml"));
  const std::vector<uint32_t> p = run(book, "book/chapter[0]/p");
  // The wrapped positions below are all worked out from these three candidates.
  ASSERT_EQ(p.size(), 3u);
  // Without braces a position past the end selects nothing.
  EXPECT_TRUE(run(book, "book/chapter[0]/p[5]").empty());
  // Braces take the position modulo the number of candidates: 5 modulo 3 is 2, the last p.
  EXPECT_EQ(run(book, "book/chapter[0]/p[{5}]"), std::vector<uint32_t>{p[2]});
  EXPECT_EQ(run(book, "book/chapter[0]/p[1..]"), (std::vector<uint32_t>{p[1], p[2]}));
  // A braced open range wraps past the end and covers all the candidates, still listed in document
  // order instead of starting from p[1].
  EXPECT_EQ(run(book, "book/chapter[0]/p[{1..}]"), p);
  // The start is beyond the end here: 4 modulo 3 is 1, and from there the range again goes all the
  // way round.
  EXPECT_EQ(run(book, "book/chapter[0]/p[{4..}]"), p);
  // Wrapping doesn't widen a closed range: 1..1 is still one candidate.
  EXPECT_EQ(run(book, "book/chapter[0]/p[{1..1}]"), std::vector<uint32_t>{p[1]});
  // Without braces the end of a range is cut at the last candidate, so 1..7 gives what 1.. gives.
  EXPECT_EQ(run(book, "book/chapter[0]/p[1..7]"), (std::vector<uint32_t>{p[1], p[2]}));
}

TEST(XslRunTest, TextComparison) {
  XmlParser book;
  ASSERT_TRUE(load(book, "book.xml"));
  const std::vector<uint32_t> chapters = run(book, "book/chapter");
  // The checks below count on the fixture: the first two chapters have the title Preface and the
  // third has another one.
  ASSERT_EQ(chapters.size(), 3u);
  // Case-sensitive; text split over several nodes is joined.
  EXPECT_EQ(run(book, "book/chapter[title = 'Preface']"),
            (std::vector<uint32_t>{chapters[0], chapters[1]}));
  // The whole text has to be equal; a literal that is only the beginning of it doesn't match.
  EXPECT_EQ(run(book, "book/chapter[title = 'Pre']"), std::vector<uint32_t>{});
  EXPECT_EQ(run(book, "book/chapter[title = 'Preface and more']"), std::vector<uint32_t>{});
  // A comparison outside a predicate filters its left operand: it returns the title nodes that
  // pass, not kTrue as "and" and "or" do.
  EXPECT_EQ(run(book, "title = 'Preface'", chapters[0]), run(book, "title", chapters[0]));
  EXPECT_TRUE(run(book, "title = 'Preface'", chapters[2]).empty());
  // The third chapter does have a title, and since its text differs the node itself is returned.
  EXPECT_EQ(run(book, "title != 'Preface'", chapters[2]), run(book, "title", chapters[2]));
  // An element without text is empty for both kinds of literal.
  EXPECT_EQ(run(book, "book/chapter[a = '']"), std::vector<uint32_t>{});
}

TEST(XslRunTest, BooleanOperators) {
  XmlParser book;
  ASSERT_TRUE(load(book, "book.xml"));
  // Truth is a list with the single value kTrue, and falsehood is an empty list. kTrue is a
  // marker, not a node number, so the result of "and" or "or" must not be used to look up nodes.
  const std::vector<uint32_t> truth{XslParser::kTrue};
  EXPECT_EQ(run(book, "book and book/title"), truth);
  EXPECT_TRUE(run(book, "book and nothing").empty());
  EXPECT_EQ(run(book, "nothing or book"), truth);
  EXPECT_TRUE(run(book, "nothing or none").empty());
  // One precedence, right-associative: a or (b and c).
  EXPECT_EQ(run(book, "book or nothing and none"), truth);
}

// Runs a request of a template the way a template user does: counter
// raised after each run.
struct TemplateRun {
  XslParser tpl;
  ParsedString text;
  uint32_t attr = XmlParser::kNoNode;

  // Parses the markup and then compiles its requests, so request() can be used as soon as the
  // object exists.
  explicit TemplateRun(const char* markup) {
    text.copy(markup, static_cast<uint32_t>(std::char_traits<char>::length(markup)),
              String::ENC_UTF8);
    text.reset();
    tpl.parse(text);
    tpl.post_parse_xsl_requests();
  }
  // The first attribute whose value is value.
  int32_t request(const char* value) const {
    // Gives the root of the compiled request. Callers check that it is 0 or more before passing it
    // to run(), which casts it to unsigned.
    for (uint32_t i = 0; i < tpl.nb_nodes(); ++i) {
      const XmlNode& n = tpl.get_node(i);
      if (n.is_attribute() && utf8_of(n.text) == value) return n.end_seen;
    }
    return -1;
  }
  std::vector<uint32_t> run(const XmlParser& data, int32_t request, uint32_t context = 0) {
    NodeList results;
    tpl.run_xsl_request(tpl, 0, 0, data, static_cast<uint32_t>(request), context, results,
                        XmlParser::kNoNode, XslReqNode::SELECT_CHILDREN);
    // Raised after the run, so the first run sees 0 and each later one the number of runs before
    // it. Without this, [#any] would pick the first candidate every time.
    tpl.raise_counter(static_cast<uint32_t>(request));
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < results.nb_elem(); ++i) out.push_back(results[i]);
    return out;
  }
};

TEST(XslRunTest, AnyTakesSuccessiveCandidates) {
  XmlParser book;
  ASSERT_TRUE(load(book, "book.xml"));
  const std::vector<uint32_t> chapters = run(book, "book/chapter");
  // Two separate requests, so that each has its own counter: running them in turn must not make
  // either one skip a chapter.
  TemplateRun t("<xsl:a select=\"book/chapter[#any]\"/><xsl:b select=\"book/chapter[{#any}]\"/>");
  const int32_t plain = t.request("book/chapter[#any]");
  const int32_t braced = t.request("book/chapter[{#any}]");
  ASSERT_GE(plain, 0);
  ASSERT_GE(braced, 0);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(t.run(book, plain), std::vector<uint32_t>{chapters[i]});
    EXPECT_EQ(t.run(book, braced), std::vector<uint32_t>{chapters[i]});
  }
  // Fourth run, counter at 3 with three candidates: the plain form has gone past the end.
  EXPECT_TRUE(t.run(book, plain).empty());
  // The braced form takes 3 modulo 3, which is 0, and starts over with the first chapter.
  EXPECT_EQ(t.run(book, braced), std::vector<uint32_t>{chapters[0]});
  // The one-shot form never counts beyond its own run.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(run(book, "book/chapter[#any]"), std::vector<uint32_t>{chapters[0]});
}

TEST(XslRunTest, LoopIndexSelects) {
  XmlParser book;
  ASSERT_TRUE(load(book, "book.xml"));
  const std::vector<uint32_t> chapters = run(book, "book/chapter");
  // The loop element is here only to declare i. Nothing walks through it; the test sets the loop's
  // value itself, as the code that runs a template would.
  TemplateRun t(
      "<xsl:for-each index=\"i\"><xsl:v select=\"book/chapter[#i]\"/>"
      "<xsl:w select=\"book/chapter[{#i}]\"/></xsl:for-each>");
  const int32_t plain = t.request("book/chapter[#i]");
  const int32_t braced = t.request("book/chapter[{#i}]");
  ASSERT_GE(plain, 0);
  ASSERT_EQ(t.tpl.nb_loops(), 1u);
  for (uint32_t v = 0; v < 3; ++v) {
    // The value is set by slot; i is the only loop declared, so it has slot 0.
    t.tpl.set_loop_value(0, v);
    EXPECT_EQ(t.run(book, plain), std::vector<uint32_t>{chapters[v]});
  }
  // 4 is past the three chapters, so the plain form selects nothing, and the braced one takes 4
  // modulo 3, chapter 1.
  t.tpl.set_loop_value(0, 4);
  EXPECT_TRUE(t.run(book, plain).empty());
  EXPECT_EQ(t.run(book, braced), std::vector<uint32_t>{chapters[1]});
}

TEST(XslRunTest, RandomPicksOneCandidate) {
  XmlParser book;
  ASSERT_TRUE(load(book, "book.xml"));
  const std::vector<uint32_t> chapters = run(book, "book/chapter");
  // A fixed seed makes the picks repeatable with a given C library. The checks still accept any
  // chapter, because another library may produce another sequence.
  std::srand(7);
  for (int i = 0; i < 20; ++i) {
    const std::vector<uint32_t> one = run(book, "book/chapter[#random]");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NE(std::find(chapters.begin(), chapters.end(), one[0]), chapters.end());
  }
  // With no candidates there is nothing to pick from, and the result must be empty.
  EXPECT_TRUE(run(book, "book/nothing[#random]").empty());
}

// Requests outside the language fail with the compiler's codes and select
// nothing.
TEST(XslRunTest, UnsupportedRequestsFailCleanly) {
  XmlParser book;
  ASSERT_TRUE(load(book, "book.xml"));
  // The one-shot run compiles the request first and returns the compiler's error as its own
  // result.
  struct Case {
    const char* request;
    int32_t code;
  };
  const Case cases[] = {
      {"book[", XslParser::kErrXslEnd},
      {"book[1", XslParser::kErrXslEnd},
      {"book[\"x]", XslParser::kErrXslEnd},
      {"(book", XslParser::kErrXslBrackets},
      {"book[1 2]", XslParser::kErrXslBrackets},
      {"book[{1]", XslParser::kErrXslBrackets},
      {"book[#]", XslParser::kErrXslHashName},
      {"book[#i]", XslParser::kErrXslLoopIndex},  // no loop index in the one-shot form
      {"book[1.5]", XslParser::kErrXslSyntax},
      {"$v", XslParser::kErrXslSyntax},
      {"book/$x", XslParser::kErrXslSyntax},
      {"book[-1]", XslParser::kErrXslSyntax},
      {"book[\"text\"]", XslParser::kErrXslSyntax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    int32_t code = 0;
    EXPECT_TRUE(run(book, c.request, 0, &code).empty());
    // code starts at 0 and each row expects another value, so a run that reported no error would
    // show up here.
    EXPECT_EQ(code, c.code);
  }
  // Forms that fail without a message, and XPath functions, select nothing.
  // An XPath axis reads as one (hyphenated) name that no element has.
  for (const char* request :
       {"book = title", "@@id", "count(book)", "book[last()]", "book/following-sibling::x"}) {
    SCOPED_TRACE(request);
    // Starts at -1 so that the 0 checked below has to come from the run.
    int32_t code = -1;
    EXPECT_TRUE(run(book, request, 0, &code).empty());
    // An empty result with code 0 therefore doesn't prove that the request was understood; it may
    // also have failed without a message or simply matched nothing.
    EXPECT_EQ(code, 0);
  }
}

#ifdef FRAMEWORK_CONVERTER
// The two builds number the same errors differently, and just one of these tests is compiled. The
// values are spelled out so that renumbering a constant by accident fails here; other code should
// use the names.
TEST(XslRunTest, ConverterNumbersItsCodes) {
  EXPECT_EQ(XslParser::kErrXslSyntax, 6001);
  EXPECT_EQ(XslParser::kErrXslEnd, 6004);
  EXPECT_EQ(XslParser::kErrXslRun, 8002);
  EXPECT_EQ(XslParser::kErrXslBadText, 3010);
}
#else
TEST(XslRunTest, ReaderNumbersItsCodes) {
  EXPECT_EQ(XslParser::kErrXslSyntax, 40);
  EXPECT_EQ(XslParser::kErrXslEnd, 43);
  EXPECT_EQ(XslParser::kErrXslRun, 52);
  EXPECT_EQ(XslParser::kErrXslBadText, 28);
}
#endif

// In the converter's build a step without ":" names a local name, so a
// package written with prefixes answers the same requests; a step with ":"
// matches the written name in both builds.
TEST(XslRunTest, StepsWithoutPrefixTakeLocalNames) {
  XmlParser data;
  ParsedString text(
      "<opf:package xmlns:opf=\"o\"><opf:metadata><opf:x-metadata>"
      "<opf:output opf:asp-as-binary=\"yes\"/></opf:x-metadata></opf:metadata></opf:package>",
      String::ENC_UTF8);
  text.reset();
  data.parse(text);
  ASSERT_TRUE(data.is_ok());
  // The one output element counts only where prefixes are ignored, so the two requests without a
  // prefix find 1 node in the converter's build and 0 in the other.
  const size_t expected = kgConverterBuild ? 1 : 0;
  EXPECT_EQ(run(data, "/package/metadata/x-metadata/output[@asp-as-binary='yes']").size(),
            expected);
  // The rule covers attributes too: @asp-as-binary has to find opf:asp-as-binary.
  EXPECT_EQ(run(data, "package//output/@asp-as-binary").size(), expected);
  EXPECT_EQ(run(data, "opf:package/opf:metadata//opf:output/@opf:asp-as-binary").size(), 1u);
  // A step with a prefix is compared as written, so other:metadata doesn't fall back on the local
  // name, even in the converter's build.
  EXPECT_TRUE(run(data, "/package/other:metadata").empty());
}

// A data tree in error gives empty results.
TEST(XslRunTest, DataInErrorSelectsNothing) {
  XmlParser book;
  ASSERT_TRUE(load(book, "book.xml"));
  // The error is set by hand on a tree that loaded well, so the empty result comes from the error
  // state and not from missing nodes.
  book.set_error(XmlParser::kErrUnknown);
  EXPECT_TRUE(run(book, "book").empty());
}

// A parser told to read data trees in error selects from them as from any
// other, nested requests and predicates included; reset keeps the choice.
TEST(XslRunTest, DataInErrorReadWhenAsked) {
  XmlParser book;
  ASSERT_TRUE(load(book, "book.xml"));
  TemplateRun t("<xsl:a select=\"book/chapter[@id='c2'] | book/title\"/>");
  const int32_t request = t.request("book/chapter[@id='c2'] | book/title");
  ASSERT_GE(request, 0);
  // Taken while the tree is still in good order, as the reference for the run on the tree in
  // error.
  const std::vector<uint32_t> clean = t.run(book, request);
  ASSERT_EQ(clean.size(), 2u);
  book.set_error(XmlParser::kErrUnknown);
  // Refusing data in error is the default; reading it has to be asked for.
  EXPECT_FALSE(t.tpl.reads_data_in_error());
  EXPECT_TRUE(t.run(book, request).empty());
  t.tpl.set_read_data_in_error(true);
  // The union runs its two sides as nested requests, and the first side runs another one in its
  // predicate. If the choice were lost at either level, nodes would be missing from the result.
  EXPECT_EQ(t.run(book, request), clean);
  EXPECT_EQ(book.get_error(), XmlParser::kErrUnknown);  // the tree's state is left alone
  t.tpl.reset();
  // The choice is a setting of the parser and not part of the template, so it outlives reset(), as
  // the parsing mode does.
  EXPECT_TRUE(t.tpl.reads_data_in_error());
}

}  // namespace
