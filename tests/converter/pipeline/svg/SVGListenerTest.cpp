// The SVG listener over markup: which elements are recorded and how each
// is rewritten, with the streams and messages that follow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../PipelineTestSupport.h"
#include "SvgTestSupport.h"
#include "converter/pipeline/SVGListener.h"
#include "support/fakes/RecordingTavoGenProvider.h"

namespace {

using pipeline_test::MessageLog;
using namespace svg_test;

const char* const kSmallSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect width=\"4\" "
    "height=\"4\"/></svg>";

// One row of a table: what labels a failure, markup goes into the listener, and the other fields
// give the exact output, the complete list of messages and the number of streams registered.
struct Case {
  const char* what;
  std::string markup;
  std::string written;
  std::vector<std::string> messages;
  size_t streams;
};

class SVGListenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    book_.write("a.svg", kSmallSvg);
    book_.write("up.SVG", kSmallSvg);
    book_.write("z.svgz", "");
    book_.write_gzip("z.svgz", kSmallSvg);
    book_.write("x.png", "not an image, only a file");
    book_.write("pic.PNG", "png");
  }
  std::string doc() const { return book_.at("c.xhtml"); }

  // Every case gets its own log, context and listener, so flow numbers start again at 1 and no
  // file recorded by one case is known to the next. Only the book folder is shared.
  void run_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // The log is not passed to the listener, so it has to exist before the listener runs for its
      // lines to be compared afterwards.
      MessageLog log;
      fakes::CallLog calls;
      fakes::RecordingTavoGenProvider context(calls);
      SVGListener listener(&context, nullptr);
      EXPECT_EQ(run_listener(listener, doc(), c.markup), c.written);
      EXPECT_EQ(log.lines, c.messages);
      EXPECT_EQ(context.streams.size(), c.streams);
    }
  }

  Folder book_;
};

// The element matters as much as the file. An img with a fragment or with .svgz is left alone,
// while embed and object convert the same references and turn into an img. Only the start tag of
// an object is replaced, so its fallback text and end tag remain in the expected output. For an
// object, a type other than SVG outweighs the .svg ending.
TEST_F(SVGListenerTest, RewritesReferencesToSvgFiles) {
  run_cases({
      {"an img of .PNG is left", "<img src=\"pic.PNG\"/>", "<img src=\"pic.PNG\"/>", {}, 0},
      {"an img of .jpeg is left", "<img src=\"p.jpeg\"/>", "<img src=\"p.jpeg\"/>", {}, 0},
      {"an img of .svg gets the flow URI",
       "<img src=\"a.svg\" alt=\"A\"/>",
       "<img src=\"" + flow(1) + "\" alt=\"A\"/>",
       {},
       1},
      {"an img of .SVG too", "<img src=\"up.SVG\"/>", "<img src=\"" + flow(1) + "\"/>", {}, 1},
      {"an escaped name is decoded",
       "<img src=\"%61.svg\"/>",
       "<img src=\"" + flow(1) + "\"/>",
       {},
       1},
      {"an img of .svg#g1 is not recorded",
       "<img src=\"a.svg#g1\"/>",
       "<img src=\"a.svg#g1\"/>",
       {},
       0},
      {"an embed of .svg#g1 becomes an img keeping #g1",
       "<embed src=\"a.svg#g1\"/>",
       "<img src=\"" + flow(1) + "#g1\"/>",
       {},
       1},
      {"an img of .svgz is not converted", "<img src=\"z.svgz\"/>", "<img src=\"z.svgz\"/>", {}, 0},
      {"an object of .svgz without type is",
       "<object data=\"z.svgz\">fallback</object>",
       "<img src=\"" + flow(1) + "\"/>fallback</object>",
       {},
       1},
      {"an object of type image/svg+xml is",
       "<object data=\"a.svg\" type=\"image/svg+xml\"/>",
       "<img src=\"" + flow(1) + "\"/>",
       {},
       1},
      {"an object of type image/png is left",
       "<object data=\"a.svg\" type=\"image/png\"/>",
       "<object data=\"a.svg\" type=\"image/png\"/>",
       {},
       0},
      {"an embed of another existing file stays",
       "<embed src=\"x.png\"/>",
       "<embed src=\"x.png\"/>",
       {},
       0},
      {"two references make one resource",
       "<img src=\"a.svg\"/><embed src=\"./a.svg\"/>",
       "<img src=\"" + flow(1) + "\"/><img src=\"" + flow(1) + "\"/>",
       {},
       1},
  });
}

// A missing file gives a warning with the resolved path and no stream. An embed or object still
// turns into an img, but its src stays as written since there is no flow number to point to.
TEST_F(SVGListenerTest, MissingAndRefusedFiles) {
  run_cases({
      {"an embed of a missing file becomes an img as written",
       "<embed src=\"gone.svg\"/>",
       "<img src=\"gone.svg\"/>",
       {"warning 25001 " + book_.at("gone.svg")},
       0},
      {"an img of a missing file keeps its src",
       "<img src=\"gone.svg\"/>",
       "<img src=\"gone.svg\"/>",
       {"warning 25001 " + book_.at("gone.svg")},
       0},
      {"an empty file counts as missing",
       "<object data=\"empty.svg\"/>",
       "<img src=\"empty.svg\"/>",
       {"warning 25001 " + book_.at("empty.svg")},
       0},
  });
  // The file really exists beside the book folder, so the warning below can only come from its
  // place. Were it absent, the case could not be told apart from a missing file.
  book_.write("../outside-svgtest.svg", kSmallSvg);
  run_cases({
      {"a reference leaving the book is not read",
       "<img src=\"../outside-svgtest.svg\"/>",
       "<img src=\"../outside-svgtest.svg\"/>",
       {"warning 14211 " +
        std::filesystem::path(book_.at("../outside-svgtest.svg")).lexically_normal().string()},
       0},
  });
  // The file lies outside the book folder and is removed by hand. The checks in run_cases do not
  // abort the test, so this line is reached even when one of them fails.
  std::filesystem::remove(book_.at("../outside-svgtest.svg"));
}

