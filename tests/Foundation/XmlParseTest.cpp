// XmlParser::parse: the tree it builds in each mode, the repairs and codes
// of malformed markup, progress and cancel, hostile input (deep nesting,
// many attributes, truncation at every byte, failing allocations), other
// encodings, and the byte-for-byte round trip of parse and write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/ParsedString.h"
#include "Foundation/ProgressTask.h"
#include "Foundation/XmlParser.h"
#include "XmlParseTestSupport.h"
#include "support/BookCorpus.h"
#include "support/TestPaths.h"
#include "support/TestScale.h"

namespace {

using xmltest::describe;
using xmltest::parse_utf8;
using xmltest::text_of;

constexpr uint32_t kNone = XmlParser::kNoNode;

// ---- Full parse (mode 0) ---------------------------------------------------------------

TEST(XmlParse, TreeShapesWithoutErrors) {
  struct Case {
    const char* markup;
    const char* tree;
  };
  const Case cases[] = {
      {"<a x=\"1\"><b/>t</a><c></c>", "a{@x='1' b/ 't'} c{}"},
      // Blanks between tags are text nodes of their own; nothing is trimmed.
      {"<a> <b/>\n</a>", "a{' ' b/ '\\n'}"},
      // Entity references are not decoded; a bare ampersand stays as it is.
      {"<p>a & b &amp; c &#65;</p>", "p{'a & b &amp; c &#65;'}"},
      // An end tag in capitals closes the element, which keeps its spelling.
      {"<Para>x</PARA>", "Para{'x'}"},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE html>\n<r/>",
       "#'?xml version=\"1.0\"?' '\\n' #'!DOCTYPE html' '\\n' r/"},
      // A comment ends only at "-->": hyphens inside are kept.
      {"<!-- a -- b --->", "#'!-- a -- b ---'"},
      {"<!---->", "#'!----'"},
      // CDATA is one text node from "<![CDATA[" through "]]>".
      {"<a><![CDATA[<b>&x]]]></a>", "a{'<![CDATA[<b>&x]]]>'}"},
      // "/" then blanks then ">" closes the tag by itself.
      {"<br / >", "br/"},
      // Single-quoted values keep their text; double quotes in them are stored escaped.
      {"<a t='say \"hi\"' u=''/>", "a/{@t='say &quot;hi&quot;' @u=''}"},
      {"<a b=c d = \"e\">", "a!{@b='c' @d='e'}"},
      // Elements left open at the end stay unclosed.
      {"<a><b>text", "a!{b!{'text'}}"},
      // content="raw-text" makes an element hold raw text in any mode.
      {"<x Content=\"RAW-TEXT\"><y>&</z></x>", "x{@Content='RAW-TEXT' '<y>&</z>'}"},
  };
  for (const Case& c : cases) {
    XmlParser parser;
    ParsedString text;
    parse_utf8(parser, text, c.markup, XmlParser::PARSE_XML);
    EXPECT_EQ(describe(parser), c.tree) << c.markup;
    EXPECT_EQ(parser.get_error(), 0) << c.markup;
    EXPECT_EQ(parser.get_warning(), 0) << c.markup;
    parser.self_check();
    EXPECT_EQ(parser.get_error(), 0) << c.markup;
  }
}

TEST(XmlParse, MalformedMarkupIsRecordedAndRepaired) {
  struct Case {
    const char* markup;
    const char* tree;
    int error;
    int warning;
  };
  const Case cases[] = {
      // "<" before a digit begins no tag: it belongs to neither text.
      {"ab<1cd", "'ab' '1cd'", XmlParser::kErrBadTagName, 0},
      {"x</ >y", "'x' '>y'", XmlParser::kErrBadTagName, 0},
      {"<a></x></a>", "a{}", 0, XmlParser::kWarnClosingUnknown},
      {"<a b c=\"1\">", "a!{@b='' @c='1'}", 0, XmlParser::kWarnNoAttrValue},
      {"<a %>", "a!", 0, XmlParser::kWarnBadAttrName},
      {"<a>x</a y>z", "a{'x'} 'z'", 0, XmlParser::kWarnExpectedGt},
      // A quoted value that holds ">" ends there; the rest is text.
      {"<a title=\"x>y\">z</a>", "a{@title='x' 'y\">z'}", 0, 0},
      {"<a><!-- open", "a!{#'!-- open'}", XmlParser::kErrCommentEnd, 0},
      {"<a><!DOCTYPE x", "a!{#'!DOCTYPE x'}", XmlParser::kErrCommentEnd, 0},
      {"<a><![CDATA[xy", "a!{'<![CDATA[xy'}", XmlParser::kErrCDataEnd, 0},
      {"<a>t<", "a!{'t'}", 0, 0},
  };
  for (const Case& c : cases) {
    XmlParser parser;
    ParsedString text;
    parse_utf8(parser, text, c.markup, XmlParser::PARSE_XML);
    EXPECT_EQ(describe(parser), c.tree) << c.markup;
    EXPECT_EQ(parser.get_error(), c.error) << c.markup;
    EXPECT_EQ(parser.get_warning(), c.warning) << c.markup;
  }
}

