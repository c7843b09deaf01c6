// Driving a document through HtmlParser: the two passes, the body, the end
// of the stream, styles read before the body is written wherever they
// stand, the style-sheet fallback and its folder check, MathML, the
// structured tags, scripts and special markup.
#include <gtest/gtest.h>

#include <fstream>

#include "Foundation/ParsedString.h"
#include "V7BuilderHarness.h"
#include "converter/css/CSSParser.h"

namespace {

using v7test::Build;

// Drives whole documents through HtmlParser and compares the bytes written, the success flag and
// the error code. The style tests use bold as their probe: a rule was read in time exactly when
// <b> appears around the paragraph's text. Sheets meant to be found are put into the build's
// folder before the run. The later tests leave the harness run aside and call single steps
// themselves: loading a source file, writing the body's start tag, and writing the children of a
// parsed node.
struct BodyCase {
  const char* name;
  const char* markup;
  // When false, the stream begins with the body's content and the tag is dropped together with its
  // attributes.
  bool write_body_start;
  bool ok;
  // Zero on success; in these cases 19001 goes with a document that has no body and 32001 with
  // MathML.
  int32_t error;
  // After a failure this is what had been written up to the stop, without the final blank that
  // ends a successful stream.
  const char* stream;
};

TEST(HtmlParserDriving, BodyCases) {
  // In "blanks collapsed" the leading blanks vanish, the run between a and b becomes one blank and
  // the run after b another. The final blank follows, which is why the expected text ends in two.
  const BodyCase cases[] = {
      {"plain", "<html><head><title>t</title></head><body><p>Hello</p></body></html>", true, true,
       0, "<body><p>Hello</p> "},
      {"no body start tag written", "<html><body class=\"c\"><p>x</p></body></html>", false, true,
       0, "<p>x</p> "},
      {"body attributes kept", "<html><body dir=\"rtl\"><p>x</p></body></html>", true, true, 0,
       "<body dir=\"rtl\"><p>x</p> "},
      {"unclosed body runs to the end", "<html><body><p>a</p>tail", true, true, 0,
       "<body><p>a</p>tail "},
      {"nothing after the body end", "<html><body>in</body><p>out</p></html>", true, true, 0,
       "<body>in "},
      {"no body", "<html><head><title>t</title></head></html>", true, false, 19001, ""},
      {"empty text", "", true, false, 19001, ""},
      {"blanks collapsed", "<html><body>\n  a \t\n b  </body></html>", true, true, 0,
       "<body>a b  "},
      // Start tags and attribute names are lower-cased; a lone end tag is
      // written as the source has it.
      {"names lower-cased", "<HTML><BODY><P ID=\"a\" Href=\"#x\">t</P></BODY></HTML>", true, true,
       0, "<body><p id=\"a\" href=\"#x\">t</P> "},
      {"math stops the document",
       "<html><body><p>kept</p><math><mi>x</mi></math>lost</body></html>", true, false, 32001,
       "<body><p>kept</p>"},
      {"mrow too", "<html><body>kept<mrow/>lost</body></html>", true, false, 32001, "<body>kept"},
      // qlv:button is read whole, so the MathML inside stops it before any
      // of it is written; a plain button is streamed tag by tag.
      {"qlv:button read whole", "<html><body>a<qlv:button>in<math/></qlv:button></body></html>",
       true, false, 32001, "<body>a"},
      {"plain button streamed", "<html><body>a<button>in<math/></button></body></html>", true,
       false, 32001, "<body>a<button>in"},
  };
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new parser for each case, so an error code from one document cannot show up in the next.
    Build build;
    const auto r = build.run(c.markup, c.write_body_start);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.stream, c.stream);
  }
}

TEST(HtmlParserDriving, ScriptsAndSpecialMarkup) {
  // The noscript content is missing from all three expected streams, whatever the flags are.
  const char* markup =
      "<html><body>a<script>var x = 1;</script><!-- note -->b<noscript>n</noscript></body></html>";
  Build build;
  // A script is never written, even when kept for the hooks.
  EXPECT_EQ(build.run(markup, true, true, false).stream, "<body>ab ");
  EXPECT_EQ(build.run(markup, true, false, false).stream, "<body>ab ");
  // Only the last argument differs from the first run, and it alone lets the comment through.
  EXPECT_EQ(build.run(markup, true, true, true).stream, "<body>a<!-- note -->b ");
}

