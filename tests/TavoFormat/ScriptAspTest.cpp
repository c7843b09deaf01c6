// Server-page templates: the rewritten script and text chunks, the
// language directive, line numbers kept through literal text, unclosed
// blocks, output blocks; parse_asp on templates, images and other kinds;
// `bookdump js -asp` writing a page.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "Foundation/QLVStream.h"
#include "ScriptRunSupport.h"
#include "TavoFormat/EBookInMemory.h"
#include "TavoFormat/QLVAspParser.h"
#include "TavoFormat/QLVInterpretText.h"
#include "TavoFormat/ScriptListing.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using scripttest::d;

// Joins the pieces in order, so a test compares the generated script as a whole and does not
// depend on where the parser cut it.
std::string script_of(const QLVAspParser& parser) {
  std::string out;
  for (uint32_t i = 0; i < parser.script_piece_count(); ++i)
    out += parser.script_piece(i).cpp_str();
  return out;
}

// Parses the whole page from offset 0. The book is local and gone on return, so callers read
// script pieces and text chunks from the parser alone; it must not need the book any more by then.
// A page that cannot be opened counts as a failed parse.
bool parse(QLVAspParser& parser, const std::string& page) {
  EBookInMemory book;
  if (!book.open(d(page))) return false;
  return parser.parse(&book, 0, 0, static_cast<uint32_t>(page.size()));
}

// The number after __litteralstr is the index of a text chunk. A page that opens with the
// directive still gets an empty chunk 0 with a write of its own, so "Hello" is chunk 1 and "!" is
// chunk 2. The block <%=name%> adds no chunk and becomes a write of its expression.
TEST(ScriptAsp, FourPieceTemplate) {
  QLVAspParser parser;
  ASSERT_TRUE(parse(parser, "<%@Language=Javascript%>Hello<%=name%>!"));
  ASSERT_EQ(parser.text_chunk_count(), 3u);
  EXPECT_EQ(parser.text_chunk(0).cpp_str(), "");
  EXPECT_EQ(parser.text_chunk(1).cpp_str(), "Hello");
  EXPECT_EQ(parser.text_chunk(2).cpp_str(), "!");
  EXPECT_EQ(script_of(parser),
            "Response.Write (__litteralstr 0);"
            "Response.Write (__litteralstr 1);"
            "Response.Write ( name);"
            "Response.Write (__litteralstr 2);");
}

TEST(ScriptAsp, Directives) {
  // The directive must be the first block and match in case. Blanks are accepted before the @ and
  // after the value, but not between @ and Language. A later block left open fails the whole page,
  // while an empty block is accepted.
  struct Row {
    const char* page;
    bool ok;
  } rows[] = {
      {"<%  @Language=Javascript \r\n%>text", true},
      {"<%@ Language=Javascript%>text", false},
      {"<%@language=javascript%>text", false},
      {"<%x = 1%><%@Language=Javascript%>", false},
      {"only text", false},
      {"", false},
      {"<%@Language=Javascript%><% x = 1", false},
      {"<%@Language=Javascript%><%%>", true},
  };
  for (const Row& row : rows) {
    QLVAspParser parser;
    EXPECT_EQ(parse(parser, row.page), row.ok) << row.page;
  }
  QLVAspParser parser;
  EXPECT_FALSE(parser.parse(nullptr, 0, 0, 10));
  EBookInMemory book;
  // The book holds 24 bytes, so an end of 0xFFFFFFFF lies far outside it and must be refused, not
  // cut to fit.
  ASSERT_TRUE(book.open(d("<%@Language=Javascript%>")));
  EXPECT_FALSE(parser.parse(&book, 0, 0, 0xFFFFFFFFu));
}

// Only the "=" directly after "<%" marks an output block; the later "==" is copied as script. Of
// the two blanks before a, one comes from the generated "( " and one from the template. The
// directive and the block touch, yet an empty chunk 1 is still written between them.
TEST(ScriptAsp, OutputBlockWithAnEqualityTest) {
  QLVAspParser parser;
  ASSERT_TRUE(parse(parser, "<%@Language=Javascript%><%= a == b %>"));
  EXPECT_EQ(script_of(parser),
            "Response.Write (__litteralstr 0);Response.Write (__litteralstr 1);"
            "Response.Write (  a == b );");
}