TEST(XmlParse, UnmatchedEndTagClosesTheNearestOpenElement) {
  // b is left open inside p: it stays a child of p, unclosed, and ends
  // where the end tag of p begins.
  XmlParser parser;
  ParsedString text;
  parse_utf8(parser, text, "<p>x<b>y</p>z", XmlParser::PARSE_XML);
  EXPECT_EQ(parser.get_warning(), XmlParser::kWarnUnclosedAbove);
  EXPECT_EQ(describe(parser), "p{'x' b!{'y'}} 'z'");
  const XmlNode& p = parser.get_node(1);
  const XmlNode& b = parser.get_node(3);
  EXPECT_TRUE(p.closed);
  EXPECT_EQ(p.end, 12u);
  EXPECT_FALSE(b.closed);
  EXPECT_EQ(b.end, 8u);

  // a, b in a, c in b, then the end tag of a: c becomes a direct child of a.
  XmlParser nested;
  ParsedString text2;
  parse_utf8(nested, text2, "<a><b><c></a>", XmlParser::PARSE_XML);
  EXPECT_EQ(describe(nested), "a{b! c!}");
  EXPECT_EQ(nested.get_node(3).parent, 1u);
  nested.self_check();
  EXPECT_EQ(nested.get_error(), 0);
}

TEST(XmlParse, OffsetsAndLines) {
  XmlParser parser;
  ParsedString text;
  const char* markup = "<a x=\"1\">\n<b/>\n<!--c-->t</a>";
  parse_utf8(parser, text, markup, XmlParser::PARSE_XML);
  ASSERT_EQ(describe(parser), "a{@x='1' '\\n' b/ '\\n' #'!--c--' 't'}");
  struct Expect {
    uint32_t node, start, end, line;
  };
  const Expect expects[] = {
      {1, 0, 28, 1},                   // a: "<" to one past the ">" of its end tag
      {2, 6, 7, 1},                    // x: the value
      {3, 9, 10, 2},                   // the line feed, made once it was read
      {4, 10, 14, 2},                  // b: self-closed, one past its ">"
      {5, 14, 15, 3}, {6, 16, 22, 3},  // the comment: from "!" to the last hyphen
      {7, 23, 24, 3},
  };
  for (const Expect& e : expects) {
    const XmlNode& node = parser.get_node(e.node);
    EXPECT_EQ(node.start, e.start) << e.node;
    EXPECT_EQ(node.end, e.end) << e.node;
    EXPECT_EQ(node.line, e.line) << e.node;
  }
  EXPECT_TRUE(parser.get_node(4).self_closed);
  EXPECT_TRUE(parser.get_node(4).closed);
  EXPECT_EQ(parser.get_line(), 3u);
}

TEST(XmlParse, ResultTellsWhetherAnythingWasConsumed) {
  XmlParser parser;
  ParsedString text("<a/>", String::ENC_UTF8);
  text.reset();
  EXPECT_FALSE(parser.parse(text));
  EXPECT_TRUE(parser.parse(text));  // already at the end
  ParsedString empty("", String::ENC_UTF8);
  EXPECT_TRUE(parser.parse(empty));
  // At the end the text carries its end-of-text warning.
  EXPECT_EQ(text.get_warning(), String::kWarnEndOfText);
}

// ---- The other modes ------------------------------------------------------------------

TEST(XmlParse, BlocksModeHoldsRawText) {
  XmlParser parser;
  ParsedString text;
  parse_utf8(parser, text, "<begin><a></begin><p><b/></p>", XmlParser::PARSE_BLOCKS);
  EXPECT_EQ(describe(parser), "begin{'<a>'} p{b/}");
  // Raw text ends only at an end tag of its own element, after blanks.
  parse_utf8(parser, text, "<filter>x</y>< / FILTER >z", XmlParser::PARSE_BLOCKS);
  EXPECT_EQ(describe(parser), "filter{'x</y>'} 'z'");
}

TEST(XmlParse, XmlPrologModeReadsTheDeclaredEncoding) {
  struct Case {
    const char* markup;
    String::EEncoding label;
    String::EEncoding expected;
    int warning;
  };
  const Case cases[] = {
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><a>", String::ENC_ASCII7, 28592, 0},
      {"<?xml version='1.0' encoding = 'Shift_JIS' ?>", String::ENC_ASCII7, 932, 0},
      {"<?xml version=\"1.0\"?><a>", String::ENC_ASCII7, String::ENC_ASCII7,
       XmlParser::kWarnNoEncoding},
      {"<?xml version=\"1.0\" encoding=\"klingon\"?>", String::ENC_ASCII7, String::ENC_ASCII7,
       XmlParser::kWarnBadEncoding},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>", String::ENC_UTF8, String::ENC_UTF8, 0},
  };
  for (const Case& c : cases) {
    XmlParser parser;
    parser.set_mode(XmlParser::PARSE_XML_PROLOG_ENCODING);
    ParsedString text(c.markup, c.label);
    text.reset();
    parser.parse(text);
    EXPECT_EQ(text.get_encoding(), c.expected) << c.markup;
    EXPECT_EQ(parser.get_warning(), c.warning) << c.markup;
    // The parse stopped after the declaration: no element was made.
    EXPECT_EQ(parser.get_xml_base_node(), kNone) << c.markup;
  }
}

