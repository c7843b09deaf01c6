// The package reader: manifest, spine, guide, hrefs and the book folder.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "OPFTestSupport.h"

namespace {

using namespace opftest;

// Exercises queries and edits on a loaded package: manifest items, spine order, guide references,
// special documents such as cover, navigation and table of contents, and the turning of hrefs into
// paths inside the book folder. The fixture writes a package into its scratch folder and loads it
// into p_, so a test calls load before it uses p_ or path_. Tests then compare getters with edits
// through p_, often using the items and spine lists, and a RecordingSink shows which messages a
// call gave. The last test stands outside the fixture and repeats edits while allocations fail.
class OPFManifest : public ::testing::Test {
 protected:
  // Loads a package written into the scratch folder.
  void load(const std::string& manifest, const std::string& spine, const std::string& extra = "",
            const std::string& metadata = kTitle) {
    path_ = folder_.write("package.opf", package_text(metadata, manifest, spine, extra));
    // A failed ASSERT leaves only this helper, not the test that called it, so a test goes on with
    // an unloaded p_ and reports further failures after the first.
    ASSERT_TRUE(p_.load(String(path_.c_str())));
  }
  std::vector<std::string> items() {
    std::vector<std::string> out;
    // Positions count only what count_items counts. A position that get_item_at refuses is left
    // out and the loop goes on, so a gap shows as a shorter list.
    for (int32_t n = 0; n < p_.count_items(); ++n) {
      String id, href, type;
      if (p_.get_item_at(static_cast<uint32_t>(n), id, href, type)) out.push_back(u8(id));
    }
    return out;
  }
  std::vector<std::string> spine() {
    std::vector<std::string> out;
    // The walk ends at the first idref with no item, so this list can be shorter than
    // count_spine_items.
    uint32_t pos = 0;
    String href, type, idref;
    while (p_.get_next_spine_item(pos, href, type, &idref, nullptr)) out.push_back(u8(idref));
    return out;
  }