TEST(ScriptAsp, LineFeedsKeepTheLines) {
  QLVAspParser parser;
  ASSERT_TRUE(parse(parser, "<%@Language=Javascript%>a\nb\nc\n\n<% x = 1 %>"));
  EXPECT_EQ(script_of(parser),
            "Response.Write (__litteralstr 0);Response.Write (__litteralstr 1);"
            "\r\n\r\n\r\n\r\n x = 1 ");
  // Thirty line feeds: pieces of at most fourteen "\r\n".
  std::string page = "<%@Language=Javascript%>" + std::string(30, '\n') + "<%%>";
  QLVAspParser many;
  ASSERT_TRUE(parse(many, page));
  std::string returns;
  for (int i = 0; i < 30; ++i) returns += "\r\n";
  // The thirty line ends arrive as pieces of 14, 14 and 2; joined, none may be lost or doubled at
  // a seam.
  EXPECT_EQ(script_of(many),
            "Response.Write (__litteralstr 0);Response.Write (__litteralstr 1);" + returns);
}

// A book holding one embedded object in its flow, at an offset.
int32_t parse_object(const std::string& bytes, uint32_t kind, QLVInterpretText& out,
                     ParseError& error) {
  // The six bytes of "prefix" make the object start at offset 6, so code that wrongly counts from
  // the start of the flow fails here.
  const std::string flow = "prefix" + bytes + "suffix";
  EBookInMemory book;
  if (!book.open(StrDescriptor(flow.data(), static_cast<uint32_t>(flow.size())))) return -1;
  // The last number is the end offset, not a length: an object of ten bytes runs from 6 to 16.
  SEmbeddedObjectDesc object{static_cast<EEmbeddedObjectType>(kind), 0, 6,
                             static_cast<uint32_t>(6 + bytes.size())};
  return QLVAspInterpretParser::parse_asp(&book, object, out, error);
}

TEST(ScriptAsp, ParseAsp) {
  const std::string page = "<%@Language=Javascript%>\n\n\n<% x = nothing.y %>";
  QLVInterpretText text;
  ParseError error;
  ASSERT_EQ(parse_object(page, SEmbeddedObjectDesc::KIND_TEMPLATE, text, error), 0);
  // An error on template line 4 reports line 4.
  QLVJavaScript engine;
  QLVInterpretHeap heap;
  QLVInterpretRef global;
  // The compiled page calls Response.Write, so a Response object has to be a member of the global
  // object, and the global object has to be on the scope chain, before the prologue starts the
  // run.
  ASSERT_EQ(engine.prepare_global_scope(heap, global, nullptr), 0);
  scripttest::FakeResponse response;
  QLVInterpretRef page_object;
  ASSERT_EQ(heap.create_object_value(&response, page_object), 0);
  EXPECT_EQ(
      QLVJavaScript::put_value(heap, heap.get_object(global)->object, d("Response"), page_object),
      0);
  // This gives up only the test's own reference; the script still reaches the object through the
  // global property set above.
  heap.remove_reference(page_object);
  QLVInterpretScopeChain chain;
  chain.set_heap(&heap);
  EXPECT_EQ(chain.push_object(global, true), 0);
  SInterpretationContext* context = nullptr;
  ASSERT_EQ(engine.execution_prologue(context, text, chain, heap, QLVInterpretRef(), nullptr), 0);
  bool finished = false;
  engine.execution_loop(*context, finished, nullptr, nullptr);
  const RuntimeErrorMsg message = engine.execution_epilogue(context, false, nullptr);
  EXPECT_EQ(message.code, 7);
  EXPECT_EQ(message.line, 4u);
  EXPECT_EQ(response.out, "\n\n\n");
  chain.empty();
  // The response is declared after the heap and is destroyed before it, so the references are
  // released here, while the response still exists.
  static_cast<QLVInterpretObject*>(heap.get_object(global)->object)->empty();
  heap.remove_reference(global);

  QLVInterpretText bad;
  // The return value tells the failures apart: 11 when the generated script does not compile, with
  // the details in error, 1 when the page itself cannot be split into blocks, and 15 for a kind
  // that is not handled.
  EXPECT_EQ(parse_object("<%@Language=Javascript%><% x = ) %>", 2, bad, error), 11);
  EXPECT_EQ(error.code, ParseError::PE_UNEXPECTED);
  QLVInterpretText unclosed;
  EXPECT_EQ(parse_object("<%@Language=Javascript%><% x = 1", 2, unclosed, error), 1);
  QLVInterpretText other;
  EXPECT_EQ(parse_object("anything", 5, other, error), 15);
  // The object ends where its description says: a "%>" behind it does not
  // close a block.
  QLVInterpretText cut;
  const std::string open_block = "<%@Language=Javascript%><% x = 1 ";
  EBookInMemory book;
  const std::string flow = open_block + "%>";
  ASSERT_TRUE(book.open(d(flow)));
  EXPECT_EQ(QLVAspInterpretParser::parse_asp(
                &book,
                SEmbeddedObjectDesc{SEmbeddedObjectDesc::KIND_TEMPLATE, 0, 0,
                                    static_cast<uint32_t>(open_block.size())},
                cut, error),
            1);
}

