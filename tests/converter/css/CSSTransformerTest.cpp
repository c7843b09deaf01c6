// The version-8 CSS listener over parse steps: style-sheet links and style
// elements become references to streams, page breaks are inserted, and
// fixed-layout books get the natural size of background images.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "CssTestSupport.h"
#include "Foundation/ParsedString.h"
#include "Foundation/XmlParser.h"
#include "converter/css/CSSTransformer.h"

namespace {

using css_test::u8;
using css_test::utf8;

// A whole grey PNG of the given size, so that any reader of images reads
// its size.
std::string png(uint32_t width, uint32_t height) {
  auto be32 = [](std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
  };
  auto chunk = [&](std::string& out, const char* type, const std::string& data) {
    be32(out, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    be32(out,
         static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
  };
  std::string header;
  be32(header, width);
  be32(header, height);
  header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, no interlace
  // Each row: filter byte 0, then the pixels.
  const std::string raw(static_cast<size_t>(height) * (width + 1), '\0');
  uLongf packed_size = compressBound(raw.size());
  std::string packed(packed_size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
           reinterpret_cast<const Bytef*>(raw.data()), raw.size());
  packed.resize(packed_size);
  std::string b = "\x89PNG\r\n\x1A\n";
  chunk(b, "IHDR", header);
  chunk(b, "IDAT", packed);
  chunk(b, "IEND", "");
  return b;
}

class Transformer : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("OEBPS/css/a.css", ".a { color: red }");
    dir_.write("OEBPS/css/b.css", ".b { color: blue }");
    dir_.write("OEBPS/img/bg.png", png(600, 800));
    context_.version8 = true;
  }

  // One parse step: the markup parsed, its nodes handed to the listener
  // in document order (an end-tag node after each element that is not
  // closed in its start tag), then flushed when pending. Gives the step's
  // markup afterwards.
  std::string step(CSSTransformer& listener, const std::string& markup) {
    XmlParser parser;
    ParsedString text(u8(markup));
    text.set_cursor(-1);
    parser.parse(text);
    walk(listener, parser, 0);
    if (listener.is_pending()) listener.flush(parser);
    String out;
    parser.get_full_content(0, out, false, String::ENC_UTF8);
    return utf8(out);
  }

  void walk(CSSTransformer& listener, XmlParser& parser, uint32_t node) {
    const uint32_t count = parser.get_node(node).nb_children();
    std::vector<uint32_t> children;
    for (uint32_t i = 0; i < count; ++i) children.push_back(parser.get_node(node).child(i));
    for (const uint32_t child : children) {
      XmlNode& n = parser.get_node(child);
      if (!n.is_element()) continue;
      bool taken = false;
      EXPECT_TRUE(listener.on_node(parser, n, child, &taken));
      if (parser.get_node(child).self_closed || taken) continue;
      walk(listener, parser, child);
      XmlNode end;
      end.type = XmlNode::NODE_END_TAG;
      end.text = parser.get_node(child).text;
      const uint32_t end_index = parser.add_child(node, end, true);
      bool end_taken = false;
      listener.on_node(parser, parser.get_node(end_index), end_index, &end_taken);
      parser.delete_node(end_index, false);
    }
  }

  std::string file() const { return dir_.path("OEBPS/text/c.xhtml"); }

  css_test::MessageLog log_;
  css_test::TempDir dir_;
  fakes::CallLog calls_;
  fakes::RecordingTavoGenProvider context_{calls_};
};

// Links to style sheets, typed text/css or untyped (as HTML5 pages write
// them; they were left pointing at the sheet's file), become references to
// the sheet's flow; other types and alternate sheets stay as they are.
TEST_F(Transformer, StyleSheetLinksBecomeFlowReferences) {
  CSSTransformer listener(&context_);
  listener.engine().set_book_folder(u8(dir_.path("OEBPS")));
  listener.clear_stylesheet_links();
  listener.begin_file(u8(file()));
  EXPECT_EQ(
      step(listener,
           "<head><link rel=\"stylesheet\" type=\"text/css\" href=\"../css/a.css\"/>"
           "<link rel=\"StyleSheet\" type=\"TEXT/CSS\" href=\"../css/missing.css\"/>"
           "<link rel=\"stylesheet\" href=\"../css/b.css\"/>"
           "<link rel=\"stylesheet\" type=\"text/plain\" href=\"../css/a.css\"/>"
           "<link rel=\"alternate stylesheet\" type=\"text/css\" href=\"../css/a.css\"/>"
           "</head>"),
      "<head><link rel=\"stylesheet\" type=\"text/css\" href=\"brevel:flow:0001?mime=text/css\"/>"
      "<link rel=\"StyleSheet\" type=\"TEXT/CSS\" href=\"XXXXXXXXXXXXXXXX\"/>"
      "<link rel=\"stylesheet\" href=\"brevel:flow:0002?mime=text/css\"/>"
      "<link rel=\"stylesheet\" type=\"text/plain\" href=\"../css/a.css\"/>"
      "<link rel=\"alternate stylesheet\" type=\"text/css\" href=\"../css/a.css\"/></head>");
  CombStorage<String> links;
  listener.get_stylesheet_links(links);
  ASSERT_EQ(links.get_count(), 3u);
  EXPECT_EQ(utf8(links[0]), "brevel:flow:0001?mime=text/css");
  EXPECT_EQ(utf8(links[1]), "XXXXXXXXXXXXXXXX");
  EXPECT_EQ(utf8(links[2]), "brevel:flow:0002?mime=text/css");
  EXPECT_EQ(css_test::rule_lines(listener.engine().rules()),
            (std::vector<std::string>{".a { color=red#0 }", ".b { color=blue#1 }"}));
  listener.clear_stylesheet_links();
  listener.get_stylesheet_links(links);
  EXPECT_EQ(links.get_count(), 0u);
}

TEST_F(Transformer, StyleElementsBecomeLinksToTheirStream) {
  CSSTransformer listener(&context_);
  listener.begin_file(u8(file()));
  EXPECT_EQ(step(listener,
                 "<head><style type=\"text/css\" media=\"screen\">p { max-width: 1px; color: red }"
                 "</style><style media=\"nrvn-tavo\">q { a: b }</style>"
                 "<style media=\"print\">r { c: d }</style></head>"),
            "<head><link rel=\"stylesheet\" href=\"brevel:flow:0001?mime=text/css\" "
            "type=\"text/css\" media=\" screen\"/>"
            "<link rel=\"stylesheet\" href=\"brevel:flow:0002?mime=text/css\" media=\" print\"/>"
            "</head>");
  ASSERT_EQ(context_.streams.size(), 2u);
  EXPECT_EQ(context_.streams[0].text, fakes::arg(u8("p {   color: red }")));
}

TEST_F(Transformer, BlankStyleTextStaysInItsElement) {
  CSSTransformer listener(&context_);
  listener.begin_file(u8(file()));
  EXPECT_EQ(step(listener, "<head><style>   </style></head>"), "<head><style>   </style></head>");
}

TEST_F(Transformer, PageBreaksAroundElements) {
  CSSTransformer listener(&context_);
  listener.begin_file(u8(file()));
  EXPECT_EQ(step(listener,
                 "<head><style>h1 { page-break-before: always } "
                 "h2 { page-break-after: right } h3 { page-break-before: avoid }"
                 "</style></head>"),
            "<head><link rel=\"stylesheet\" href=\"brevel:flow:0001?mime=text/css\"/></head>");
  EXPECT_EQ(step(listener, "<h1>t</h1>"), "<div data-NrvnPageBreak=\"always\"/><h1>t</h1>");
  EXPECT_EQ(step(listener, "<h2>t</h2>"), "<h2>t</h2><div data-NrvnPageBreak=\"always\"/>");
  EXPECT_EQ(step(listener, "<h3>t</h3>"), "<h3>t</h3>");
  // No break before the body.
  EXPECT_EQ(step(listener, "<body><h1>t</h1></body>"), "<body><h1>t</h1></body>");
}

TEST_F(Transformer, FixedLayoutBackgroundsGetTheirSize) {
  context_.fixed_layout = true;
  CSSTransformer listener(&context_);
  listener.engine().set_book_folder(u8(dir_.path("OEBPS")));
  listener.begin_file(u8(file()));
  step(listener,
       "<head><style>.bg { background-image: url(../img/bg.png) } "
       ".sized { background-image: url(../img/bg.png); background-size: cover }"
       "</style></head>");
  EXPECT_EQ(step(listener, "<div class=\"bg\">x</div>"),
            "<div class=\"bg\" style=\"background-size:600px 800px\">x</div>");
  EXPECT_EQ(step(listener, "<div class=\"bg\" style=\"color: red\">x</div>"),
            "<div class=\"bg\" style=\"color: red;background-size:600px 800px;\">x</div>");
  EXPECT_EQ(step(listener, "<div class=\"sized\">x</div>"), "<div class=\"sized\">x</div>");
  // The layout is the book's: a file of a book that is not fixed-layout
  // gets no size.
  context_.fixed_layout = false;
  listener.begin_file(u8(file()));
  step(listener, "<head><style>.bg { background-image: url(../img/bg.png) }</style></head>");
  EXPECT_EQ(step(listener, "<div class=\"bg\">x</div>"), "<div class=\"bg\">x</div>");
}

TEST_F(Transformer, BeginFileStartsAFreshDocument) {
  CSSTransformer listener(&context_);
  listener.begin_file(u8(file()));
  step(listener, "<head><style>.x { display: none }</style></head>");
  step(listener, "<p class=\"x\">hidden</p>");
  EXPECT_TRUE(listener.engine().is_hidden());
  EXPECT_EQ(listener.engine().rules().nb_elem(), 1u);
  listener.begin_file(u8(dir_.path("OEBPS/text/d.xhtml")));
  EXPECT_FALSE(listener.engine().is_hidden());
  EXPECT_EQ(listener.engine().rules().nb_elem(), 0u);
  EXPECT_EQ(listener.engine().get_declaration_counter(), 0);
  EXPECT_EQ(utf8(listener.engine().get_base_path()), dir_.path("OEBPS/text/d.xhtml"));
}

TEST_F(Transformer, LinksLeavingTheBookAreNotLoaded) {
  dir_.write("outside.css", ".o { x: y }");
  CSSTransformer listener(&context_);
  listener.engine().set_book_folder(u8(dir_.path("OEBPS")));
  listener.begin_file(u8(file()));
  EXPECT_EQ(
      step(listener, "<link rel=\"stylesheet\" type=\"text/css\" href=\"../../outside.css\"/>"),
      "<link rel=\"stylesheet\" type=\"text/css\" href=\"XXXXXXXXXXXXXXXX\"/>");
  EXPECT_EQ(listener.engine().rules().nb_elem(), 0u);
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"warning 14211 ../../outside.css"}));
}