  ScratchFolder folder_;
  std::string path_;
  OPFParser p_;
};

TEST_F(OPFManifest, ItemsWithoutMediaTypeAreSkippedButFoundById) {
  load(
      "<item id='a' href='a' media-type='text/css'/><item id='b' href='b'/>"
      "<item id='c' href='c' media-type=''/><item id='d' href='d' media-type='image/png'/>",
      "");
  // An absent and an empty media-type are treated alike: b and c are left out of the count and of
  // the positions, so d is at position 1, not 3. The id lookup does not have this filter.
  EXPECT_EQ(p_.count_items(), 2);
  EXPECT_EQ(items(), (std::vector<std::string>{"a", "d"}));
  EXPECT_NE(p_.find_manifest_item(String("b")), XmlParser::kNoNode);
}

TEST_F(OPFManifest, ItemAtAnswersAlikeInTurnAloneAndAfterARemoval) {
  load(
      "<item id='a' href='a' media-type='text/css'/><item id='b' href='b' media-type='text/css'/>"
      "<item id='c' href='c' media-type='text/css'/><item id='d' href='d' media-type='text/css'/>",
      "");
  EXPECT_EQ(items(), (std::vector<std::string>{"a", "b", "c", "d"}));
  // The order jumps forward, goes back, repeats a position and steps down by one. The fresh parser
  // answers with no earlier call behind it, so an answer of p_ that depended on the previous
  // position would differ.
  for (uint32_t n : {3u, 0u, 2u, 2u, 1u}) {
    OPFParser fresh;
    ASSERT_TRUE(fresh.load(String(path_.c_str())));
    String id1, id2, href, type;
    ASSERT_TRUE(fresh.get_item_at(n, id1, href, type));
    ASSERT_TRUE(p_.get_item_at(n, id2, href, type));
    EXPECT_EQ(u8(id1), u8(id2)) << n;
  }
  String id, href, type;
  // Position 2 is c here. It is asked for just before the removal so that anything remembered
  // about it is out of date: without b the items are a, c, d, and the same position must give d.
  ASSERT_TRUE(p_.get_item_at(2, id, href, type));
  EXPECT_TRUE(p_.remove_manifest_item(String("b")));
  ASSERT_TRUE(p_.get_item_at(2, id, href, type));
  EXPECT_EQ(u8(id), "d");
  EXPECT_FALSE(p_.get_item_at(3, id, href, type));
  // kNoNode used as a position must be refused like any position past the end.
  EXPECT_FALSE(p_.get_item_at(XmlParser::kNoNode, id, href, type));
}

TEST_F(OPFManifest, SpineWalkSkipsForeignNodesAndEndsAtAnUnknownIdref) {
  load(
      "<item id='a' href='a' media-type='image/png'/><item id='b' href='b' "
      "media-type='image/png'/>",
      "text<itemref idref='a' linear='no'/><x:y xmlns:x='urn:x'/><itemref idref='b'/>"
      "<itemref idref='zz'/><itemref idref='a'/>");
  // The text and the x:y element are stepped over, then zz has no item and ends the walk, so the
  // last itemref to a is not reached.
  EXPECT_EQ(spine(), (std::vector<std::string>{"a", "b"}));
  // Counting does not look the idrefs up: a, b, zz and a make 4, against the two that the walk
  // gives.
  EXPECT_EQ(p_.count_spine_items(), 4);
  uint32_t pos = 0;
  String href, type, linear;
  // The idref and linear outputs are optional and null leaves them out. The type shows that the
  // walk gives images too and does not filter by media type.
  ASSERT_TRUE(p_.get_next_spine_item(pos, href, type, nullptr, &linear));
  EXPECT_EQ(u8(linear), "no");
  EXPECT_EQ(u8(type), "image/png");
}

TEST_F(OPFManifest, AddAndRemoveItemsWithGeneratedIds) {
  // An empty id asks for a generated one. The add returns the new node, whose text is its element
  // name.
  load("", "");
  EXPECT_EQ(u8(p_.get_node(p_.add_manifest_item(String(), String("x"), String("text/css"))).text),
            "item");
  String id;
  p_.get_id(p_.find_manifest_item(String("item1")), id);
  EXPECT_EQ(u8(id), "item1");
  EXPECT_NE(p_.add_manifest_item(String(), String("y"), String("text/css")), XmlParser::kNoNode);
  EXPECT_NE(p_.find_manifest_item(String("item2")), XmlParser::kNoNode);
  EXPECT_TRUE(p_.remove_manifest_item(String("item1")));
  EXPECT_FALSE(p_.remove_manifest_item(String("item1")));
  // item2 still exists, yet the new item gets item1. After a removal the freed number is used
  // again, so generated ids do not always grow, and an old id may later name a different item.
  const uint32_t again = p_.add_manifest_item(String(), String("z"), String("text/css"));
  p_.get_id(again, id);
  EXPECT_EQ(u8(id), "item1");
  const int32_t count = p_.count_items();
  // An id already in use is refused with kNoNode, and nothing is added to the manifest or the
  // index.
  EXPECT_EQ(p_.add_manifest_item(String("item2"), String("w"), String("text/css")),
            XmlParser::kNoNode);
  EXPECT_EQ(p_.count_items(), count);
  EXPECT_EQ(p_.get_item_count(), 2);
}

TEST_F(OPFManifest, IdsAreCaseSensitiveIdrefsOfEditsAreNot) {
  load("<item id='chapter1' href='c' media-type='text/html'/>", "<itemref idref='chapter1'/>");
  EXPECT_EQ(p_.find_manifest_item(String("Chapter1")), XmlParser::kNoNode);
  // Looking up an item compares ids exactly, while removing from the spine compares idrefs without
  // regard to case, so Chapter1 finds no item but removes the itemref to chapter1.
  EXPECT_TRUE(p_.remove_spine_item(String("Chapter1")));
  EXPECT_EQ(p_.count_spine_items(), 0);
}

TEST_F(OPFManifest, HrefsArePercentDecodedOnly) {
  struct Case {
    const char* stored;
    const char* path;
  };
  // Decoding is all or nothing where it cannot work. %C3%A9 is the two UTF-8 bytes of one letter
  // and is decoded, %zz is not hexadecimal and stays, and %C0%AF would give bytes that are not
  // valid UTF-8.
  const Case cases[] = {
      {"my%20file.html", "my file.html"},
      {"a+b.html", "a+b.html"},  // a plus stays a plus
      {"%C3%A9t%C3%A9.xhtml", "\xC3\xA9t\xC3\xA9.xhtml"},
      {"bad%zz.html", "bad%zz.html"},
      {"%C0%AF.html", "%C0%AF.html"},  // an overlong "/" is no path: kept as written
  };
  std::string manifest;
  // The id is the row number, so i0 to i4 lead back to the cases in the second loop.
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    manifest += "<item id='i" + std::to_string(i) + "' href='" + cases[i].stored +
                "' media-type='text/css'/>";
  load(manifest, "");
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    String href, type;
    ASSERT_TRUE(p_.get_item_by_id(String(("i" + std::to_string(i)).c_str()), href, type));
    EXPECT_EQ(u8(href), cases[i].path) << cases[i].stored;
  }
}

