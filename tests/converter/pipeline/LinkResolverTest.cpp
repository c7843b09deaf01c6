// The link resolver: binding by file and name, the three patch writers and
// the anchor lookup; and the cutter's link listener feeding it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/OpenFlags.h"
#include "PipelineTestSupport.h"
#include "SystemUnix/RawFile.h"
#include "converter/pipeline/LinkListener.h"
#include "converter/pipeline/LinkResolver.h"

namespace {

using pipeline_test::MessageLog;
using pipeline_test::u8;
using pipeline_test::utf8;

// A temporary file holding text, opened for patching.
class PatchFile {
 public:
  explicit PatchFile(const std::string& text) {
    char pattern[] = "/tmp/link-resolver-XXXXXX";
    const int fd = ::mkstemp(pattern);
    path_ = pattern;
    ::close(fd);
    std::ofstream(path_, std::ios::binary) << text;
    EXPECT_TRUE(file_.Open(path_.c_str(), OPEN_READ_WRITE, 0));
  }
  ~PatchFile() {
    file_.Close();
    ::unlink(path_.c_str());
  }
  RawFile& file() { return file_; }
  std::string text() {
    file_.Flush();
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

 private:
  std::string path_;
  RawFile file_;
};

Tag anchor(const char* file, const char* name, uint32_t position) {
  Tag t;
  t.file = u8(file);
  t.name = u8(name);
  t.position.offset = position;
  return t;
}

HyperlinkTag link(const char* file, const char* name, uint32_t position, bool absolute = true) {
  HyperlinkTag l;
  l.file = u8(file);
  l.name = u8(name);
  l.position.offset = position;
  l.absolute = absolute;
  l.unresolved = true;
  return l;
}

TEST(LinkResolver, Version7WritesTenDigitsAtTheLinkPlusTheBaseOffset) {
  MessageLog log;
  LinkResolver resolver;
  Tag a = anchor("a.html", "x", 1234);
  resolver.add_anchor(a);
  HyperlinkTag absolute = link("a.html", "x", 2);
  HyperlinkTag relative = link("a.html", "x", 2, false);
  resolver.add_hyperlink(absolute);
  resolver.add_hyperlink(relative);
  PatchFile text(std::string(40, '.'));
  resolver.write_filepos_links(text.file(), 20);
  EXPECT_EQ(text.text(), ".." + std::string("0000001234") + std::string(10, '.') + "0000001234" +
                             std::string(8, '.'));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"info 1006", "info 1010"}));
}

TEST(LinkResolver, BindsByFileAndNameFoldingAsciiOnly) {
  struct Case {
    const char* what;
    const char* anchor_file;
    const char* anchor_name;
    const char* link_file;
    const char* link_name;
    bool bound;
  };
  const Case cases[] = {
      {"ASCII letters fold", "A.HTML", "x", "a.html", "X", true},
      {"accented capitals do not", "a.html", "\xC3\xA9", "a.html", "\xC3\x89", false},
      {"a file prefix is another file", "a.html", "x", "a.htm", "x", false},
      {"an empty name is the file's start", "a.html", "", "a.html", "", true},
      {"global anchors have no file", "", "g", "", "g", true},
      {"%2520 is decoded twice", "a.html", "a b", "a.html", "a%2520b", true},
      {"%20 in a file", "my file.html", "x", "my%20file.html", "x", true},
      {"a file composed meets its decomposed spelling", "caf\xC3\xA9.html", "x",
       "cafe\xCC\x81.html", "x", true},
      {"and the reverse, percent-encoded", "cafe\xCC\x81.html", "x", "caf%C3%A9.html", "x", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageLog log;
    LinkResolver resolver;
    Tag a = anchor(c.anchor_file, c.anchor_name, 7);
    resolver.add_anchor(a);
    HyperlinkTag l = link(c.link_file, c.link_name, 0);
    resolver.add_hyperlink(l);
    resolver.resolve_hyperlinks(resolver.get_hyperlinks());
    const HyperlinkTag& stored = resolver.get_hyperlinks()[0];
    EXPECT_EQ(stored.anchor != nullptr, c.bound);
    EXPECT_EQ(resolver.get_anchors()[0].resolved, c.bound);
  }
}

TEST(LinkResolver, ReportsOneWarningPerRunOfEqualUnresolvedLinks) {
  for (const char* anchor_name : {"a", "z"}) {  // the missing name before or after every anchor
    SCOPED_TRACE(anchor_name);
    MessageLog log;
    LinkResolver resolver;
    Tag a = anchor("f.html", anchor_name, 3);
    resolver.add_anchor(a);
    for (uint32_t i = 0; i < 3; ++i) {
      HyperlinkTag l = link("dir/f.html", "m", i * 10);
      resolver.add_hyperlink(l);
    }
    HyperlinkTag global = link("", "g", 30);
    resolver.add_hyperlink(global);
    HyperlinkTag bound = link("f.html", anchor_name, 0);
    resolver.add_hyperlink(bound);
    PatchFile text(std::string(40, '.'));
    resolver.write_filepos_links(text.file(), 0);
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"info 1006", "info 1010", "warning 14001 f.html#m",
                                        "warning 14001 global#g", "warning 14002"}));
    EXPECT_TRUE(resolver.get_hyperlinks()[0].unresolved);
    EXPECT_FALSE(resolver.get_hyperlinks()[1].unresolved);
    EXPECT_FALSE(resolver.get_hyperlinks()[2].unresolved);
  }
}

