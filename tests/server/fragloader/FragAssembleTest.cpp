// The server's assembly of a skeleton with its fragments, and the
// pure-text weights: tables of cases over a small in-memory book.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>

#include "server/fragloader/FragAssemble.h"
#include "server/messages/FolioLensMessage.h"
#include "support/FragmentFakes.h"

namespace {

using fragfakes::FakeBook;
using fragfakes::FragmentData;
using Tavo8SDK::ManagedPtr;

// The skeleton is stored under id 0, so a fragment row that begins with 0 belongs to it. The
// fields of a row are the skeleton id, the XPath of the anchor, the insertion type (0 for parent,
// 1 for sibling) and the content. Skeleton and fragments are both set before place() runs.
ManagedPtr<FakeBook> book(std::string skeleton, std::vector<FragmentData> fragments) {
  ManagedPtr<FakeBook> b(new FakeBook);
  b->skeletons[0] = std::move(skeleton);
  b->fragments = std::move(fragments);
  b->place();
  return b;
}

// The list follows index order. Fragments that share an anchor land in list order, so this order
// shows in the expected text.
FragmentList all(const ManagedPtr<FakeBook>& b) {
  FragmentList out;
  for (size_t i = 0; i < b->fragments.size(); ++i) out.push_back(b->fragment(i));
  return out;
}

// The returned C string belongs to the caller: it is copied first and then released with g_free. A
// null result becomes "(null)", because a std::string can't be built from a null pointer.
std::string assemble(const ManagedPtr<FakeBook>& b, const FragmentList& list, bool markers = false,
                     bool rewrite = false) {
  char* text = fragLoader_getAssembleHTML(list, b, markers, rewrite);
  std::string out = text ? text : "(null)";
  g_free(text);
  return out;
}

// The text fields are borrowed pointers, so a string built at run time must outlive the table that
// points into it. The last field is the number of fragments the assembly is expected to skip.
struct AssemblyCase {
  const char* name;
  const char* skeleton;
  std::vector<FragmentData> fragments;
  const char* expected;
  int errors;
};

TEST(FragAssemble, PlacesFragmentsAtTheirAnchors) {
  const std::string longValue(40, 'A');
  // The tag name has 50 characters. The element holds a child of the same name, so the sibling
  // text S must land after the second closing tag, not the first.
  const std::string longTag = "custom-element-with-a-very-long-tag-name-beyond-31";
  const std::string longSkeleton = "<body aid=\"0\"><" + longTag + " aid=\"" + longValue + "\"><" +
                                   longTag + " aid=\"9\"></" + longTag + "></" + longTag +
                                   "></body>";
  const std::string longExpected = "<body aid=\"0\"><" + longTag + " aid=\"" + longValue + "\"><" +
                                   longTag + " aid=\"9\"></" + longTag + "></" + longTag +
                                   ">S</body>";
  // A sibling goes behind the closing tag that matches its anchor: in "<div
  // aid=\"1\"><div>x</div></div>" the first "</div>" closes the inner element and the second one
  // counts. A parent insertion goes right behind the anchor's opening tag. A fragment that can't
  // be placed adds one error and leaves no text, while the others still go in.
  const std::vector<AssemblyCase> cases = {
      {"parent",
       "<html><body aid=\"0\"></body></html>",
       {{0, "//*[@aid='0']", 0, "<p>a</p>"}},
       "<html><body aid=\"0\"><p>a</p></body></html>",
       0},
      {"same parent keeps list order",
       "<body aid=\"0\"></body>",
       {{0, "//*[@aid='0']", 0, "<p>1</p>"}, {0, "//*[@aid='0']", 0, "<p>2</p>"}},
       "<body aid=\"0\"><p>1</p><p>2</p></body>",
       0},
      {"sibling after nested same-name element",
       "<body aid=\"0\"><div aid=\"1\"><div>x</div></div><hr/></body>",
       {{0, "//*[@aid='1']", 1, "<p>s</p>"}},
       "<body aid=\"0\"><div aid=\"1\"><div>x</div></div><p>s</p><hr/></body>",
       0},
      {"tag names compare without case",
       "<BODY aid=\"0\"><DIV aid=\"1\"></div></BODY>",
       {{0, "//*[@aid='1']", 1, "S"}},
       "<BODY aid=\"0\"><DIV aid=\"1\"></div>S</BODY>",
       0},
      {"unknown xpath skipped",
       "<body aid=\"0\"></body>",
       {{0, "//p[@aid='0']", 0, "X"}, {0, "//*[@aid='0']", 0, "Y"}},
       "<body aid=\"0\">Y</body>",
       1},
      {"anchor missing",
       "<body aid=\"0\"></body>",
       {{0, "//*[@aid='7']", 0, "X"}},
       "<body aid=\"0\"></body>",
       1},
      {"sibling without closing tag",
       "<body aid=\"0\"><div aid=\"1\"></body>",
       {{0, "//*[@aid='1']", 1, "X"}},
       "<body aid=\"0\"><div aid=\"1\"></body>",
       1},
      {"long anchor values and tag names",
       longSkeleton.c_str(),
       {{0, "//*[@aid='" + longValue + "']", 1, "S"}},
       longExpected.c_str(),
       0},
  };
  for (const AssemblyCase& c : cases) {
    ManagedPtr<FakeBook> b = book(c.skeleton, c.fragments);
    HTML_INFO info;
    // The build succeeds even when a fragment is skipped; the skip shows up in info.errors
    // instead.
    ASSERT_TRUE(fragLoader_buildAssembly(all(b), b, false, false, info)) << c.name;
    EXPECT_EQ(info.assembled, c.expected) << c.name;
    EXPECT_EQ(info.errors, c.errors) << c.name;
    // finalIndex is an offset into the finished text, not into the skeleton. With two fragments of
    // 8 bytes at offset 14, the first lies at 14 and the second at 22.
    for (const HTML_INSERTION& insertion : info.insertions)
      EXPECT_EQ(info.assembled.compare(insertion.finalIndex, insertion.length, insertion.text), 0)
          << c.name;
  }
}

TEST(FragAssemble, ReportsItsErrorsAndEdgeInputs) {
  ManagedPtr<FakeBook> b = book("<body aid=\"0\"></body>", {{0, "//*[@aid='0']", 0, "X"}});
  // An empty list yields a message as the text, not a null pointer.
  EXPECT_EQ(assemble(b, {}), "Invalid input for assembling");
  // The fragment names skeleton 5, which this book doesn't hold, so there is nothing to insert
  // into.
  ManagedPtr<FakeBook> noSkeleton = book("", {{5, "//*[@aid='0']", 0, "X"}});
  EXPECT_EQ(assemble(noSkeleton, all(noSkeleton)), "Can't assemble");
  testing::internal::CaptureStdout();
  // The message level outlives this test, so it is saved here and put back once the message has
  // been produced.
  const int level = foliolens_message_get_level();
  foliolens_message_set_level(1);
  // The XPath asks for "id" where the loader expects "aid". The skeleton comes back unchanged and
  // the complaint goes to standard output.
  ManagedPtr<FakeBook> bad = book("<body aid=\"0\"></body>", {{0, "//*[@id='0']", 0, "X"}});
  EXPECT_EQ(assemble(bad, all(bad)), "<body aid=\"0\"></body>");
  foliolens_message_set_level(level);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR: Unknown XPATH"), std::string::npos);
}

TEST(FragAssemble, MarkersAndSkeletonRewrite) {
  ManagedPtr<FakeBook> b = book(
      "<!DOCTYPE html><html><head><link href=\"brevel:flow:0001?MIME=text/css\"/></head>"
      "<body aid=\"0\"></body></html>",
      {{0, "//*[@aid='0']", 0, "<p>a</p>"}});
  // Moving the fragment to skeleton 3 makes the id in the rewritten link differ from 0, so the
  // test can tell that it comes from the fragment's own skeleton.
  b->skeletons[3] = b->skeletons[0];
  b->fragments[0].skeleton = 3;
  const std::string rewritten = assemble(b, all(b), false, true);
  // The rewrite drops the doctype, turns "MIME" into "mime" and appends the skeleton id as
  // "&sid=3" to the link.
  EXPECT_EQ(rewritten,
            "<html><head><link href=\"brevel:flow:0001?mime=text/css&sid=3\"/></head>"
            "<body aid=\"0\"><p>a</p></body></html>");
  const std::string marked = assemble(b, all(b), true, false);
  // Length is the size of the content in bytes: "<p>a</p>" is 3 + 1 + 4 = 8. The same label stands
  // in the BEGIN and the END marker.
  const std::string label = "Id:0; xPath://*[@aid='0'](Type:Parent); Position:0; Length:8;";
  EXPECT_NE(marked.find("<div style=\"width: 100%; font-family: Arial; color: white; "
                        "background-color: red;\">[BEGIN] " +
                        label +
                        "</div>\n<p>a</p>\n<div style=\"width: 100%; font-family: Arial; "
                        "color: white; background-color: blue;\">[END] " +
                        label + "</div>"),
            std::string::npos)
      << marked;
}

TEST(FragAssemble, RewriteAndXPathFormsOfAnyLength) {
  struct Case {
    const char* skeleton;
    const char* expected;
  };
  // A doctype is removed in either case and across a line break. One with nothing after the
  // keyword, or with no closing ">", stays in the text.
  const std::vector<Case> cases = {
      {"<!doctype\nhtml><body aid=\"0\"></body>", "<body aid=\"0\">x</body>"},
      {"<!DOCTYPE><body aid=\"0\"></body>", "<!DOCTYPE><body aid=\"0\">x</body>"},
      {"<body aid=\"0\"></body><!DOCTYPE html", "<body aid=\"0\">x</body><!DOCTYPE html"},
  };
  for (const Case& c : cases) {
    ManagedPtr<FakeBook> b = book(c.skeleton, {{0, "//*[@aid='0']", 0, "x"}});
    EXPECT_EQ(assemble(b, all(b), false, true), c.expected) << c.skeleton;
  }
  // A huge doctype, a huge anchor value and an XPath with a line break.
  const std::string value(200000, 'V');
  ManagedPtr<FakeBook> b =
      book("<!DOCTYPE " + std::string(300000, 'd') + "><body aid=\"" + value + "\"></body>",
           {{0, "//*[@aid='" + value + "']", 0, "x"}, {0, "//*[@aid='0\n']", 0, "y"}});
  HTML_INFO info;
  ASSERT_TRUE(fragLoader_buildAssembly(all(b), b, false, true, info));
  EXPECT_EQ(info.assembled, "<body aid=\"" + value + "\">x</body>");
  // The fragment whose XPath holds the line break is the one error; the other is still placed.
  EXPECT_EQ(info.errors, 1);
}

TEST(FragAssemble, InsertionPointsOfParentAndSibling) {
  const std::string skeleton = "<body aid=\"0\"><p aid=\"1\">t</p></body>";
  // The body's opening tag is 14 bytes long, so its inside starts at 14. The paragraph's tag adds
  // 11, giving 25; its text and closing tag end at 30, and "</body>" ends at 37.
  EXPECT_EQ(fragLoader_findInsertionPoint(skeleton, "//*[@aid='0']", 0), 14);
  EXPECT_EQ(fragLoader_findInsertionPoint(skeleton, "//*[@aid='1']", 0), 25);
  EXPECT_EQ(fragLoader_findInsertionPoint(skeleton, "//*[@aid='1']", 1), 30);
  EXPECT_EQ(fragLoader_findInsertionPoint(skeleton, "//*[@aid='0']", 1), 37);
  EXPECT_EQ(fragLoader_findInsertionPoint(skeleton, nullptr, 0), -1);
  EXPECT_EQ(fragLoader_findInsertionPoint(skeleton, "//*[@aid=]", 0), -1);
}

struct WeightCase {
  const char* markup;
  int weight;
  int paragraphs;
};

TEST(FragAssemble, PureTextWeights) {
  // An entity counts as one character and an image as 50. A character of three UTF-8 bytes counts
  // 1, the one of two bytes counts 0. The paragraph figure is one less than the number of p
  // elements, so -1 means none; "pre" is not taken for "p".
  const std::vector<WeightCase> cases = {
      {"abc", 3, -1},
      {"a&nbsp;b", 3, -1},
      {"a&NBSP;b", 3, -1},
      {"<img src='x'/>", 50, -1},
      {"<IMG/>z", 51, -1},
      {"\xC3\xA9", 0, -1},
      {"\xE3\x81\x82", 1, -1},
      {"\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82", 3, -1},
      {"<p>a</p><p class='x'>b</p>", 2, 1},
      {"<pre>a</pre>", 1, -1},
      {"", 0, -1},
  };
  for (const WeightCase& c : cases) {
    // 99 is no expected result, so the check below fails if the function leaves the output
    // untouched.
    int paragraphs = 99;
    EXPECT_EQ(
        getPureTextLengthInHTML(c.markup, static_cast<long>(std::strlen(c.markup)), 0, &paragraphs),
        c.weight)
        << c.markup;
    EXPECT_EQ(paragraphs, c.paragraphs) << c.markup;
  }
  // A window into the markup reads only its own bytes.
  const std::string text = "xx<img/>yy";
  // The arguments are length, then start: two bytes from offset 8 are "yy".
  EXPECT_EQ(getPureTextLengthInHTML(text.data(), 2, 8, nullptr), 2);
  // Three bytes from offset 2 are "<im", a tag cut off before its end, which weighs nothing.
  EXPECT_EQ(getPureTextLengthInHTML(text.data(), 3, 2, nullptr), 0);
  EXPECT_EQ(getPureTextLengthInHTML(nullptr, 5, 0, nullptr), 0);
}

TEST(FragAssemble, EmptyFragments) {
  struct Case {
    const char* content;
    bool empty;
    bool emptyInnerText;
  };
  // The first flag looks at the raw content, so a tag already makes a fragment non-empty. The
  // second ignores tags, yet still counts "&nbsp;" as text.
  const std::vector<Case> cases = {
      {"", true, true},
      {" \t\r\n\v\f", true, true},
      {"<br/> \n<span></span>", false, true},
      {"<p>x</p>", false, false},
      {"&nbsp;", false, false},
  };
  for (const Case& c : cases) {
    ManagedPtr<FakeBook> b = book("<body aid=\"0\"></body>", {{0, "//*[@aid='0']", 0, c.content}});
    EXPECT_EQ(isEmptyFragment(b->fragment(0)), c.empty) << c.content;
    EXPECT_EQ(isEmptyFragmentInnerText(b->fragment(0)), c.emptyInnerText) << c.content;
  }
}

}  // namespace