// The cover image is the item whose properties are cover-image, whole,
// and its href is given as stored; the navigation document is the first
// item whose properties hold the word nav.
TEST_F(OPFManifest, CoverByWholePropertyAndNavigationByPropertyWord) {
  load(
      "<item id='n' href='nav%20doc.xhtml' media-type='application/xhtml+xml' "
      "properties='nav scripted'/>"
      "<item id='s' href='svg.jpg' media-type='image/jpeg' properties='cover-image svg'/>"
      "<item id='c' href='cover%20art&amp;.jpg' media-type='image/jpeg' "
      "properties=' Cover-Image '/>"
      "<item id='n2' href='second.xhtml' media-type='application/xhtml+xml' properties='nav'/>",
      "");
  String href;
  ASSERT_TRUE(p_.get_cover_image_href(href));
  // Item s comes first but has a second word in its properties, so c is the cover: its value
  // matches after spaces and letter case are set aside. Its href keeps both %20 and the entity, so
  // a caller that needs a path must decode it.
  EXPECT_EQ(u8(href), "cover%20art&amp;.jpg");
  RecordingSink sink;
  ASSERT_TRUE(p_.get_nav_href(href));
  EXPECT_EQ(u8(href), "nav doc.xhtml");
  // Both n and n2 have the word nav. The first gives the href, percent-decoded unlike the cover's,
  // and one W30004 is recorded.
  EXPECT_EQ(sink.codes, std::vector<std::string>{"W30004"});
  CombStorage<uint32_t> items;
  // This search compares the whole value without regard to case, so NAV matches n2 but not the
  // value nav scripted of n.
  p_.find_items_with_attribute(String("properties"), String("NAV"), items);
  EXPECT_EQ(items.get_count(), 1u);  // only the item whose whole value is nav
}

TEST_F(OPFManifest, CoverImageWithOtherPropertiesIsNoCover) {
  load("<item id='s' href='svg.jpg' media-type='image/jpeg' properties='cover-image svg'/>", "");
  String href;
  EXPECT_FALSE(p_.get_cover_image_href(href));
}

