// Hyperlinks in the version-7 text stream: internal links become filepos
// placeholders naming their target's offset, image links and links to the
// dropped cover page media references, external links stay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MediaBuild.h"
#include "V7MessageLog.h"
#include "converter/pipeline/LinkResolver.h"

namespace {

using v7check::MediaBuild;
using v7check::MessageLog;
using v7check::utf8;

// Puts the markup straight inside the body, so links in it are written as part of the main text.
std::string body(const std::string& content) {
  return "<html><head><title>t</title></head><body>" + content + "</body></html>";
}

class LinkStream : public ::testing::Test {
 protected:
  // The image the image_link case points to. Its first eight bytes are the PNG signature and the
  // rest is plain text, so it can be recognised by its start but not decoded.
  void SetUp() override { build.put("figure.png", "\x89PNG\r\n\x1a\n figure"); }
  // Declared before build, so it is constructed first and destroyed last, and covers the whole
  // life of the build.
  MessageLog log;
  MediaBuild build;
};

struct LinkCase {
  const char* name;
  std::string content;
  std::string written;  // expected in the stream
  // An empty string differs from "-": a record is expected, but with no file in it, as for a
  // global link.
  std::string file;     // of the hyperlink record, relative to the folder ("-": no record)
  std::string anchor;
};

class LinkCases : public LinkStream, public ::testing::WithParamInterface<LinkCase> {};

// Checks the stream as run() leaves it, with the X digits still in place, together with the record
// that will later supply the number.
TEST_P(LinkCases, RewritesTheHref) {
  const LinkCase& c = GetParam();
  const v7test::Result result = build.run(body(c.content));
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_NE(result.stream.find(c.written), std::string::npos) << result.stream;
  CombStorage<HyperlinkTag>& links = build.links.get_hyperlinks();
  if (c.file == "-") {
    EXPECT_EQ(links.get_count(), 0u);
    return;
  }
  ASSERT_EQ(links.get_count(), 1u);
  // The folder is added to non-empty names alone; otherwise a global link would be compared with
  // the folder path.
  EXPECT_EQ(utf8(links[0].file), c.file.empty() ? "" : build.path(c.file));
  EXPECT_EQ(utf8(links[0].name), c.anchor);
  EXPECT_TRUE(links[0].absolute);
  // The record names the first of the ten digits.
  EXPECT_EQ(result.stream.substr(links[0].position.offset, 10), "XXXXXXXXXX");
}

// The blanks in the expected text matter: a removed attribute leaves its leading blank behind. One
// removed href plus the new attribute's own blank gives two, and a global attribute in front makes
// three. An image link gets a dollar sign and five digits instead of a filepos, and no hyperlink
// record.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkCases,
    ::testing::Values(
        LinkCase{"file_and_anchor", "<a href=\"chapter2.html#sec3\">x</a>",
                 "<a  filepos=XXXXXXXXXX >x</a>", "chapter2.html", "sec3"},
        LinkCase{"anchor_of_this_file", "<a href=\"#note1\">x</a>", " filepos=XXXXXXXXXX ",
                 "doc.html", "note1"},
        LinkCase{"escaped_file", "<a href=\"chapter%202.html\">x</a>", " filepos=XXXXXXXXXX ",
                 "chapter 2.html", ""},
        LinkCase{"global", "<a global=\"yes\" href=\"#gloss\">x</a>",
                 "<a   filepos=XXXXXXXXXX >x</a>", "", "gloss"},
        LinkCase{"http_kept", "<a href=\"http://example.com/a.html#b\">x</a>",
                 "<a href=\"http://example.com/a.html#b\">", "-", ""},
        LinkCase{"mailto_any_case_kept", "<a href=\"MAILTO:x@example.com\">x</a>",
                 "href=\"MAILTO:x@example.com\"", "-", ""},
        LinkCase{"oeb_kept", "<a href=\"oeb:page7\">x</a>", "href=\"oeb:page7\"", "-", ""},
        LinkCase{"server_page_kept", "<a href=\"query.asp?x=1\">x</a>", "href=\"query.asp?x=1\"",
                 "-", ""},
        LinkCase{"empty_dropped", "<a href=\"\">x</a>", "<a >x</a>", "-", ""},
        LinkCase{"image_link", "<a href=\"figure.png\">x</a>", "<a  href=\"$XXXXX\">x</a>", "-",
                 ""},
        LinkCase{"other_element_kept", "<span href=\"chapter2.html\">x</span>",
                 "<span href=\"chapter2.html\">", "-", ""},
        LinkCase{"reference_element", "<reference href=\"c.html#t\"/>", "filepos=XXXXXXXXXX",
                 "c.html", "t"},
        LinkCase{"external_attribute_dropped", "<a external=\"yes\" href=\"http://x/\">x</a>",
                 "<a  href=\"http://x/\">", "-", ""}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// Follows the number in the finished text back to its target instead of comparing it with a
// constant, so it holds however the text before the target is written.
TEST_F(LinkStream, FileposNamesTheTargetsOffset) {
  const std::string out = build.run_and_patch(
      body("<p><a href=\"#note1\">to the note</a></p><p>text</p><p id=\"note1\">The note</p>"));
  const size_t digits = out.find("filepos=") + 8;
  // If "filepos=" is missing, find() gives npos and adding 8 wraps round to 7. Comparing with the
  // same wrapped sum catches that.
  ASSERT_NE(digits, std::string::npos + 8);
  const std::string value = out.substr(digits, 10);
  ASSERT_EQ(value.find_first_not_of("0123456789"), std::string::npos) << out;
  // The leading zeros are harmless, since stoul reads decimal by default.
  const size_t target = std::stoul(value);
  EXPECT_EQ(out.compare(target, 2, "<p"), 0) << out.substr(target);
  EXPECT_NE(out.find("The note", target), std::string::npos);
  // The note must come before the first paragraph end after the target. If there is no such end,
  // npos + 1 wraps to 0 and the check fails.
  EXPECT_LT(out.find("The note", target), out.find("</p>", target + 2) + 1);
}

TEST_F(LinkStream, LinkToTheDroppedCoverPageNamesTheCoverImage) {
  build.put("cover.png", "\x89PNG\r\n\x1a\n cover");
  // Both paths are full ones and must be set before the build, which compares the resolved link
  // with them.
  build.media->removed_cover_page = v7check::u8(build.path("cover.html"));
  build.media->cover_path = v7check::u8(build.path("cover.png"));
  const std::string out = build.run_and_patch(body("<a href=\"cover.html\">cover</a>"));
  // Item 0 is written as 00001, because the number is the item index plus one.
  EXPECT_NE(out.find("<a  href=\"$00001\">cover</a>"), std::string::npos) << out;
  ASSERT_EQ(build.media->get_item_count(), 1u);
  EXPECT_EQ(utf8(build.media->get_item(0).path), build.path("cover.png"));
  EXPECT_EQ(build.links.get_hyperlinks().get_count(), 0u);
}

// The link leads out of the folder to an image name. It is reported once, and its path must not
// show up in the output.
TEST_F(LinkStream, MediaHrefOutsideTheBookIsRefused) {
  const std::string out = build.run_and_patch(body("<a href=\"../../etc/x.png\">x</a>"));
  EXPECT_EQ(log.with_code(14211).size(), 1u);
  EXPECT_EQ(out.find("/etc/x.png"), std::string::npos);
}

}  // namespace