TEST(XmlParse, HtmlHeadModeStopsAtTheBodyAndReadsMetaCharset) {
  const char* head =
      "<html><head><meta name=\"x\" content=\"charset=latin2\"/>"
      "<meta http-equiv=\"Content-Type\" content='text/html; charset=\"iso-8859-2\"'/>"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset = Windows-1250\"/>"
      "<script>if (a<b) x();</script><title>t</title></head><body><p>x</p></body></html>";
  XmlParser parser;
  parser.set_mode(XmlParser::PARSE_HTML_HEAD_ENCODING);
  ParsedString text(head, String::ENC_ASCII7);
  text.reset();
  parser.parse(text);
  // The first meta has no http-equiv, the quoted charset of the second is not
  // recognised, the third one names the code page.
  EXPECT_EQ(text.get_encoding(), 1250);
  EXPECT_EQ(parser.get_warning(), 0);
  EXPECT_NE(describe(parser).find("script{'if (a<b) x();'}"), std::string::npos);
  EXPECT_EQ(describe(parser).find("body"), std::string::npos);

  // Without a closed head the parse stops before the first body-like tag.
  XmlParser second;
  second.set_mode(XmlParser::PARSE_HTML_HEAD);
  ParsedString text2("<html><head><title>t</title><DIV>x</DIV>", String::ENC_ASCII7);
  text2.reset();
  second.parse(text2);
  EXPECT_EQ(describe(second), "html!{head!{title{'t'}}}");
  EXPECT_EQ(text2.get_encoding(), String::ENC_ASCII7);
}

TEST(XmlParse, QuietModesStoreWarningsButNoErrors) {
  XmlParser parser;
  parser.set_mode(XmlParser::PARSE_HTML_HEAD);
  ParsedString text("<head><1><a b/></head>", String::ENC_UTF8);
  text.reset();
  parser.parse(text);
  EXPECT_EQ(parser.get_error(), 0);
#ifdef FRAMEWORK_CONVERTER
  // The converter's Error keeps no code while reporting is disabled.
  EXPECT_EQ(parser.get_warning(), 0);
#else
  EXPECT_EQ(parser.get_warning(), XmlParser::kWarnNoAttrValue);
#endif
  EXPECT_FALSE(parser.errors_disabled());
}

TEST(XmlParse, SingleTagModeParsesOneTagPerCall) {
  XmlParser parser;
  parser.set_mode(XmlParser::PARSE_SINGLE_TAG);
  ParsedString text(
      "text <!-- c --> <a href=\"x\" b>rest<script type=\"t\">var a = 1 < 2;</script></div>",
      String::ENC_UTF8);
  text.reset();
  EXPECT_FALSE(parser.parse(text));
  EXPECT_EQ(describe(parser), "a!{@href='x' @b=''}");
  EXPECT_EQ(text.get_cursor(), 30);  // just past the ">"
  EXPECT_EQ(parser.get_node(1).end, 30u);

  parser.delete_all_nodes();
  parser.parse(text);
  EXPECT_EQ(describe(parser), "script!{@type='t'}");
  // The raw content is left selected; no text node is made.
  EXPECT_EQ(text_of(text), "var a = 1 < 2;");
  text.continuer();

  parser.delete_all_nodes();
  parser.parse(text);
  EXPECT_EQ(describe(parser), "/script");
  parser.delete_all_nodes();
  parser.parse(text);
  EXPECT_EQ(describe(parser), "/div");
  EXPECT_TRUE(parser.parse(text));
}

TEST(XmlParse, IncrementalModeParsesOneUnitPerCall) {
  XmlParser parser;
  parser.set_mode(XmlParser::PARSE_INCREMENTAL);
  ParsedString text("<p class=\"c\">hello</p>", String::ENC_UTF8);
  text.reset();
  EXPECT_FALSE(parser.parse(text));
  EXPECT_EQ(describe(parser), "p!{@class='c'}");
  EXPECT_EQ(text.get_cursor(), 13);
  EXPECT_FALSE(parser.parse(text));
  EXPECT_EQ(describe(parser), "p!{@class='c' 'hello'}");
  EXPECT_FALSE(parser.parse(text));
  EXPECT_EQ(describe(parser), "p{@class='c' 'hello'}");
  EXPECT_TRUE(parser.parse(text));
  EXPECT_EQ(describe(parser), "p{@class='c' 'hello'}");
  EXPECT_EQ(text.get_warning(), String::kWarnEndOfText);

  // A caller that clears the tree between calls gets the end tag as a node.
  XmlParser cleared;
  cleared.set_mode(XmlParser::PARSE_INCREMENTAL);
  ParsedString text2("<p>hello</p>", String::ENC_UTF8);
  text2.reset();
  const char* expected[] = {"p!", "'hello'", "/p"};
  for (const char* e : expected) {
    cleared.delete_all_nodes();
    EXPECT_FALSE(cleared.parse(text2));
    EXPECT_EQ(describe(cleared), e);
  }
  EXPECT_TRUE(cleared.parse(text2));
}