TEST(ScriptAsp, ParseAspLoadsImages) {
  QLVInterpretText compiled;
  ParseError error;
  QLVJavaScript engine;
  ASSERT_TRUE(
      engine.parse_text(d("function f(a) { return a * 2 } f(21)"), compiled, error, nullptr));
  QLVStream stream;
  ASSERT_TRUE(compiled.dump(stream, 65001));
  std::string image(stream.get_length(), '\0');
  stream.read(reinterpret_cast<unsigned char*>(image.data()), static_cast<uint32_t>(image.size()));
  QLVInterpretText loaded;
  ASSERT_EQ(parse_object(image, SEmbeddedObjectDesc::KIND_IMAGE, loaded, error), 0);
  // The two programs are compared through their listings, which show instructions, declarations,
  // functions and strings together.
  std::string a, b;
  f_list_interpret_text(compiled, a);
  f_list_interpret_text(loaded, b);
  EXPECT_EQ(a, b);
  // An image that ends early, and one whose counts cannot fit its length.
  QLVInterpretText short_image;
  EXPECT_EQ(parse_object(image.substr(0, image.size() - 3), 3, short_image, error), 18);
  std::string lying = image;
  lying[6] = static_cast<char>(0xFF);  // the function count grows past the image
  lying[7] = static_cast<char>(0x8F);
  QLVInterpretText refused;
  EXPECT_EQ(parse_object(lying, 3, refused, error), 18);
  // The output text must be new.
  EXPECT_EQ(parse_object(image, 3, loaded, error), 28);
}

TEST(ScriptAsp, BookdumpWritesThePage) {
  char path[] = "/tmp/asp-page-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string page =
      "<%@Language=Javascript%><ul>\n<% for (i = 1; i <= 3; i++) { %><li><%= i * i %></li><% } %>"
      "\n</ul>";
  ASSERT_EQ(write(fd, page.data(), page.size()), static_cast<ssize_t>(page.size()));
  close(fd);
  const std::string tool = "'" + std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump' js ";
  // The tool runs once straight and once with -pause, and both must print the same. The file is
  // removed only after both runs have ended.
  const auto run = testsupport::run_command(tool + "-asp '" + path + "'");
  const auto paused = testsupport::run_command(tool + "-asp -pause '" + path + "'");
  unlink(path);
  EXPECT_EQ(run.status, 0);
  // The "<li>" texts become write calls inside the braces of the loop, so they repeat on each
  // pass: i = 1, 2, 3 gives 1, 4 and 9. The last line is the value of the script, printed after
  // the page.
  EXPECT_EQ(run.out, "<ul>\n<li>1</li><li>4</li><li>9</li>\n</ul>value undefined\n");
  EXPECT_EQ(paused.out, run.out);
}

}  // namespace