TEST(LinkResolver, TwoLinksBindToOneAnchorAndTheFirstOfEqualAnchorsWins) {
  LinkResolver resolver;
  Tag first = anchor("a.html", "x", 5);
  Tag second = anchor("a.html", "X", 9);
  resolver.add_anchor(first);
  resolver.add_anchor(second);
  HyperlinkTag l1 = link("a.html", "x", 0);
  HyperlinkTag l2 = link("A.html", "x", 0);
  resolver.add_hyperlink(l1);
  resolver.add_hyperlink(l2);
  resolver.resolve_hyperlinks(resolver.get_hyperlinks());
  EXPECT_EQ(resolver.get_hyperlinks()[0].anchor, &resolver.get_anchors()[0]);
  EXPECT_EQ(resolver.get_hyperlinks()[1].anchor, &resolver.get_anchors()[0]);
  EXPECT_TRUE(resolver.get_anchors()[0].resolved);
  EXPECT_FALSE(resolver.get_anchors()[1].resolved);
}

TEST(LinkResolver, FindsAnAnchorPositionOrNothing) {
  LinkResolver resolver;
  Tag zero = anchor("a.html", "", 0);
  Tag x = anchor("a.html", "x", 77);
  resolver.add_anchor(zero);
  resolver.add_anchor(x);
  Tag wanted = anchor("A.html", "%78", 0);
  const Position found = resolver.find_anchor_position(wanted);
  EXPECT_EQ(found.offset, 77u);
  EXPECT_EQ(found.flag, 0);
  EXPECT_EQ(found.fragment, -1);
  EXPECT_EQ(found.fragment_offset, -1);
  EXPECT_EQ(utf8(wanted.name), "x");
  for (const char* name : {"missing", ""}) {
    Tag none = anchor("a.html", name, 0);
    const Position nothing = resolver.find_anchor_position(none);
    EXPECT_EQ(nothing.offset, 0u);
    EXPECT_EQ(nothing.fragment, -1);
  }
}

TEST(LinkResolver, Version8WritesPositionAndEmbedUris) {
  MessageLog log;
  LinkResolver resolver;
  Tag a = anchor("c.xhtml", "x", 0);
  a.position.flag = 1;
  a.position.fragment = 33;
  a.position.fragment_offset = 10;
  resolver.add_anchor(a);
  Tag media = anchor("c.xhtml", "snd", 0);
  media.position.fragment = 0;
  media.position.fragment_offset = 0;
  media.media_index = 2;
  resolver.add_anchor(media);
  Tag bad_media = anchor("c.xhtml", "bad", 0);
  bad_media.media_index = Tag::kNoMediaIndex;
  resolver.add_anchor(bad_media);
  const std::string pos_template(34, 'X');
  const std::string embed_template(17, 'X');
  const std::string text = "[" + pos_template + "][" + pos_template + "][" + embed_template + "][" +
                           embed_template + "][" + pos_template + "]";
  HyperlinkTag bound = link("c.xhtml", "x", 1);
  HyperlinkTag missing = link("c.xhtml", "nowhere", 37);
  HyperlinkTag outside = link("c.xhtml", "x", static_cast<uint32_t>(text.size() - 10));
  resolver.add_hyperlink(bound);
  resolver.add_hyperlink(missing);
  resolver.add_hyperlink(outside);
  MediaIdTag reference;
  reference.file = u8("c.xhtml");
  reference.name = u8("snd");
  reference.position.offset = 73;
  reference.unresolved = true;
  resolver.get_media_id_links().push(reference);
  reference.name = u8("bad");
  reference.position.offset = 92;
  resolver.get_media_id_links().push(reference);
  PatchFile file(text);
  resolver.write_link_uris(file.file());
  resolver.write_media_id_links(file.file());
  EXPECT_EQ(file.text(), "[brevel:pos:fid:0011:off:000000000A][" + pos_template +
                             "][brevel:embed:0003][" + embed_template + "][" + pos_template + "]");
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"info 1006", "info 1010", "warning 14001 c.xhtml#nowhere",
                                      "warning 14001 c.xhtml#x", "info 1007", "info 1011",
                                      "warning 14001 c.xhtml#bad"}));
}