TEST(XmlParse, IncrementalModeReadsStructuredAndRawElementsWhole) {
  XmlParser parser;
  parser.set_mode(XmlParser::PARSE_INCREMENTAL);
  parser.declare_structured_tag(String("note"));
  parser.declare_structured_tag(String("switch"), String("epub"));
  EXPECT_TRUE(parser.is_structured_tag_name(String("EPUB:Switch")));
  ParsedString text(
      "<note a=\"1\">x<b>y</b><note/></note><epub:switch><c/></epub:switch>"
      "<script>if (a<b) f();</script><q/><note/>tail",
      String::ENC_UTF8);
  text.reset();
  const char* units[] = {"note{@a='1' 'x' b{'y'} note/}",
                         "epub:switch{c/}",
                         "script{'if (a<b) f();'}",
                         "q/",
                         "note/",
                         "'tail'"};
  for (const char* unit : units) {
    parser.delete_all_nodes();
    EXPECT_FALSE(parser.parse(text));
    EXPECT_EQ(describe(parser), unit);
  }
  EXPECT_TRUE(parser.parse(text));
  // set_mode forgets the structured names.
  parser.set_mode(XmlParser::PARSE_INCREMENTAL);
  EXPECT_FALSE(parser.is_structured_tag_name(String("note")));
}

TEST(XmlParse, TemplateModesTreatOnlyXslTagsAsMarkup) {
  XmlParser parser;
  ParsedString text;
  parse_utf8(parser, text, "Hi <b>x</b> <xsl:value-of select=\"a\"/> <XSL:if t='1'>y</xsl:IF>!",
             XmlParser::PARSE_TEMPLATE);
  EXPECT_EQ(describe(parser),
            "'Hi <b>x</b> ' xsl:value-of/{@select='a'} ' ' XSL:if{@t='1' 'y'} '!'");
  EXPECT_EQ(parser.get_error(), 0);

  // An "xsl:" end tag that closes nothing: its name is dropped, the text
  // goes on at its ">".
  parse_utf8(parser, text, "a</xsl:if>b", XmlParser::PARSE_TEMPLATE);
  EXPECT_EQ(parser.get_error(), XmlParser::kErrClosingUnknown);
  EXPECT_EQ(describe(parser), "'a' '>b'");

  // A "<" that begins no tag at the very end keeps the text before it.
  const char* tails[] = {"abc <", "abc </", "abc <x"};
  for (const char* tail : tails) {
    parse_utf8(parser, text, tail, XmlParser::PARSE_TEMPLATE);
    EXPECT_EQ(describe(parser), "'" + std::string(tail) + "'") << tail;
  }
}

TEST(XmlParse, TemplateEncodingModeStopsAfterTheFirstXslStartTag) {
  XmlParser parser;
  parser.set_mode(XmlParser::PARSE_TEMPLATE_ENCODING);
  ParsedString text("<?xml?><xsl:stylesheet encoding=\"x\" encoding=\"latin2\"><xsl:template/>",
                    String::ENC_ASCII7);
  text.reset();
  parser.parse(text);
  EXPECT_EQ(text.get_encoding(), 28592);  // the last encoding attribute counts
  EXPECT_EQ(describe(parser), "'<?xml?>' xsl:stylesheet!{@encoding='x' @encoding='latin2'}");
}

// ---- Errors, progress and cancel -------------------------------------------------------

TEST(XmlParse, ATextWithErrorsIsRefusedAndQuietModesEndAudible) {
  for (XmlParser::EParserMode mode :
       {XmlParser::PARSE_XML, XmlParser::PARSE_INCREMENTAL, XmlParser::PARSE_HTML_HEAD}) {
    XmlParser parser;
    parser.set_mode(mode);
    ParsedString text("<a/>", String::ENC_UTF8);
    text.set_error(String::kErrUnknown);
    EXPECT_TRUE(parser.parse(text));
    EXPECT_EQ(parser.nb_nodes(), 1u);
    EXPECT_FALSE(parser.errors_disabled()) << mode;
    if (mode == XmlParser::PARSE_XML) {
      EXPECT_EQ(parser.get_error(), XmlParser::kErrBadText);
    }
  }
}

// Cancels the parse at its first progress report past the start.
class CancellingListener : public ProgressListener {
 public:
  void current_value_changed(ProgressTask* task) override {
    uint32_t current = 0;
    uint32_t maximum = 0;
    task->get_current_and_maximum_progress(current, maximum);
    if (current > 0) cancel();
  }
};

std::string many_items(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "<li>item " + std::to_string(i) + "</li>\n";
  return s;
}

TEST(XmlParse, ProgressIsReportedAndCompleted) {
  ProgressListener task;
  XmlParser parser;
  parser.set_progress_task(&task);
  ParsedString text;
  const std::string doc = many_items(5000);
  parse_utf8(parser, text, doc.c_str(), XmlParser::PARSE_XML);
  uint32_t current = 0;
  uint32_t maximum = 0;
  task.get_current_and_maximum_progress(current, maximum);
  EXPECT_EQ(maximum, doc.size());
  EXPECT_EQ(current, maximum);
  EXPECT_EQ(task.get_state(), ProgressTask::STATE_COMPLETE);
  EXPECT_EQ(parser.nb_nodes(), 1u + 5000 * 3);
}