// One listener serves all three documents, because the record of known files lives as long as it
// does. A file is known by its resolved path: a.svg and sub/a.svg have the same content and still
// become two resources.
TEST_F(SVGListenerTest, TwoContentFilesShareOneResource) {
  fakes::CallLog calls;
  fakes::RecordingTavoGenProvider context(calls);
  SVGListener listener(&context, nullptr);
  book_.write("sub/a.svg", kSmallSvg);
  EXPECT_EQ(run_listener(listener, doc(), "<img src=\"a.svg\"/>"),
            "<img src=\"" + flow(1) + "\"/>");
  // The path sub/../d.xhtml resolves to the book's top folder, so ./a.svg is the file already
  // recorded as 1. The fragment belongs to the reference and is added after the shared URI.
  EXPECT_EQ(run_listener(listener, book_.at("sub/../d.xhtml"), "<embed src=\"./a.svg#v\"/>"),
            "<img src=\"" + flow(1) + "#v\"/>");
  // The same src text now resolves to sub/a.svg and draws the next number, 2.
  EXPECT_EQ(run_listener(listener, book_.at("sub/e.xhtml"), "<img src=\"a.svg\"/>"),
            "<img src=\"" + flow(2) + "\"/>");
  EXPECT_EQ(context.streams.size(), 2u);
}

// Here the listener works inside the whole content pipeline, and uncut() gives the document text
// to compare. The svg elements carry a prefix, which must neither hide them nor leave the resource
// malformed.
TEST(SVGListenerChain, InlineSvgThroughTheContentPipeline) {
  pipeline_test::Cutter cutter;
  ASSERT_TRUE(
      cutter.cut("<html><body><p>a</p><svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\" "
                 "id=\"q\"><svg:rect/></svg:svg></body></html>"));
  EXPECT_EQ(cutter.uncut(),
            "<html><body><p>a</p><img src=\"" + flow(1) + "\" id=\"q\"/></body></html>");
  // An assertion, because the next line reads element 0.
  ASSERT_EQ(cutter.context().streams.size(), 1u);
  EXPECT_TRUE(well_formed(cutter.context().streams[0].bytes)) << cutter.context().streams[0].bytes;
}

TEST_F(SVGListenerTest, InlineSvgBecomesAnImageAndAResource) {
  MessageLog log;
  fakes::CallLog calls;
  fakes::RecordingTavoGenProvider context(calls);
  SVGListener listener(&context, nullptr);
  const std::string written = run_listener(
      listener, doc(),
      "<p>before</p><svg id=\"s1\" class=\"fig\" width=\"10\" height=\"20\" style=\"x:y\">"
      "<image xlink:href=\"a.svg#g\" width=\"1\" height=\"1\"/></svg><p>after</p>");
  // The inline svg gets number 2 since the file it refers to was registered first, as 1. The
  // attributes are shared out: id and class go to the img so links and styles still find it, while
  // width, height and style go with the drawing.
  EXPECT_EQ(written,
            "<p>before</p><img src=\"" + flow(2) + "\" id=\"s1\" class=\"fig\"/><p>after</p>");
  ASSERT_EQ(context.streams.size(), 2u);
  // The referenced file first, then the inline svg under a drawn name.
  EXPECT_EQ(context.streams[0].name, "\"" + book_.at("a.svg") + "\"");
  EXPECT_EQ(context.streams[1].name, "\"#2\"");
  const std::string& resource = context.streams[1].bytes;
  EXPECT_NE(resource.find("width=\"10\" height=\"20\" style=\"x:y\""), std::string::npos);
  // The markup uses xlink:href without declaring the prefix. The resource is a document of its
  // own, so both namespaces have to be added or its names would be unbound.
  EXPECT_NE(resource.find("xmlns:xlink=\"http://www.w3.org/1999/xlink\""), std::string::npos)
      << resource;
  EXPECT_NE(resource.find("xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
  // References inside the svg are rewritten as well, and keep their fragment: a.svg#g becomes flow
  // 1 with #g.
  EXPECT_NE(resource.find("xlink:href=\"" + flow(1) + "#g\""), std::string::npos);
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(SVGListenerTest, InlineSvgKeepsADeclaredNamespaceAndStaysWhenNothingIsRegistered) {
  fakes::CallLog calls;
  fakes::RecordingTavoGenProvider context(calls);
  SVGListener listener(&context, nullptr);
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:l=\"urn:l\"><l:x l:a=\"1\"/></svg>";
  run_listener(listener, doc(), svg);
  ASSERT_EQ(context.streams.size(), 1u);
  const std::string& resource = context.streams[0].bytes;
  // Declared once, by the svg itself.
  EXPECT_EQ(resource.find("xmlns:l="), resource.rfind("xmlns:l="));
  EXPECT_EQ(resource.find("xmlns="), resource.rfind("xmlns="));

  // Without a context nothing is registered: the document stays as it was.
  SVGListener without_context(nullptr, nullptr);
  // The inline svg may be replaced only once its resource is registered, otherwise the img would
  // point to nothing and the drawing would be lost.
  EXPECT_EQ(run_listener(without_context, doc(), svg), svg);
}

}  // namespace
