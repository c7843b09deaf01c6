// Anchors, the attribute filter, soft hyphens and the position bindings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "V7BuilderHarness.h"
#include "converter/generator/IndexCollection.h"
#include "converter/generator/MemBuildIndex.h"
#include "converter/v7builder/NodeOperation.h"

namespace {

using v7test::Build;
using v7test::utf8;

// Runs small HTML documents through the test build and checks the records the parser leaves beside
// its output: anchors in the build's links, names in the generator's external-anchor index, and
// bindings in the PositionMap singleton. A stored offset is mostly tested by reading the written
// stream at that position, so an offset and the text it points to must agree. Soft-hyphen removal
// is tested on bare strings as well as through a document. Settings that steer a parse, such as
// the indexes or in_main_stream, have to be in place before the run.
struct AnchorSeen {
  uint32_t offset;
  std::string file;
  std::string name;
  bool absolute;
};

// Copies the anchor records into plain UTF-8 strings, keeping list order, because the cases match
// anchors by position and not by name.
std::vector<AnchorSeen> anchors(Build& build) {
  std::vector<AnchorSeen> out;
  CombStorage<Tag>& list = build.links.get_anchors();
  for (uint32_t i = 0; i < list.get_count(); ++i)
    out.push_back(
        {list[i].position.offset, utf8(list[i].file), utf8(list[i].name), list[i].absolute});
  return out;
}

// An expected anchor splits at its first '@', so a name here cannot contain one. In "n@y" for x<a
// name="n"/>y the stream is "<body>xy ", and the anchor must hold offset 7, where "y" stands.
struct AnchorCase {
  const char* name;
  const char* body;
  const char* stream;                // after "<body>", before the final space
  std::vector<std::string> anchors;  // "name@what the stream holds there"
  // Applies to all anchors of the case: a global anchor has an empty file, another one names the
  // document it came from.
  bool global;
};

TEST(HtmlParserAnchors, Cases) {
  // An attribute taken out leaves its blank behind, so <p id="a"> becomes <p > and two removed
  // attributes leave two blanks. An empty a with nothing but anchor attributes is not written at
  // all, and its anchors fall on whatever follows it.
  const AnchorCase cases[] = {
      {"p with id", "x<p id=\"a\">t</p>", "x<p >t</p>", {"a@<p"}, false},
      {"empty a with a name", "x<a name=\"n\"/>y", "xy", {"n@y"}, false},
      {"empty a with name, id, global, external",
       "<a name=\"n\" id=\"i\" global=\"no\"/>y",
       "y",
       {"n@y", "i@y"},
       false},
      {"empty a with another attribute is written",
       "<a name=\"n\" class=\"c\"/>y",
       "<a  />y",
       {"n@<a"},
       false},
      {"a with name and href",
       "<a name=\"n\" href=\"http://x/#t\">l</a>",
       "<a name=\"n\" href=\"http://x/#t\">l</a>",
       {"n@<a"},
       false},
      {"a loses its title",
       "<a href=\"http://x/#t\" title=\"T\">l</a><span title=\"s\">s</span>",
       "<a href=\"http://x/#t\" >l</a><span title=\"s\">s</span>",
       {},
       false},
      {"id kept beside a title",
       "<span id=\"s\" title=\"T\">s</span>",
       "<span id=\"s\" title=\"T\">s</span>",
       {"s@<span"},
       false},
      {"id kept beside an onclick",
       "<b id=\"s\" onclick=\"f()\">s</b>",
       "<b id=\"s\" onclick=\"f()\">s</b>",
       {"s@<b"},
       false},
      {"name with a hash", "<p name=\"#n\">t</p>", "<p >t</p>", {"n@<p"}, false},
      {"global anchor",
       "<p id=\"g\" global=\"yes\">t</p>",
       "<p  global=\"yes\">t</p>",
       {"g@<p"},
       true},
      {"references decoded", "<p id=\"a&amp;b\">t</p>", "<p >t</p>", {"a&b@<p"}, false},
      {"form names are the form's",
       "<form name=\"f\" id=\"i\"><input name=\"q\"/></form>",
       "<form name=\"f\" id=\"i\"><input name=\"q\"/></form>",
       {},
       false},
      {"anchor after style markup",
       "<p id=\"a\" style=\"font-weight:bold\">t</p>",
       "<p ><b>t</b></p>",
       {"a@<p"},
       false},
  };
  for (const AnchorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new build for each case keeps the anchors of earlier cases out of the list.
    Build build;
    const auto r = build.run(std::string("<html><body>") + c.body + "</body></html>");
    EXPECT_TRUE(r.ok);
    // The six bytes of "<body>" count in the offsets; the stream stops before the body's end tag
    // and closes with one blank.
    EXPECT_EQ(r.stream, std::string("<body>") + c.stream + " ");
    const std::vector<AnchorSeen> seen = anchors(build);
    // Must be fatal, since the loop below indexes c.anchors by the number of anchors seen.
    ASSERT_EQ(seen.size(), c.anchors.size());
    for (size_t i = 0; i < seen.size(); ++i) {
      const std::string& expected = c.anchors[i];
      const size_t at = expected.find('@');
      EXPECT_EQ(seen[i].name, expected.substr(0, at));
      const std::string there = expected.substr(at + 1);
      // Guards the substr below, which throws when the start lies past the end. An offset equal to
      // the size is still allowed.
      ASSERT_LE(seen[i].offset, r.stream.size());
      EXPECT_EQ(r.stream.substr(seen[i].offset, there.size()), there);
      EXPECT_EQ(seen[i].file.empty(), c.global);
      if (!c.global) {
        EXPECT_EQ(seen[i].file, build.folder + "/doc.html");
      }
      EXPECT_TRUE(seen[i].absolute);
    }
  }
}

TEST(HtmlParserAnchors, ExternalAnchorsGoToTheGenerator) {
  Build build;
  // The index collection has to exist before the run, as the parser enters external names while it
  // reads the body.
  ASSERT_TRUE(build.generator->reset_indexes(65001, 0, String(), String()));
  const auto r = build.run(
      "<html><body><p id=\"e\" external=\"yes\">t</p><p id=\"i\">u</p>"
      "<qlv:section id=\"s\">v</qlv:section></body></html>");
  // The external-anchor index holds the two external names, each at a
  // position inside the stream.
  MemBuildIndex& external = build.generator->get_index_collection()->get_external_anchor_index();
  EXPECT_EQ(external.get_entry_count(), 2u);
  for (const std::string name : {"e", "s"}) {
    int32_t entry = -1;
    // add_label doubles as a lookup: it returns false for a label already present and hands back
    // its entry number. A missing name would be added here, which is why the entry count is
    // checked before this loop.
    EXPECT_FALSE(external.add_label(reinterpret_cast<const uint8_t*>(name.data()),
                                    static_cast<uint32_t>(name.size()), entry, false))
        << name << " was not there";
    const MemIndexNode* node = entry >= 0 ? external.get_entry(entry) : nullptr;
    ASSERT_NE(node, nullptr) << name;
    ASSERT_GT(node->values.get_count(), 0u) << name;
    EXPECT_LE(node->values[node->values.get_count() - 1], r.stream.size()) << name;
  }
  // External anchors are listed among the links too, so "e", "i" and "s" all appear, while only
  // "e" and "s" reached the index. The section got there without an external attribute.
  EXPECT_EQ(anchors(build).size(), 3u);
}

TEST(HtmlParserAnchors, SubParserAnchorsAreRelative) {
  Build build;
  // Set before the run, because each anchor takes its absolute mark while parsing. With the flag
  // on, as in the cases above, the same markup gives an absolute anchor.
  build.parser->in_main_stream = false;
  build.run("<html><body><p id=\"a\">t</p></body></html>");
  ASSERT_EQ(anchors(build).size(), 1u);
  EXPECT_FALSE(anchors(build)[0].absolute);
}

TEST(HtmlParserAnchors, SoftHyphens) {
  struct Case {
    const char* name;
    const char* in;
    // Decides which bytes form a soft hyphen: the pair C2 AD in UTF-8, the single byte AD in the
    // Western code page.
    int32_t code_page;
    const char* out;
    bool removed;
  };
  // The length limit counts the whole reference from '&' to ';'. &#x0000ad; has ten bytes and is
  // removed; one more zero makes eleven and it stays as written.
  const Case cases[] = {
      {"named reference", "a&shy;b", String::ENC_UTF8, "ab", true},
      {"decimal reference", "a&#173;b", String::ENC_UTF8, "ab", true},
      {"hexadecimal reference", "a&#xAD;b", String::ENC_UTF8, "ab", true},
      {"ten-byte reference", "a&#x0000ad;b", String::ENC_UTF8, "ab", true},
      {"eleven-byte reference not examined", "a&#x00000ad;b", String::ENC_UTF8, "a&#x00000ad;b",
       false},
      {"ampersand kept", "a&amp;b", String::ENC_UTF8, "a&amp;b", false},
      {"other references kept", "a&nbsp;&#65;b", String::ENC_UTF8, "a&nbsp;&#65;b", false},
      {"UTF-8 character",
       "a\xC2\xAD"
       "b\xC2\xAD",
       String::ENC_UTF8, "ab", true},
      {"1252 character",
       "a\xAD"
       "b",
       String::ENC_WESTERN, "ab", true},
      {"lone ampersand", "a & b; c", String::ENC_UTF8, "a & b; c", false},
      {"ampersand before a soft hyphen", "a&\xC2\xAD;b", String::ENC_UTF8, "a&;b", true},
      {"unknown reference", "a&bogus;b", String::ENC_UTF8, "a&bogus;b", false},
      {"empty", "", String::ENC_UTF8, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    String text;
    text.copy(c.in, static_cast<uint32_t>(std::strlen(c.in)), c.code_page);
    text.select_all();
    // The result tells whether anything was taken out, so it must be false whenever the text comes
    // back unchanged.
    EXPECT_EQ(RemoveSofthyphenOperation::remove_soft_hyphens(text), c.removed);
    // An empty text may have no buffer, and a null pointer should not be handed to the std::string
    // constructor.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(
                              text.get_buffer() ? text.get_buffer() : (const unsigned char*)""),
                          text.nb_bytes()),
              c.out);
  }
  Build build;
  // Finding "ab" at byte 9, right after "<body><p>", shows that the removal also happens when a
  // document is written.
  EXPECT_EQ(
      build.run("<html><body><p>a&shy;b<pre>c&shy;d</pre></p></body></html>").stream.find("ab"),
      std::string("<body><p>").size());
}