TEST(XmlParse, CancelStopsAtOnceKeepsNodesAndRestoresReporting) {
  for (XmlParser::EParserMode mode : {XmlParser::PARSE_XML, XmlParser::PARSE_HTML_HEAD}) {
    CancellingListener task;
    XmlParser parser;
    parser.set_progress_task(&task);
    ParsedString text;
    const std::string doc = "<head>" + many_items(5000);
    EXPECT_TRUE(parse_utf8(parser, text, doc.c_str(), mode));
    EXPECT_GT(parser.nb_nodes(), 2u);
    EXPECT_LT(parser.nb_nodes(), 1u + 5000 * 3);
    EXPECT_FALSE(parser.errors_disabled());
    if (mode == XmlParser::PARSE_XML) {
      EXPECT_EQ(parser.get_error(), XmlParser::kErrUserCancel);
    }
  }
  // A task cancelled before the parse: nothing is parsed.
  CancellingListener task;
  task.cancel();
  XmlParser parser;
  parser.set_progress_task(&task);
  ParsedString text;
  EXPECT_TRUE(parse_utf8(parser, text, "<a/>", XmlParser::PARSE_XML));
  EXPECT_EQ(parser.nb_nodes(), 1u);
  EXPECT_EQ(parser.get_error(), XmlParser::kErrUserCancel);
}

// ---- Hooks ------------------------------------------------------------------------------

TEST(XmlParse, HooksCheckTheirParent) {
  XmlParser parser;
  EXPECT_EQ(parser.hook_new_text(5, String("t"), false), kNone);
  EXPECT_EQ(parser.get_error(), XmlParser::kErrNewNode);
  parser.reset_ok();
  const uint32_t end = parser.hook_new_node(0, String("x"), kNone, kNone, true);
  EXPECT_EQ(parser.hook_new_attr(end, String("a")), kNone);
  ParsedString value("v", String::ENC_UTF8);
  value.select_all();
  EXPECT_FALSE(parser.fill_attr_val(end, value, false));
  EXPECT_EQ(parser.get_error(), 0);
  const uint32_t element = parser.hook_new_node(0, String("e"));
  parser.hook_new_text(element, String("a<b"), true);
  EXPECT_FALSE(parser.fill_attr_val(element, value, false));  // last child not an attribute
  EXPECT_EQ(parser.get_error(), XmlParser::kErrNewNode);
  EXPECT_EQ(describe(parser), "/x e!{'a&lt;b'}");
}

// ---- Hostile input ----------------------------------------------------------------------

TEST(XmlParse, DeepNestingNeedsNoStack) {
  constexpr int kDepth = 100000;
  std::string doc;
  doc.reserve(kDepth * 8);
  doc += "<b>";
  for (int i = 0; i < kDepth; ++i) doc += "<a>";
  // Closing b moves every a that is still open to be a direct child of b.
  doc += "</b>";
  for (int i = 0; i < kDepth; ++i) doc += "<a>";
  for (int i = 0; i < kDepth; ++i) doc += "</a>";
  XmlParser parser;
  ParsedString text;
  parse_utf8(parser, text, doc.c_str(), XmlParser::PARSE_XML);
  EXPECT_EQ(parser.nb_nodes(), 2u + 2 * kDepth);
  EXPECT_EQ(parser.get_node(1).nb_children(), static_cast<uint32_t>(kDepth));
  EXPECT_EQ(parser.get_node(kDepth + 1).parent, 1u);
  EXPECT_TRUE(parser.get_node(kDepth + 2).closed);
  parser.self_check();
  EXPECT_EQ(parser.get_error(), 0);

  // The same text one unit at a time.
  XmlParser incremental;
  incremental.set_mode(XmlParser::PARSE_INCREMENTAL);
  text.reset();
  int calls = 0;
  while (!incremental.parse(text) && calls < 4 * kDepth) ++calls;
  EXPECT_EQ(calls, 2 + 3 * kDepth);
  EXPECT_EQ(incremental.nb_nodes(), 2u + 2 * kDepth);
}

TEST(XmlParse, StrayEndTagsAgainstADeepStackStayLinear) {
  // Every stray end tag would search the whole open stack: 30,000 open
  // elements and 30,000 distinct stray names take minutes without the index
  // of open names.
  constexpr int kCount = 30000;
  std::string doc;
  for (int i = 0; i < kCount; ++i) doc += "<a>";
  for (int i = 0; i < kCount; ++i) doc += "</b" + std::to_string(i) + ">";
  doc += "</A>";
  XmlParser parser;
  ParsedString text;
  parse_utf8(parser, text, doc.c_str(), XmlParser::PARSE_XML);
  EXPECT_EQ(parser.nb_nodes(), 1u + kCount);
  EXPECT_FALSE(parser.get_node(1).closed);
  EXPECT_TRUE(parser.get_node(kCount).closed);  // the last end tag closes the innermost a
  EXPECT_EQ(parser.get_warning(), XmlParser::kWarnClosingUnknown);
}

TEST(XmlParse, CloseNodeMatchesNamesAcrossEncodingsAndStackResets) {
  XmlParser parser;
  parser.set_mode(XmlParser::PARSE_INCREMENTAL);
  ParsedString text("<Abc><x><y>", String::ENC_UTF8);
  text.reset();
  while (!parser.parse(text)) {
  }
  bool watched = false;
  uint32_t closed = kNone;
  // A UTF-16 name, in other letter case, closes the outer element.
  EXPECT_FALSE(parser.close_node(String(u"aBC"), watched, closed, kNone, 0));
  EXPECT_EQ(closed, 1u);
  EXPECT_EQ(describe(parser), "Abc{x! y!}");
  EXPECT_TRUE(parser.close_node(String("x"), watched, closed, kNone, 0));

  // An open stack emptied by the tree's own operations is not remembered.
  ParsedString more("<p><q></p>", String::ENC_UTF8);
  more.reset();
  parser.parse(more);
  parser.parse(more);
  parser.delete_all_nodes();
  parser.parse(more);
  EXPECT_EQ(describe(parser), "/p");
  ParsedString again("<p></p>", String::ENC_UTF8);
  again.reset();
  parser.parse(again);
  parser.parse(again);
  EXPECT_EQ(describe(parser), "/p p{}");
}