TEST_F(OPFManifest, TocPageMapAndTypedItems) {
  load(
      "<item id='ncx' href='toc.ncx' media-type='application/x-dtbncx+xml'/>"
      "<item id='pm' href='page%20map.xml' media-type='application/oebps-page-map+xml'/>"
      "<item id='k' href='kid.html' media-type='text/html' type='qlv-special-indep-child' "
      "destdir='kids/'/>"
      "<item id='k2' href='sub/kid2.html' media-type='text/html' type='QLV-special-child'/>",
      "");
  // The spine's attributes name the items.
  OPFParser p;
  const std::string text =
      package_text(kTitle,
                   "<item id='ncx' href='toc.ncx' media-type='application/x-dtbncx+xml'/>"
                   "<item id='pm' href='page%20map.xml' media-type='application/xml'/>",
                   "");
  std::string with_attrs = text;
  // package_text writes a bare spine tag, and the 7 is the length of that tag. If the tag were
  // written differently, find would give npos and replace would throw.
  with_attrs.replace(with_attrs.find("<spine>"), 7, "<spine toc='ncx' page-map='pm'>");
  ASSERT_TRUE(p.load(String(folder_.write("b.opf", with_attrs).c_str())));
  String href;
  ASSERT_TRUE(p.get_toc_href(href));
  EXPECT_EQ(u8(href), "toc.ncx");
  // In this package pm has the plain type application/xml, so it can only be found through the
  // page-map attribute of the spine.
  ASSERT_TRUE(p.get_page_map_href(href));
  EXPECT_EQ(u8(href), "page map.xml");
  Storage_d<SChildDocs> kids;
  p_.get_child_documents(kids, false);
  ASSERT_EQ(kids.nb_elem(), 2u);
  // The href given for a child document is its output name: kid.html becomes kid.tavo. The
  // destination is destdir without its closing slash, or subdocs when there is no destdir, as for
  // k2.
  EXPECT_EQ(u8(kids[0].href), "kid.tavo");
  EXPECT_EQ(u8(kids[0].destination), "kids");
  EXPECT_TRUE(kids[0].independent);
  EXPECT_EQ(u8(kids[1].destination), "subdocs");
  EXPECT_FALSE(kids[1].independent);
  String type;
  // The type attribute is compared whole and without regard to case, so the longer type of k does
  // not match and k2 is found.
  EXPECT_NE(p_.find_item_by_type(String("QLV-SPECIAL-CHILD"), type, href), XmlParser::kNoNode);
  EXPECT_EQ(u8(href), "sub/kid2.html");
}

TEST_F(OPFManifest, GuideReferencesAreReadAndEdited) {
  load("", "",
       "<guide><reference type='toc' title='A &amp; B' href='t%20oc.html#x'/>"
       "<reference type='text' title='Go' href='s.html'/></guide>");
  EXPECT_EQ(p_.count_guide_references(), 2);
  String title, href, type, onclick;
  ASSERT_TRUE(p_.get_guide_reference_at(0, title, href, type, onclick));
  // Titles come back with entities resolved, and hrefs percent-decoded with the fragment left in
  // place.
  EXPECT_EQ(u8(title), "A & B");
  EXPECT_EQ(u8(href), "t oc.html#x");
  // A reference of type text already exists, so it is changed in place. The count of 1 after the
  // removal below confirms that none was added. Title and href are given as plain text and read
  // back the same, so callers do not escape them.
  EXPECT_TRUE(p_.set_guide_reference(String("text"), String("Start <here>"), String("s 2.html"),
                                     String(), 0));
  ASSERT_TRUE(p_.get_guide_reference(String("TEXT"), title, href, onclick, 0));
  EXPECT_EQ(u8(title), "Start <here>");
  EXPECT_EQ(u8(href), "s 2.html");
  EXPECT_TRUE(p_.remove_guide_reference(String("toc"), 0));
  EXPECT_EQ(p_.count_guide_references(), 1);
  // One reference is left, at position 0, so position 1 is refused.
  EXPECT_FALSE(p_.remove_guide_reference_at(1));
}

TEST_F(OPFManifest, SetGuideReferenceCreatesTheGuide) {
  load("", "");
  EXPECT_EQ(p_.get_guide_node(), 0u);
  // With no guide section yet, the first reference creates it, and get_guide_node turns from 0
  // into a real node.
  EXPECT_TRUE(
      p_.set_guide_reference(String("toc"), String("Contents"), String("toc.html"), String(), 0));
  ASSERT_NE(p_.get_guide_node(), 0u);
  EXPECT_EQ(p_.count_guide_references(), 1);
  String value;
  const uint32_t ref = p_.get_node(p_.get_guide_node()).child(0);
  // The empty onclick argument leaves the attribute out altogether instead of writing it with no
  // value.
  EXPECT_FALSE(p_.find_attribute(ref, String("onclick"), value, false));
  EXPECT_TRUE(p_.find_attribute(ref, String("type"), value, false));
}