TEST_F(Transformer, DeletedLinksAndStylesAreIgnored) {
  CSSTransformer listener(&context_);
  listener.begin_file(u8(file()));
  XmlParser parser;
  ParsedString text(
      u8("<head><link rel=\"stylesheet\" type=\"text/css\" href=\"../css/a.css\"/>"
         "<style>p { color: red }</style></head>"));
  text.set_cursor(-1);
  parser.parse(text);
  for (uint32_t i = 1; i < parser.nb_nodes(); ++i) {
    XmlNode& node = parser.get_node(i);
    if (!node.is_element() || utf8(node.text) == "head") continue;
    node.type = XmlNode::NODE_DELETED;
    bool taken = false;
    EXPECT_TRUE(listener.on_node(parser, node, i, &taken));
    EXPECT_FALSE(taken);
  }
  EXPECT_FALSE(listener.is_pending());
  EXPECT_TRUE(context_.streams.empty());
}

// What an earlier listener's taking of a node changes: an element with a
// separate end tag is then not styled; one delivered whole (closed in its
// start tag) is styled and popped at once, both breaks noted.
TEST_F(Transformer, TakenNodesAreStyledOnlyWhenWhole) {
  CSSTransformer listener(&context_);
  listener.begin_file(u8(file()));
  step(listener,
       "<head><style>h1 { page-break-before: always } "
       "hr { page-break-before: left; page-break-after: always }</style></head>");
  XmlParser parser;
  ParsedString text(u8("<h1>t</h1><hr/>"));
  text.set_cursor(-1);
  parser.parse(text);
  const uint32_t h1 = 1;
  ASSERT_EQ(utf8(parser.get_node(h1).text), "h1");
  bool taken = true;
  listener.on_node(parser, parser.get_node(h1), h1, &taken);
  EXPECT_FALSE(listener.is_pending());
  EXPECT_EQ(listener.engine().tag_style_count(), 0u);
  uint32_t hr = 0;
  for (uint32_t i = 1; i < parser.nb_nodes(); ++i)
    if (parser.get_node(i).is_element() && utf8(parser.get_node(i).text) == "hr") hr = i;
  ASSERT_NE(hr, 0u);
  ASSERT_TRUE(parser.get_node(hr).self_closed);
  listener.on_node(parser, parser.get_node(hr), hr, &taken);
  EXPECT_TRUE(listener.is_pending());
  EXPECT_EQ(listener.engine().tag_style_count(), 0u);
  listener.flush(parser);
  String out;
  parser.get_full_content(0, out, false, String::ENC_UTF8);
  EXPECT_EQ(
      utf8(out),
      "<div data-NrvnPageBreak=\"always\"/><h1>t</h1><hr/><div data-NrvnPageBreak=\"always\"/>");
}