TEST(LinkResolver, AListThatCannotGrowIsReportedNeverDroppedSilently) {
  // Whichever allocation fails, a record is either kept or the memory
  // error is raised on the resolver.
  bool refused = false;
  for (long n = 0; n < 40; ++n) {
    MessageLog log;
    LinkResolver resolver;
    Tag a = anchor("a.html", "x%20y", 1);
    HyperlinkTag l = link("a.html", "x", 1);
    f_fail_allocation_after(n);
    resolver.add_anchor(a);
    resolver.add_hyperlink(l);
    f_fail_allocation_after(-1);
    const bool complete =
        resolver.get_anchors().get_count() == 1 && resolver.get_hyperlinks().get_count() == 1;
    EXPECT_TRUE(complete || resolver.get_error() == Error::kErrContainerMemory) << n;
    refused = refused || !complete;
  }
  EXPECT_TRUE(refused);
}

// ---- The link listener through the cutter ---------------------------------------------------

class LinkedCutter {
 public:
  LinkedCutter()
      : context_(calls_), pipeline_(nullptr, &context_, nullptr, nullptr, &resolver_, 1, 0) {}
  bool cut(const std::string& name, const std::string& markup, uint32_t size = 0) {
    return pipeline_.process_file(u8(name), u8(markup), output_, nullptr, nullptr, String::ENC_UTF8,
                                  size, false);
  }
  std::string stream() const { return utf8(stream_); }
  LinkResolver& resolver() { return resolver_; }
  ContentPipeline& pipeline() { return pipeline_; }

 private:
  fakes::CallLog calls_;
  fakes::RecordingTavoGenProvider context_;
  LinkResolver resolver_;
  String stream_;
  Writable output_{nullptr, stream_, String::ENC_UTF8, 0};
  ContentPipeline pipeline_;
};

TEST(LinkListener, TemplatesSitWhereTheRecordsSay) {
  MessageLog log;
  LinkedCutter cutter;
  const std::string big(120, 'b');
  ASSERT_TRUE(cutter.cut(
      "c.xhtml",
      "<html><body><p id=\"#top\">t</p><a href=\"#top\">self</a>"
      "<div><a class=\"k\" href=\"d.xhtml#far\" title=\"t\"/>" +
          big +
          "<img src=\"i.png\" data-NrvnAudioTag=\"snd\" data-NrvnVideoTag=\"/v.xhtml#clip\"/>"
          "</div><a href=\"http://x.org/\">out</a><a href=\"MAILTO:a@b\">m</a>"
          "<a href=\"page.asp?q=1\">asp</a><p name=\"n\">z</p></body></html>",
      64));
  const std::string stream = cutter.stream();
  const CombStorage<HyperlinkTag>& links = cutter.resolver().get_hyperlinks();
  ASSERT_EQ(links.get_count(), 2u);
  for (uint32_t i = 0; i < links.get_count(); ++i) {
    EXPECT_EQ(stream.substr(links[i].position.offset, 34), std::string(34, 'X')) << i;
    EXPECT_NE(stream[links[i].position.offset + 34], 'X') << i;
    EXPECT_NE(stream[links[i].position.offset - 1], 'X') << i;
  }
  EXPECT_EQ(utf8(links[0].file), "c.xhtml");
  EXPECT_EQ(utf8(links[0].name), "top");
  EXPECT_EQ(utf8(links[1].file), "d.xhtml");
  EXPECT_EQ(utf8(links[1].name), "far");
  // The external and server-page links stay as they were.
  EXPECT_NE(stream.find("href=\"http://x.org/\""), std::string::npos);
  EXPECT_NE(stream.find("href=\"MAILTO:a@b\""), std::string::npos);
  EXPECT_NE(stream.find("href=\"page.asp?q=1\""), std::string::npos);
  const CombStorage<MediaIdTag>& media = cutter.resolver().get_media_id_links();
  ASSERT_EQ(media.get_count(), 2u);
  for (uint32_t i = 0; i < media.get_count(); ++i) {
    EXPECT_EQ(stream.substr(media[i].position.offset, 17), std::string(17, 'X')) << i;
    EXPECT_EQ(stream[media[i].position.offset + 17], '"') << i;
    EXPECT_EQ(stream[media[i].position.offset - 1], '"') << i;
  }
  EXPECT_EQ(utf8(media[0].name), "snd");
  EXPECT_EQ(utf8(media[1].file), "/v.xhtml");
  EXPECT_EQ(utf8(media[1].name), "clip");
  // The anchors: the file's start, "top" (without its "#") and "n".
  std::vector<std::string> anchors;
  const CombStorage<Tag>& placed = cutter.resolver().get_anchors();
  for (uint32_t i = 0; i < placed.get_count(); ++i)
    anchors.push_back(utf8(placed[i].file) + "#" + utf8(placed[i].name) + "@" +
                      std::to_string(placed[i].position.fragment) + ":" +
                      std::to_string(placed[i].position.fragment_offset));
  ASSERT_EQ(anchors.size(), 3u);
  EXPECT_EQ(anchors[0], "c.xhtml#@0:0");
  EXPECT_EQ(anchors[1], "c.xhtml#top@0:0");
  EXPECT_EQ(anchors[2].substr(0, 10), "c.xhtml#n@");
}