TEST_F(OPFManifest, SpineEdits) {
  load(
      "<item id='a' href='a' media-type='text/html'/><item id='b' href='b' media-type='text/html'/>"
      "<item id='c' href='c' media-type='text/html'/>",
      "<itemref idref='a'/><itemref idref='b'/><itemref idref='c'/>");
  // Spine edits match idrefs without regard to case, so A moves a.
  EXPECT_TRUE(p_.move_spine_item_to_end(String("A")));
  EXPECT_EQ(spine(), (std::vector<std::string>{"b", "c", "a"}));
  const String b("b");
  // The target is passed by pointer. The item is placed directly before it: b, c, a becomes a, b,
  // c.
  EXPECT_TRUE(p_.move_spine_item_before(String("a"), &b));
  EXPECT_EQ(spine(), (std::vector<std::string>{"a", "b", "c"}));
  // Inserting does not look for an itemref already there, so c is now in the spine twice.
  EXPECT_TRUE(p_.insert_spine_item(String("c"), 0));
  EXPECT_EQ(spine(), (std::vector<std::string>{"c", "a", "b", "c"}));
  EXPECT_FALSE(p_.move_spine_item_to_end(String("nothing")));
}

TEST_F(OPFManifest, ItemBuildInfoAddsAndDropsTheOutputChild) {
  load("<item id='m' href='x' media-type='text/html'><output href='old'/></item>", "");
  const uint32_t item = p_.find_manifest_item(String("m"));
  // The last argument is the output href. Empty means the item has no separate output, so the
  // output child from the package is removed.
  EXPECT_TRUE(p_.set_item_build_info(item, String("in put.html"), String("text/x-make"),
                                     String("T"), String(), String(), String()));
  EXPECT_EQ(p_.find_node(item, String("output"), 0), XmlParser::kNoNode);
  String value;
  EXPECT_TRUE(p_.find_attribute(item, String("href"), value, false));
  // The path is percent-encoded when it is stored. Callers pass plain paths; passing an encoded
  // one would risk encoding it twice.
  EXPECT_EQ(u8(value), "in%20put.html");
  // Now an output href is given, so a new output child appears, and it must be written as a
  // self-closed element.
  EXPECT_TRUE(p_.set_item_build_info(item, String("a"), String("text/html"), String(), String(),
                                     String(), String("out put.html")));
  const uint32_t out = p_.find_node(item, String("output"), 0);
  ASSERT_NE(out, XmlParser::kNoNode);
  EXPECT_TRUE(p_.get_node(out).self_closed);
  // The call replaces the whole set of values: the title T from the first call is gone because
  // this one passed an empty title. A caller that changes one value must pass the others again.
  EXPECT_FALSE(p_.find_attribute(item, String("title"), value, false));
}

TEST_F(OPFManifest, AudioTourTakesTitlesOrFileNames) {
  load(
      "<item id='s1' href='sound/one.mp3' media-type='audio/mpeg' title='First'/>"
      "<item id='s2' href='sound/two.mp3' media-type='Audio/MPEG'/>"
      "<item id='t' href='t.html' media-type='text/html'/>",
      "<itemref idref='s1'/><itemref idref='t'/><itemref idref='s2'/>");
  CombStorage<OPFParser::SAudioTourItem> tour;
  ASSERT_TRUE(p_.get_audio_tour(tour));
  // The tour follows the spine and takes audio items only, with the media type in any letter case,
  // so t is left out. Without a title the file name stands in, stripped of folder and extension:
  // sound/two.mp3 gives two.
  ASSERT_EQ(tour.get_count(), 2u);
  EXPECT_EQ(u8(tour[0].title), "First");
  EXPECT_EQ(u8(tour[1].title), "two");
}

// ---- The book folder ---------------------------------------------------------------------------