// Whether elements of a name come whole is the parser's answer for the
// file: each new file asks its parser again.
TEST_F(Transformer, StructuredNamesAreAskedAgainForEachFile) {
  CSSTransformer listener(&context_);
  for (const bool structured : {true, false, true}) {
    SCOPED_TRACE(structured);
    listener.begin_file(u8(file()));
    step(listener, "<head><style>h1 { color: red }</style></head>");
    XmlParser parser;
    if (structured) parser.declare_structured_tag(u8("h1"));
    ParsedString text(u8("<h1>t</h1>"));
    text.set_cursor(-1);
    parser.parse(text);
    ASSERT_EQ(utf8(parser.get_node(1).text), "h1");
    bool taken = false;
    listener.on_node(parser, parser.get_node(1), 1, &taken);
    // A whole element's style is popped at once; an open one's stays.
    EXPECT_EQ(listener.engine().tag_style_count(), structured ? 0u : 1u);
    while (listener.engine().tag_style_count() > 0) listener.engine().pop_tag_style();
  }
}

// An element's style stays on the engine's stack from its start tag to its
// end tag, and only its own end tag pops it.
TEST_F(Transformer, StylesStayOnTheStackUntilTheirEndTag) {
  CSSTransformer listener(&context_);
  listener.begin_file(u8(file()));
  step(listener, "<head><style>div { color: red } p { page-break-after: always }</style></head>");
  XmlParser parser;
  ParsedString text(u8("<div><p>x</p></div>"));
  text.set_cursor(-1);
  parser.parse(text);
  auto end_tag = [&parser](const char* name) {
    XmlNode end;
    end.type = XmlNode::NODE_END_TAG;
    end.text = u8(name);
    return parser.add_child(0, end, true);
  };
  bool taken = false;
  listener.on_node(parser, parser.get_node(1), 1, &taken);
  EXPECT_EQ(listener.engine().tag_style_count(), 1u);
  const uint32_t p = parser.get_node(1).child(0);
  listener.on_node(parser, parser.get_node(p), p, &taken);
  EXPECT_EQ(listener.engine().tag_style_count(), 2u);
  EXPECT_FALSE(listener.is_pending());
  // A stray end tag of another name pops nothing.
  const uint32_t span_end = end_tag("span");
  listener.on_node(parser, parser.get_node(span_end), span_end, &taken);
  EXPECT_EQ(listener.engine().tag_style_count(), 2u);
  const uint32_t p_end = end_tag("p");
  listener.on_node(parser, parser.get_node(p_end), p_end, &taken);
  EXPECT_EQ(listener.engine().tag_style_count(), 1u);
  EXPECT_TRUE(listener.is_pending());
  const uint32_t div_end = end_tag("div");
  listener.on_node(parser, parser.get_node(div_end), div_end, &taken);
  EXPECT_EQ(listener.engine().tag_style_count(), 0u);
}