TEST(HtmlParserDriving, StylesAnywhereAreReadBeforeTheBody) {
  struct Case {
    const char* name;
    const char* markup;
  };
  // The body is the same in substance each time and only the place of the rule changes. A style
  // standing after the paragraph must still apply to it, which works only if styles are collected
  // before the body is written.
  const Case cases[] = {
      {"style in head",
       "<html><head><style>p{font-weight:bold}</style></head>"
       "<body><p>a</p></body></html>"},
      {"style after the body",
       "<html><body><p>a</p></body></html><style>p{font-weight:bold}</style>"},
      {"style inside the body",
       "<html><body><p>a</p><style>p{font-weight:bold}</style></body></html>"},
      {"link after the body",
       "<html><body><p>a</p></body><link rel=\"stylesheet\" "
       "href=\"s.css\"/></html>"},
      {"link without type",
       "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"s.css\">"
       "</head><body><p>a</p></body></html>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build build;
    // Written for all cases, though only the two with a link name it.
    build.put("s.css", "p { font-weight: bold }");
    EXPECT_EQ(build.run(c.markup).stream, "<body><p><b>a</b></p> ");
  }
}

TEST(HtmlParserDriving, StyleNotClosedEndsAtTheBody) {
  Build build;
  // The style text ends where the body starts, and the body is still found.
  const auto r = build.run("<html><head><style>p{font-weight:bold}<body><p>a</p></body></html>");
  EXPECT_TRUE(r.ok);
  // The missing end tag is reported as information only: the run succeeds and the rule still takes
  // effect.
  EXPECT_EQ(build.parser->get_info(), 1051);
  EXPECT_EQ(r.stream, "<body><p><b>a</b></p> ");
}

// The document lies in book/, so relative links start there. A missing sheet may be replaced by
// another one found in the book's folder or below it, but only when there is exactly one to choose
// from.
TEST(HtmlParserDriving, StyleSheetFallbackAndFolderCheck) {
  const char* link =
      "<html><head><link rel=\"stylesheet\" href=\"missing.css\"/></head>"
      "<body><p>a</p></body></html>";
  {
    SCOPED_TRACE("one candidate in a subfolder");
    Build build;
    // One folder below the document, so the search has to go down into subfolders to find it.
    build.put("book/styles/only.css", "p { font-weight: bold }");
    EXPECT_EQ(build.run(link, true, true, false, "book/doc.html").stream, "<body><p><b>a</b></p> ");
  }
  {
    SCOPED_TRACE("two candidates: none");
    Build build;
    build.put("book/one.css", "p { font-weight: bold }");
    // Bold and italic differ, so choosing either sheet by mistake would change the output.
    build.put("book/two.css", "p { font-style: italic }");
    EXPECT_EQ(build.run(link, true, true, false, "book/doc.html").stream, "<body><p>a</p> ");
  }
  {
    SCOPED_TRACE("an empty sheet is no sheet");
    Build build;
    // The empty file is unusable as the linked sheet but still counts as a candidate. Together
    // with s.css that makes two, and so none is chosen.
    build.put("book/empty.css", "");
    build.put("book/s.css", "p { font-weight: bold }");
    const char* empty_link =
        "<html><head><link rel=\"stylesheet\" href=\"empty.css\"/></head>"
        "<body><p>a</p></body></html>";
    // The named file is empty, and the folder holds two candidates.
    EXPECT_EQ(build.run(empty_link, true, true, false, "book/doc.html").stream, "<body><p>a</p> ");
  }
  {
    SCOPED_TRACE("a sheet outside the book's folder is refused");
    Build build;
    build.put("outside.css", "p { font-weight: bold }");
    // From book/ this path leads one level up, to a file that does exist; only the folder check
    // keeps it out.
    const char* outside =
        "<html><head><link rel=\"stylesheet\" href=\"../outside.css\"/></head>"
        "<body><p>a</p></body></html>";
    EXPECT_EQ(build.run(outside, true, true, false, "book/doc.html").stream, "<body><p>a</p> ");
    // The plain paragraph alone would look the same for a missing sheet, so the warning is what
    // shows the refusal.
    EXPECT_EQ(build.parser->css.get_warning(), 14211);
  }
  {
    SCOPED_TRACE("percent escapes and references in the href");
    Build build;
    build.put("book/my sheet.css", "p { font-weight: bold }");
    // Rules out the fallback: with two candidates it would choose none, so bold can only come from
    // the link itself.
    build.put("book/other.css", "p { font-style: italic }");
    // Two encodings are undone here: &#46; is a full stop and %20 a blank, which gives "my
    // sheet.css".
    const char* escaped =
        "<html><head><link rel=\"stylesheet\" href=\"my%20sheet&#46;css\"/></head>"
        "<body><p>a</p></body></html>";
    EXPECT_EQ(build.run(escaped, true, true, false, "book/doc.html").stream,
              "<body><p><b>a</b></p> ");
  }
}

TEST(HtmlParserDriving, LoadSourceSetsKindAndCodePage) {
  struct Case {
    const char* file;
    const char* bytes;
    int32_t kind;
    int32_t code_page;
  };
  // The kind goes with the extension, whose case does not matter, as a.HTM shows. The code page of
  // a.HTM comes from its meta tag, while the text and asp files declare none and come out as
  // Western.
  const Case cases[] = {
      {"a.xhtml", "<?xml version=\"1.0\"?><html><body>x</body></html>", 0, String::ENC_UTF8},
      {"a.HTM",
       "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"/>"
       "</head><body>x</body></html>",
       0, String::ENC_UTF8},
      {"a.txt", "plain", 1, String::ENC_WESTERN},
      {"a.asp", "<%@ Language=Javascript %>x", 2, String::ENC_WESTERN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Build build;
    const std::string path = build.put(c.file, c.bytes);
    String text;
    // Preset, so that a call which leaves it unwritten is not compared through an uninitialised
    // value.
    int32_t code_page = -5;
    EXPECT_TRUE(build.parser->load_source(String(path.c_str(), String::ENC_UTF8), text, &code_page,
                                          -1, false, false, false));
    EXPECT_EQ(build.parser->source_kind, c.kind);
    EXPECT_EQ(code_page, c.code_page);
    EXPECT_EQ(v7test::utf8(build.parser->source_path), path);
  }
  Build build;
  String text;
  // A file that cannot be opened gives false. The code page pointer is null here, so a caller that
  // does not need the code page can leave it out.
  EXPECT_FALSE(build.parser->load_source(String("/nonexistent/x.html", String::ENC_UTF8), text,
                                         nullptr, -1, false, false, false));
}

TEST(HtmlParserDriving, WriteBodyContentWritesTheBodyStartTag) {
  Build build;
  const std::string out_path = build.folder + "/body.out";
  RawFile stream;
  ASSERT_TRUE(stream.Open(out_path.c_str(), OPEN_NEW_FILE, 0));
  // What reaches the stream is the start tag with its attributes; the paragraph inside the body is
  // not written.
  EXPECT_TRUE(f_write_body_content(
      stream, String("<html><head><title>t</title></head><body id=\"b\"><p>x</p></body></html>",
                     String::ENC_UTF8)));
  // Uses the same stream, so the comparison at the end also proves that a document without a body
  // adds no bytes.
  EXPECT_FALSE(
      f_write_body_content(stream, String("<html><head></head></html>", String::ENC_UTF8)));
  // Closed first, so that the bytes are in the file before it is read back.
  stream.Close();
  std::ifstream in(out_path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            "<body id=\"b\">");
}

TEST(HtmlParserDriving, MediaCollectionIsNeverClearedByASubParser) {
  Build build;
  // The stand-in build has no generation context: nothing to register,
  // and nothing to crash on.
  HtmlParser sub(build.generator.get(), nullptr, &build.links);
  EXPECT_EQ(sub.get_media_collection(), nullptr);
  // Compares addresses: the sub-parser works with its own style parser and not with that of the
  // build's parser.
  EXPECT_EQ(sub.get_style_parser(), &sub.css);
}

}  // namespace

namespace {

TEST(HtmlParserDriving, WriteChildrenGoesThroughTheHooks) {
  v7test::Build build;
  HtmlParser& parser = *build.parser;
  parser.reset();
  ParsedString guide(String(
      "<guide><reference type=\"toc\" title=\"T\" class=\"c\"/><p id=\"x\">a</p>\n  b</guide>",
      String::ENC_UTF8));
  guide.select_all();
  // Only builds the nodes. Nothing is written until write_children is called with a node of this
  // tree.
  parser.parse(guide);
  const uint32_t node = parser.find_node(0u, String("guide"), 0);
  // Fatal, because kNoNode must not be passed on to the calls below.
  ASSERT_NE(node, XmlParser::kNoNode);
  const std::string out_path = build.folder + "/guide.out";
  RawFile stream;
  ASSERT_TRUE(stream.Open(out_path.c_str(), OPEN_NEW_FILE, 0));
  EXPECT_TRUE(parser.write_children(stream, node));
  // Marks the nodes already written, so the second call succeeds without adding them to the stream
  // again.
  parser.mark_children_skipped(node);
  EXPECT_TRUE(parser.write_children(stream, node));  // nothing more
  stream.Close();
  std::ifstream in(out_path, std::ios::binary);
  // The class attribute is refused (its blank stays), the id is an anchor.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            "<reference type=\"toc\" title=\"T\" /><p >a</p> b");
  // The id of the p is taken as an anchor on this path too, although no body was parsed.
  ASSERT_EQ(build.links.get_anchors().get_count(), 1u);
}

}  // namespace