TEST_F(OPFManifest, ResolveHrefKeepsPathsInsideTheBook) {
  load("", "");
  const std::string base = folder_.path() + "/";
  struct Case {
    const char* href;
    bool ok;
    std::string path;
  };
  // Dot segments are resolved before the border is checked, so ./text/../b.html is accepted as
  // b.html, while text/../../outside.html climbs one level above the book and is refused. A path
  // from the root is refused as well, and an http address passes through unchanged. None of these
  // files is written by the test, so the answer does not depend on their existence.
  const Case cases[] = {
      {"text/a.html", true, base + "text/a.html"},
      {"./text/../b.html", true, base + "b.html"},
      {"../outside.html", false, ""},
      {"text/../../outside.html", false, ""},
      {"/etc/passwd", false, ""},
      {"http://example.com/x", true, "http://example.com/x"},
      {"a+b.html", true, base + "a+b.html"},
  };
  for (const Case& c : cases) {
    // A new sink for each case, so that a warning from one row is not counted in the next.
    RecordingSink sink;
    String out;
    EXPECT_EQ(p_.resolve_href(String(c.href), out), c.ok) << c.href;
    if (c.ok) {
      EXPECT_EQ(u8(out), c.path) << c.href;
      EXPECT_TRUE(sink.codes.empty()) << c.href;
    } else {
      EXPECT_EQ(sink.codes, std::vector<std::string>{"W14211"}) << c.href;
    }
  }
  // An unpack folder above the package's folder widens the book.
  p_.set_book_folder(String(folder_.path().substr(0, folder_.path().rfind('/')).c_str()));
  String out;
  EXPECT_TRUE(p_.resolve_href(String("../sibling.html"), out));
}

TEST_F(OPFManifest, AspAndResourceFilesSkipPathsOutsideTheBook) {
  // Items b and j both lead out of the book, j only after decoding, since %2E is a dot. The border
  // must therefore be checked on the decoded path.
  load(
      "<item id='a' href='pages/a.asp' media-type='text/asp'/>"
      "<item id='b' href='../../b.asp' media-type='TEXT/ASP'/>"
      "<item id='i' href='img/i.png' media-type='image/png'/>"
      "<item id='j' href='%2E%2E/%2E%2E/j.png' media-type='image/png'/>"
      "<item id='h' href='h.html' media-type='text/html'/>"
      "<item id='f' href='f.otf' media-type='application/x-font'/>",
      "");
  RecordingSink sink;
  CombStorage<String> paths;
  p_.get_asp_files(paths);
  ASSERT_EQ(paths.get_count(), 1u);
  EXPECT_EQ(u8(paths[0]), folder_.path() + "/pages/a.asp");
  CombStorage<String> resources;
  CombStorage<String> types;
  p_.get_resource_files(resources, types);
  // Pages and the font are not resources here: of the remaining types only the image inside the
  // book is given, with its media type at the same position in the second list.
  ASSERT_EQ(resources.get_count(), 1u);
  EXPECT_EQ(u8(resources[0]), folder_.path() + "/img/i.png");
  EXPECT_EQ(u8(types[0]), "image/png");
  // One warning from each call: b in the first and j in the second. A refused item is skipped and
  // the rest of the list is still given.
  EXPECT_EQ(sink.codes, (std::vector<std::string>{"W14211", "W14211"}));
}