TEST(LinkListener, AnchorsAfterTheLastFragmentWaitForTheNextFileOrTheBooksEnd) {
  LinkResolver resolver;
  LinkListener links(nullptr, &resolver);
  links.set_file_name(u8("a.xhtml#ignored"));
  links.add_file_anchor(10);
  links.add_file_anchor(500);
  // A fragment at 20 of 30 bytes: the first anchor (before it) is placed at
  // its start, the second waits.
  links.place_anchors(0, 20, 30);
  const CombStorage<Tag>& anchors = resolver.get_anchors();
  ASSERT_EQ(anchors.get_count(), 1u);
  EXPECT_EQ(utf8(anchors[0].file), "a.xhtml");
  EXPECT_EQ(anchors[0].position.fragment, 0);
  EXPECT_EQ(anchors[0].position.fragment_offset, 0);
  EXPECT_EQ(anchors[0].position.offset, 10u);
  // The next file's first fragment takes it at offset 0.
  links.place_anchors(1, 600, 5);
  ASSERT_EQ(anchors.get_count(), 2u);
  EXPECT_EQ(anchors[1].position.fragment, 1);
  EXPECT_EQ(anchors[1].position.fragment_offset, 0);
  // Still pending when the book ends: the end of the last fragment.
  links.add_file_anchor(700);
  links.place_anchors(2, 620, 12);
  EXPECT_EQ(links.pending_anchor_count(), 1u);
  links.place_remaining_anchors();
  EXPECT_EQ(links.pending_anchor_count(), 0u);
  ASSERT_EQ(anchors.get_count(), 3u);
  EXPECT_EQ(anchors[2].position.fragment, 2);
  EXPECT_EQ(anchors[2].position.fragment_offset, 12);
  EXPECT_EQ(anchors[2].position.flag, 1);
}

TEST(LinkListener, WithoutAResolverNothingIsRecordedOrRewritten) {
  pipeline_test::Cutter cutter;
  ASSERT_TRUE(cutter.cut("<html><body><a id=\"a\" href=\"#a\">x</a></body></html>"));
  EXPECT_NE(cutter.stream().find("href=\"#a\""), std::string::npos);
}

TEST(LinkListener, PositionInFileFollowsTheFragmentRule) {
  struct Case {
    int64_t position;
    int64_t expected;
    bool in_skeleton;
  };
  // Skeleton bytes 100, insert 500, length 50, fragment offset 30.
  const Case cases[] = {{560, -1, false}, {550, -1, false}, {490, 89, true},
                        {500, 29, false}, {511, 40, false}, {549, 78, false}};
  for (const Case& c : cases) {
    bool in_skeleton = true;
    EXPECT_EQ(LinkListener::position_in_file(c.position, 100, 500, 50, 30, in_skeleton), c.expected)
        << c.position;
    EXPECT_EQ(in_skeleton, c.in_skeleton) << c.position;
  }
}

}  // namespace