TEST(XmlParse, HugeAttributeCounts) {
  // Past 16 bits of attributes in every build.
  constexpr int kCount = static_cast<int>(test_scale::repetitions(200000, 2));
  std::string doc = "<a";
  for (int i = 0; i < kCount; ++i) doc += " n" + std::to_string(i) + "='" + std::to_string(i) + "'";
  doc += ">t</a>";
  XmlParser parser;
  ParsedString text;
  parse_utf8(parser, text, doc.c_str(), XmlParser::PARSE_XML);
  ASSERT_EQ(parser.nb_nodes(), 3u + kCount);
  EXPECT_EQ(parser.get_node(1).nb_children(), kCount + 1u);
  EXPECT_EQ(text_of(parser.get_node(kCount + 1).text), std::to_string(kCount - 1));
}

// A document with every construct, for the truncation and allocation tests.
const char kRichDocument[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE html>\n"
    "<html xmlns=\"x\"><head><meta http-equiv=\"refresh\" content=\"5; url=a\"/>"
    "<script>if (a<b) f('</x>');</script><title>T &amp; t</title></head>"
    "<body><p class='c' id=\"i\" hidden>one<br/>two</p><!-- c -- c -->"
    "<div content=\"raw-text\"><i>raw</i></div><![CDATA[<x>]]><xsl:if t=\"1\">y</xsl:if>"
    "<note><b>s</b></note></P></body><1 < / ></html>";

// Parses every prefix of the text in every mode; every tree must hold
// together. Run under AddressSanitizer this also shows that no read leaves
// the text.
void parse_every_prefix(const String& whole) {
  for (uint32_t n = 0; n <= whole.nb_bytes(); ++n) {
    for (int mode = 0; mode <= 9; ++mode) {
      ParsedString prefix;
      prefix.copy(whole.get_buffer(), n, whole.get_encoding());
      prefix.reset();
      XmlParser parser;
      parser.set_mode(static_cast<XmlParser::EParserMode>(mode));
      parser.declare_structured_tag(String("note"));
      int calls = 0;
      while (!parser.parse(prefix) && ++calls < 1000) {
      }
      ASSERT_LT(calls, 1000) << "length " << n << " mode " << mode;
      parser.reset_ok();
      parser.self_check();
      ASSERT_EQ(parser.get_error(), 0) << "length " << n << " mode " << mode;
      ASSERT_FALSE(parser.errors_disabled());
    }
  }
}

TEST(XmlParse, TruncatedInputAtEveryByte) {
  String utf8(kRichDocument, String::ENC_UTF8);
  parse_every_prefix(utf8);
  String utf16(kRichDocument, String::ENC_UTF8);
  ASSERT_TRUE(utf16.convert(String::ENC_UTF16));
  parse_every_prefix(utf16);  // odd lengths cut a unit in two
  String sjis(kRichDocument, String::ENC_SHIFT_JIS);
  parse_every_prefix(sjis);
}

TEST(XmlParse, FailingAllocationsLeaveAConsistentTree) {
  const std::string expected = [] {
    XmlParser parser;
    ParsedString text;
    parse_utf8(parser, text, kRichDocument, XmlParser::PARSE_XML);
    return describe(parser);
  }();
  for (long n = 0;; ++n) {
    XmlParser parser;
    ParsedString text(kRichDocument, String::ENC_UTF8);
    text.reset();
    const long before = f_injected_failures();
    {
      AllocationFailureScope fail(n);
      parser.parse(text);
    }
    parser.reset_ok();
    parser.self_check();
    ASSERT_EQ(parser.get_error(), 0) << "failing allocation " << n;
    if (f_injected_failures() == before) {
      EXPECT_GT(n, 20);  // the parse allocates: the loop went through them
      EXPECT_EQ(describe(parser), expected);
      break;
    }
    ASSERT_LT(n, 100000);
  }
}

// Every allocation of a parse fails once in turn, in a mode that records
// errors and in a quiet one: the parse gives the tree it gives without
// failures, or ends with the memory error. A node, attribute, name or text
// that was left out is never taken for a whole tree.
TEST(XmlParse, FailingAllocationsGiveTheWholeTreeOrTheMemoryError) {
  for (const XmlParser::EParserMode mode : {XmlParser::PARSE_XML, XmlParser::PARSE_INCREMENTAL}) {
    SCOPED_TRACE(mode);
    const auto run = [&](long fail_after) {
      XmlParser parser;
      parser.set_mode(mode);
      ParsedString text(kRichDocument, String::ENC_UTF8);
      text.reset();
      {
        AllocationFailureScope fail(fail_after);
        parser.parse(text);
      }
      EXPECT_FALSE(parser.errors_disabled());
      // The document's own faults leave their codes: they are part of the
      // whole result.
      return describe(parser) + " error " + std::to_string(parser.get_error());
    };
    const std::string memory_error = " error " + std::to_string(XmlParser::kErrMemory);
    const std::string whole = run(-1);
    ASSERT_FALSE(whole.ends_with(memory_error)) << whole;
    bool completed = false;
    for (long n = 0; n < 100000 && !completed; ++n) {
      const long before = f_injected_failures();
      const std::string result = run(n);
      completed = f_injected_failures() == before;
      if (!result.ends_with(memory_error)) {
        ASSERT_EQ(result, whole) << "failing allocation " << n;
      }
    }
    EXPECT_TRUE(completed);
  }
}

// ---- Other encodings ----------------------------------------------------------------

TEST(XmlParse, Utf16TextGivesTheSameTree) {
  const char* markup = "<p a=\"\xC3\xA9\">\xE6\x97\xA5<![CDATA[<]]><!--x--><br/>\n</p>";
  XmlParser narrow;
  ParsedString text8;
  parse_utf8(narrow, text8, markup, XmlParser::PARSE_XML);
  XmlParser wide;
  ParsedString text16(markup, String::ENC_UTF8);
  ASSERT_TRUE(text16.convert(String::ENC_UTF16));
  text16.reset();
  wide.parse(text16);
  EXPECT_EQ(describe(wide), describe(narrow));
  EXPECT_EQ(wide.get_node(2).text.get_encoding(), String::ENC_UTF16);
  // Offsets count bytes: 44 in UTF-8, two per unit in UTF-16.
  EXPECT_EQ(narrow.get_node(1).end, 44u);
  EXPECT_EQ(wide.get_node(1).end, 82u);
  EXPECT_EQ(wide.get_line(), 2u);
}

// Line feeds in every place the parser steps over (names, blanks inside
// tags, values, texts long and short, comments, end tags): each node
// records the same line in UTF-8, scanned bytewise, as in UTF-16, scanned
// by units, and the count ends at one more than the line feeds.
TEST(XmlParse, LineCountsAgreeInUtf8AndUtf16) {
  std::string markup =
      "<?xml version=\"1.0\"?>\n<root\n  a=\"1\"\n\tb='x\ny'>\n"
      "<p\n>t\xC3\xA9xt\n\n</p\n><!-- c\n\n -->\n<q c=\"\xC3\xA9\n\"/>\n";
  for (int i = 0; i < 5; ++i)
    markup +=
        "<long>" + std::string(40 + i * 17, 'w') + "\n" + std::string(i * 30, '\n') + "</long\n\n>";
  markup += "</root>\n";
  XmlParser narrow;
  ParsedString text8;
  parse_utf8(narrow, text8, markup.c_str(), XmlParser::PARSE_XML);
  XmlParser wide;
  ParsedString text16(markup.c_str(), String::ENC_UTF8);
  ASSERT_TRUE(text16.convert(String::ENC_UTF16));
  text16.reset();
  wide.parse(text16);
  ASSERT_EQ(wide.nb_nodes(), narrow.nb_nodes());
  for (uint32_t n = 0; n < narrow.nb_nodes(); ++n)
    EXPECT_EQ(narrow.get_node(n).line, wide.get_node(n).line) << "node " << n;
  const auto feeds = static_cast<uint32_t>(std::count(markup.begin(), markup.end(), '\n'));
  EXPECT_EQ(narrow.get_line(), feeds + 1);
  EXPECT_EQ(wide.get_line(), feeds + 1);
}

TEST(XmlParse, ShiftJisTrailBytesAreNotMarkup) {
  // U+30BE is 83 5D in Shift_JIS: its trailing byte is "]", and here it is
  // followed by "]>", which is not the end of the section.
  const std::string markup = "<p><![CDATA[\x83\x5D]>\x83\x5C<]]>\x83\x5D</p>";
  XmlParser parser;
  ParsedString text(markup.c_str(), String::ENC_SHIFT_JIS);
  text.reset();
  parser.parse(text);
  EXPECT_EQ(parser.get_error(), 0);
  ASSERT_EQ(parser.nb_nodes(), 4u);
  EXPECT_EQ(text_of(parser.get_node(2).text), "<![CDATA[\x83\x5D]>\x83\x5C<]]>");
  EXPECT_EQ(text_of(parser.get_node(3).text), "\x83\x5D");
}

// ---- Round trip ---------------------------------------------------------------------

TEST(XmlParse, ParseThenWriteGivesTheInputBack) {
  // Markup in the form the writer produces: double-quoted values, one blank
  // before each attribute, "/>" without a blank, end tags without blanks.
  const char* documents[] = {
      "<?xml version=\"1.0\"?>\n<!DOCTYPE html>\n<html><body class=\"x\">"
      "<p>a &amp; b<br/>c</p><!-- note --><![CDATA[ <raw> ]]></body></html>\n",
      "text only & more",
      "<a><b>unclosed<c/>",  // elements left open are written without end tags
      "<P>Upper</P><p x=\"&quot;q&quot;\"></p>",
  };
  for (const char* doc : documents) {
    XmlParser parser;
    ParsedString text;
    parse_utf8(parser, text, doc, XmlParser::PARSE_XML);
    String out;
    parser.write_string(out, 0, String::ENC_NONE, String());
    EXPECT_EQ(text_of(out), doc);
  }
}

TEST(XmlParse, FixturesRoundTripByteForByte) {
  const char* names[] = {"basic.xhtml",  "crlf.xhtml", "utf16.xhtml",
                         "latin2.xhtml", "sjis.xhtml", "meta-latin2.html"};
  for (const char* name : names) {
    const std::string path = std::string(TEST_DATA_DIR) + "/xml/" + name;
    std::string bytes;
    ASSERT_TRUE(xmltest::read_file(path, bytes)) << path;
    if (bytes.compare(0, 2, "\xFF\xFE") == 0) bytes.erase(0, 2);
    XmlParser parser;
    ASSERT_NE(parser.load(String(path.c_str()), XmlParser::PARSE_XML, String::ENC_NONE),
              String::ENC_NONE);
    EXPECT_EQ(parser.get_error(), 0) << name;
    EXPECT_EQ(parser.get_warning(), 0) << name;
    String out;
    parser.write_string(out, 0, String::ENC_NONE, String());
    EXPECT_EQ(text_of(out), bytes) << name;
  }
}

// What writing back with no flags makes of a well-formed XML document, by
// the rules of the writer, worked out on the source bytes: text, comments,
// declarations, processing instructions and CDATA sections as they stand;
// start tags as "<", the name, ' name="value"' per attribute (a double
// quote inside a value as "&quot;"), then "/>" or ">"; end tags without
// blanks. A byte-order mark is not part of the markup.
std::string canonical_markup(const std::string& in) {
  std::string out;
  size_t i = in.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  auto copy_through = [&](const char* end) {
    const size_t stop = in.find(end, i);
    const size_t next = stop == std::string::npos ? in.size() : stop + std::strlen(end);
    out.append(in, i, next - i);
    i = next;
  };
  auto is_blank = [&](size_t k) {
    return k < in.size() && (in[k] == ' ' || in[k] == '\t' || in[k] == '\n' || in[k] == '\r');
  };
  auto name_end = [&](size_t k) {
    while (k < in.size() && !is_blank(k) && in[k] != '=' && in[k] != '>' && in[k] != '/') ++k;
    return k;
  };
  while (i < in.size()) {
    if (in[i] != '<') {
      const size_t lt = in.find('<', i);
      const size_t stop = lt == std::string::npos ? in.size() : lt;
      out.append(in, i, stop - i);
      i = stop;
    } else if (in.compare(i, 4, "<!--") == 0) {
      copy_through("-->");
    } else if (in.compare(i, 9, "<![CDATA[") == 0) {
      copy_through("]]>");
    } else if (in.compare(i, 2, "<?") == 0 || in.compare(i, 2, "<!") == 0) {
      copy_through(">");
    } else if (in.compare(i, 2, "</") == 0) {
      const size_t end = name_end(i + 2);
      out.append(in, i, end - i);
      out += '>';
      i = in.find('>', end) + 1;
    } else {
      size_t k = name_end(i + 1);
      out.append(in, i, k - i);
      for (;;) {
        while (is_blank(k)) ++k;
        if (in[k] == '/' || in[k] == '>') break;
        const size_t name_stop = name_end(k);
        out += ' ';
        out.append(in, k, name_stop - k);
        k = name_stop;
        while (is_blank(k) || in[k] == '=') ++k;
        const char quote = in[k];
        const size_t close = in.find(quote, k + 1);
        std::string value = in.substr(k + 1, close - k - 1);
        for (size_t q = value.find('"'); q != std::string::npos; q = value.find('"', q + 6))
          value.replace(q, 1, "&quot;");
        out += "=\"" + value + "\"";
        k = close + 1;
      }
      out += in[k] == '/' ? "/>" : ">";
      i = in.find('>', k) + 1;
    }
  }
  return out;
}

TEST(XmlParse, CanonicalMarkupOracle) {
  EXPECT_EQ(canonical_markup("\xEF\xBB\xBF<a\n  x = 'say \"hi\"'\ty=\"2\" ><b />t</a >"
                             "<!-- <x  y> --><?pi  a ?>"),
            "<a x=\"say &quot;hi&quot;\" y=\"2\"><b/>t</a><!-- <x  y> --><?pi  a ?>");
}

TEST(XmlParse, BookDocumentsWriteBackAsTheyWereParsed) {
  const std::string corpus = testsupport::book_corpus_dir();
  char dir_template[] = "/tmp/xmlbooksXXXXXX";
  const char* dir = mkdtemp(dir_template);
  ASSERT_NE(dir, nullptr);
  std::vector<std::string> documents;
  std::string why;
  const bool unpacked = testsupport::unpack_book_documents(corpus, dir, documents, why);
  if (!unpacked) {
    std::filesystem::remove_all(dir);
    FAIL() << why;
  }
  for (const std::string& path : documents) {
    std::string bytes;
    ASSERT_TRUE(xmltest::read_file(path, bytes));
    XmlParser parser;
    EXPECT_EQ(parser.load(String(path.c_str()), XmlParser::PARSE_XML, String::ENC_NONE),
              String::ENC_UTF8)
        << path;
    EXPECT_EQ(parser.get_error(), 0) << path;
    EXPECT_EQ(parser.get_warning(), 0) << path;
    String out;
    parser.write_string(out, 0, String::ENC_NONE, String());
    EXPECT_EQ(text_of(out), canonical_markup(bytes)) << path;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