struct Binding {
  uint32_t offset;
  uint32_t line;
  std::string text;
};

// Reads the shared PositionMap instance, not something owned by the Build, so call it after the
// run whose bindings are wanted and before another one.
std::vector<Binding> bindings() {
  std::vector<Binding> out;
  const auto& list = PositionMap::instance().get_version7_bindings();
  for (uint32_t i = 0; i < list.get_count(); ++i)
    out.push_back({list[i].position.offset, list[i].line, list[i].text});
  return out;
}

TEST(HtmlParserAnchors, PositionBindings) {
  Build build;
  const auto r = build.run(
      "<html><body>\n<p>one\n  two</p>  \n<img src=\"x.png\"/><div style=\"display:none\">h</div>"
      "<pre>a\nb c</pre>z</body></html>");
  ASSERT_TRUE(r.ok);
  const std::vector<Binding> seen = bindings();
  std::vector<std::string> texts;
  for (const Binding& b : seen) texts.push_back(b.text);
  // Blank texts bind nothing; a text binds collapsed, on its first line;
  // the img (bound by the image handler) and the placeholder bind by name;
  // each pre piece on its line.
  const std::vector<std::string> expected{"one two", "img", "data-NrvnRemoved", "a", "b c", "z"};
  EXPECT_EQ(texts, expected);
  // Fatal, because the checks below use fixed indexes up to 5.
  ASSERT_EQ(seen.size(), expected.size());
  EXPECT_EQ(seen[0].line, 2u);
  EXPECT_EQ(r.stream.substr(seen[0].offset, 3), "one");
  EXPECT_EQ(r.stream.substr(seen[1].offset, 4), "<img");
  EXPECT_EQ(r.stream.substr(seen[2].offset, 17), "<data-NrvnRemoved");
  EXPECT_EQ(r.stream.substr(seen[3].offset, 1), "a");
  EXPECT_EQ(r.stream.substr(seen[4].offset, 3), "b c");
  // Compared with each other and not with fixed numbers: the line break inside the pre puts "b c"
  // one line below "a".
  EXPECT_EQ(seen[3].line + 1, seen[4].line);
  EXPECT_EQ(r.stream.substr(seen[5].offset, 1), "z");
  // The stream's length, final space included, is the version-7 length.
}

}  // namespace