// An end tag pops its own element's style, when it is on top, and nothing
// else: the styles of elements left open inside stay, and an inner element
// of the same name that got no style leaves its enclosing element's style
// (and its break after) for the enclosing end tag.
TEST_F(Transformer, EndTagsPopTheirOwnStyleOnly) {
  CSSTransformer listener(&context_);
  listener.begin_file(u8(file()));
  step(listener,
       "<head><style>div.ch { page-break-after: always } "
       "em { color: red } p { margin-top: 1px }</style></head>");
  XmlParser parser;
  ParsedString text(u8("<div class=\"ch\"><div><p><em>a</em></p></div></div>"));
  text.set_cursor(-1);
  parser.parse(text);
  std::vector<uint32_t> starts;  // div.ch, div, p, em
  for (uint32_t i = 1; i < parser.nb_nodes(); ++i)
    if (parser.get_node(i).is_element()) starts.push_back(i);
  ASSERT_EQ(starts.size(), 4u);
  bool taken = false;
  auto end_tag = [&](const char* name) {
    XmlNode end;
    end.type = XmlNode::NODE_END_TAG;
    end.text = u8(name);
    const uint32_t index = parser.add_child(0, end, true);
    listener.on_node(parser, parser.get_node(index), index, &taken);
    return listener.engine().tag_style_count();
  };
  for (const uint32_t i : starts) listener.on_node(parser, parser.get_node(i), i, &taken);
  EXPECT_EQ(listener.engine().tag_style_count(), 3u);  // div.ch, p, em
  // The em left open: </p> finds it on top and pops nothing; the later
  // end tags close nothing seen here and pop the top style of their name.
  EXPECT_EQ(end_tag("p"), 3u);
  EXPECT_EQ(end_tag("em"), 2u);
  EXPECT_EQ(end_tag("p"), 1u);
  EXPECT_FALSE(listener.is_pending());
  // The inner div pushed nothing: div.ch's style waits for its own end.
  EXPECT_EQ(end_tag("div"), 1u);
  EXPECT_FALSE(listener.is_pending());
  EXPECT_EQ(end_tag("div"), 0u);
  EXPECT_TRUE(listener.is_pending());
  // An end tag that closes nothing seen here pops nothing.
  EXPECT_EQ(end_tag("div"), 0u);
}

}  // namespace