// The fonts whose compression may start from the manifest: TrueType and
// OpenType names, and names the font records take for fonts when their
// media type says so; nothing else (not every unknown name) and nothing
// outside the book, without a message.
TEST_F(OPFManifest, FontFilesAreTheManifestsFontsInsideTheBook) {
  load(
      "<item id='t' href='fonts/a.ttf' media-type='application/x-font-truetype'/>"
      "<item id='o' href='fonts/b.OTF' media-type='application/vnd.ms-opentype'/>"
      "<item id='u' href='fonts/c.font' media-type='application/font-sfnt'/>"
      "<item id='w' href='fonts/d.woff' media-type='font/woff'/>"
      "<item id='x' href='x.js' media-type='text/javascript'/>"
      "<item id='h' href='h.xhtml' media-type='application/xhtml+xml'/>"
      "<item id='i' href='i.jpg' media-type='image/jpeg'/>"
      "<item id='e' href='../../e.ttf' media-type='font/ttf'/>",
      "");
  RecordingSink sink;
  CombStorage<String> fonts;
  p_.get_font_files(fonts);
  std::vector<std::string> got;
  for (uint32_t i = 0; i < fonts.get_count(); ++i) got.push_back(u8(fonts[i]));
  const std::string base = folder_.path() + "/fonts/";
  // The extension is matched in any letter case, but the path keeps its spelling, as in b.OTF.
  // c.font has no known font extension and gets in through its media type. d.woff is left out
  // although its type is a font type, and the order is that of the manifest.
  EXPECT_EQ(got, (std::vector<std::string>{base + "a.ttf", base + "b.OTF", base + "c.font"}));
  // e.ttf lies outside the book and is dropped silently, where get_asp_files and
  // get_resource_files would record W14211.
  EXPECT_TRUE(sink.codes.empty());
}

// Every allocation of an edit that sets several attributes fails once in
// turn: the edit answers true with the package it makes without failures,
// or false with the memory error. An attribute that could not be set is not
// hidden behind a true answer.
TEST(OPFEdits, AttributesThatCannotBeSetMakeTheEditFail) {
  ScratchFolder folder;
  const std::string path = folder.write(
      "package.opf",
      package_text(kTitle, "<item id='m' href='x' media-type='text/html'/>", "<itemref idref='m'/>",
                   "<guide><reference type='toc' title='Contents' href='toc.html'/></guide>"));
  const String file(path.c_str());
  // The arguments are made before any allocation fails.
  const String title("Start <here>"), href("s 2.html"), type("text"), onclick("go()"),
      source("in put.html"), media("text/x-make"), plugin("p1"), sheet("s.css"),
      output("out put.html");
  struct EditCase {
    const char* what;
    std::function<bool(OPFParser&, uint32_t item)> edit;
  };
  const EditCase cases[] = {
      {"new guide reference",
       [&](OPFParser& p, uint32_t) { return p.add_guide_reference(title, href, type, onclick); }},
      {"guide reference set anew",
       [&](OPFParser& p, uint32_t) {
         return p.set_guide_reference(type, title, href, onclick, 0);
       }},
      {"item build information",
       [&](OPFParser& p, uint32_t item) {
         // Every value is non-empty, so the edit sets each attribute and adds the output child,
         // which gives the injected failures the most places to strike.
         return p.set_item_build_info(item, source, media, title, plugin, sheet, output);
       }},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Gives either the written package or the error as one string, so a single comparison covers
    // both outcomes. The load, the item lookup and the writing stay outside the failure scope;
    // only the edit itself meets a failed allocation.
    const auto run = [&](long fail_after, bool& answer) {
      OPFParser p;
      if (!p.load(file)) return std::string("not loaded");
      const uint32_t item = p.find_manifest_item(String("m"));
      {
        AllocationFailureScope failing(fail_after);
        answer = c.edit(p, item);
      }
      if (!answer) return "error " + std::to_string(p.get_error());
      String tree;
      p.write_string(tree, 0, String::ENC_UTF8, String());
      return u8(tree);
    };
    bool answer = false;
    // A limit of -1 makes no allocation fail, so this run gives the reference package. If the edit
    // did not answer true here, the comparisons below would mean nothing.
    const std::string whole = run(-1, answer);
    ASSERT_TRUE(answer) << whole;
    bool completed = false;
    for (long n = 0; n < 1000 && !completed; ++n) {
      const long before = f_injected_failures();
      const std::string result = run(n, answer);
      // The counter stays the same once n is past the last allocation of the edit, which shows
      // that the earlier runs covered them all. The limit of 1000 only ends a loop that never gets
      // there.
      completed = f_injected_failures() == before;
      if (answer)
        EXPECT_EQ(result, whole) << "failing allocation " << n;
      else
        EXPECT_EQ(result, "error " + std::to_string(XmlParser::kErrMemory))
            << "failing allocation " << n;
    }
    EXPECT_TRUE(completed);
  }
}

}  // namespace
