// The package reader: loading, sections, unlisted documents, the id index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "OPFTestSupport.h"

namespace {

using namespace opftest;

// Checks OPFParser's loading rules on small hand-written packages: the error codes, the documents
// added to the spine, the generated item numbers, the id index and the behaviour when memory runs
// out. In most tests package_text builds the text, load_text writes it to a scratch folder, loads
// it and walks the spine, and a case table or the kept parser supplies the comparison. The last
// test keeps its own folder instead, and loads one package again and again while a different
// allocation fails.
struct Loaded {
  bool ok;
  int32_t error;
  std::vector<std::string> spine;  // idrefs in spine order
};

// Passing keep makes the load happen in the caller's parser, so the caller can query it after this
// returns. The scratch folder object is local and gone by then, so later checks work on what the
// parser holds in memory.
Loaded load_text(const std::string& text, OPFParser* keep = nullptr) {
  ScratchFolder folder;
  const std::string path = folder.write("package.opf", text);
  OPFParser local;
  OPFParser& p = keep ? *keep : local;
  Loaded out;
  out.ok = p.load(String(path.c_str()));
  out.error = p.get_error();
  // The walk starts at 0 and get_next_spine_item moves pos on itself. It also runs after a failed
  // load, where it must still end normally.
  uint32_t pos = 0;
  String href, type, idref;
  while (p.get_next_spine_item(pos, href, type, &idref, nullptr)) out.spine.push_back(u8(idref));
  return out;
}

TEST(OPFParserLoad, SectionsAndErrorsOfLoading) {
  struct Case {
    const char* what;
    std::string text;
    bool ok;
    int32_t error;
  };
  // One code per absent section: 20001 for the manifest, 20002 for the spine, 20003 for Dublin
  // Core. When several are absent one code is kept: the package holding just an empty manifest
  // lacks spine and metadata, and gives 20002, not 20003. Element names match in any letter case,
  // but a spine in another namespace does not count, while the Dublin Core prefix is free because
  // its namespace decides.
  const Case cases[] = {
      {"dc elements right in metadata",
       package_text(kTitle, "<item id='a' href='a.html' media-type='text/html'/>",
                    "<itemref idref='a'/>"),
       true, 0},
      {"only a dcterms property",
       package_text("<meta property='dcterms:modified'>2020</meta>",
                    "<item id='a' href='a.html' media-type='text/html'/>", "<itemref idref='a'/>"),
       true, 0},
      {"no Dublin Core at all",
       package_text("<meta name='x' content='y'/>",
                    "<item id='a' href='a.html' media-type='text/html'/>", "<itemref idref='a'/>"),
       false, 20003},
      {"no spine, no metadata either", "<package><manifest/></package>", false, 20002},
      {"no manifest", "<package><spine/><metadata>" + std::string(kTitle) + "</metadata></package>",
       false, 20001},
      {"names differing in case",
       "<Package><METADATA><dc:title xmlns:dc='http://purl.org/dc/elements/1.1/'>T</dc:title>"
       "</METADATA><Manifest><item id='a' href='a' media-type='text/html'/></Manifest>"
       "<SPINE><itemref idref='a'/></SPINE></Package>",
       true, 0},
      {"a spine in a foreign namespace only",
       "<package xmlns:x='urn:x'><metadata><dc:title xmlns:dc='http://purl.org/dc/elements/1.1/'>"
       "T</dc:title></metadata><manifest/><x:spine/></package>",
       false, 20002},
      {"DC bound to another prefix",
       "<package><metadata xmlns:d='http://purl.org/dc/elements/1.1/'><d:title>T</d:title>"
       "</metadata><manifest/><spine/></package>",
       true, 0},
  };
  for (const Case& c : cases) {
    const Loaded l = load_text(c.text);
    EXPECT_EQ(l.ok, c.ok) << c.what;
    EXPECT_EQ(l.error, c.error) << c.what;
  }
}

TEST(OPFParserLoad, UnreadableFileFailsWith3011AndNoSections) {
  OPFParser p;
  EXPECT_FALSE(p.load(String("/nonexistent/folder/package.opf")));
  EXPECT_EQ(p.get_error(), 3011);
  // The section getters answer 0 when there is no such section, unlike the find and add methods,
  // which answer kNoNode.
  EXPECT_EQ(p.get_manifest_node(), 0u);
  EXPECT_EQ(p.get_spine_node(), 0u);
  EXPECT_EQ(p.get_metadata_node(), 0u);
}

TEST(OPFParserLoad, UnlistedContentDocumentsJoinTheSpine) {
  struct Case {
    const char* what;
    std::string manifest;
    std::string spine;
    std::vector<std::string> expected;
  };
  // The load appends manifest items with a document media type that no itemref names, in manifest
  // order. With items z, y, x and an itemref to y, the walk gives y, z, x. An item whose
  // properties contain the word nav, in any letter case, stays out even if other words stand
  // beside it. The dtbook item shows that more than HTML types count as documents.
  const Case cases[] = {
      {"an unlisted xhtml item is appended",
       "<item id='a' href='a' media-type='text/html'/>"
       "<item id='b' href='b' media-type='application/xhtml+xml'/>",
       "<itemref idref='a'/>",
       {"a", "b"}},
      {"navigation documents are not (a word list)",
       "<item id='a' href='a' media-type='text/html'/>"
       "<item id='n1' href='n1' media-type='application/xhtml+xml' properties='nav'/>"
       "<item id='n2' href='n2' media-type='application/xhtml+xml' properties='nav scripted'/>"
       "<item id='n3' href='n3' media-type='application/xhtml+xml' properties='scripted NAV'/>",
       "",
       {"a"}},
      {"images, style sheets and the NCX are not",
       "<item id='i' href='i.jpg' media-type='image/jpeg'/>"
       "<item id='c' href='c.css' media-type='text/css'/>"
       "<item id='x' href='toc.ncx' media-type='application/x-dtbncx+xml'/>"
       "<item id='d' href='d' media-type='application/x-dtbook+xml'/>",
       "",
       {"d"}},
      {"an idref differing in case lists the item (the walk ends there)",
       "<item id='a' href='a' media-type='text/html'/><item id='b' href='b' "
       "media-type='Text/HTML'/>",
       "<itemref idref='A'/>",
       {}},
      {"manifest order after the package's own itemrefs",
       "<item id='z' href='z' media-type='text/html'/><item id='y' href='y' "
       "media-type='text/html'/>"
       "<item id='x' href='x' media-type='text/html'/>",
       "<itemref idref='y'/>",
       {"y", "z", "x"}},
  };
  for (const Case& c : cases) {
    const Loaded l = load_text(package_text(kTitle, c.manifest, c.spine));
    EXPECT_TRUE(l.ok) << c.what;
    EXPECT_EQ(l.spine, c.expected) << c.what;
  }
}

TEST(OPFParserLoad, GeneratedIdsFollowTheLargestItemNumber) {
  struct Case {
    const char* ids;
    int32_t next;
  };
  // The next number is one above the largest found after the prefix item, in any letter case. Text
  // after the digits is ignored and a space before them is skipped: item9 and ITEM12x give 13,
  // item 7 gives 8. With no digits at all numbering starts at 1. 2147483647 is passed over too,
  // since its successor would not fit in int32_t, so item5 decides and the answer is 6.
  const Case cases[] = {
      {"<item id='item9' href='a' media-type='text/css'/><item id='ITEM12x' href='b' "
       "media-type='text/css'/>",
       13},
      {"<item id='itemx' href='a' media-type='text/css'/>", 1},
      {"<item id='item 7' href='a' media-type='text/css'/>", 8},
      // Beyond the int range: ignored, never overflowed.
      {"<item id='item99999999999999999999' href='a' media-type='text/css'/>"
       "<item id='item2147483647' href='b' media-type='text/css'/><item id='item5' href='c' "
       "media-type='text/css'/>",
       6},
  };
  for (const Case& c : cases) {
    OPFParser p;
    EXPECT_TRUE(load_text(package_text(kTitle, c.ids, ""), &p).ok) << c.ids;
    EXPECT_EQ(p.get_next_item_number(), c.next) << c.ids;
  }
}

TEST(OPFParserLoad, DuplicateIdsIndexTheLaterItemOnce) {
  OPFParser p;
  load_text(package_text(kTitle,
                         "<item id='a' href='first' media-type='text/css'/>"
                         "<item id='a' href='second' media-type='text/css'/>",
                         ""),
            &p);
  // Two different counts: get_item_count counts ids in the index, where the second a replaced the
  // first, while count_items counts the item elements, both of which stay in the manifest.
  EXPECT_EQ(p.get_item_count(), 1);
  String href, type;
  ASSERT_TRUE(p.get_item_by_id(String("a"), href, type));
  EXPECT_EQ(u8(href), "second");
  EXPECT_EQ(p.count_items(), 2);
}

TEST(OPFParserLoad, CheckSpineNamesTheFirstUnknownIdref) {
  OPFParser p;
  load_text(package_text(kTitle, "<item id='a' href='a' media-type='text/css'/>",
                         "<itemref idref='a'/><itemref idref='ghost'/><itemref idref='x'/>"),
            &p);
  // The sink is made after the load, so what it records comes from check_spine. Both ghost and x
  // are unknown, yet a single message is expected: the check stops at the first.
  RecordingSink sink;
  EXPECT_FALSE(p.check_spine());
  ASSERT_EQ(sink.codes, std::vector<std::string>{"E20004"});
  EXPECT_EQ(sink.names, std::vector<std::string>{"ghost"});
}

TEST(OPFParserLoad, DefaultPackageHasEverySection) {
  OPFParser p;
  EXPECT_TRUE(p.load_default_package());
  EXPECT_NE(p.get_manifest_node(), 0u);
  EXPECT_NE(p.get_spine_node(), 0u);
  EXPECT_NE(p.get_x_metadata_node(), 0u);
  EXPECT_NE(p.get_guide_node(), 0u);
  EXPECT_NE(p.get_dc_metadata_node(), 0u);
  // The default package keeps its Dublin Core elements in a node of their own, apart from the
  // metadata node. A loaded package may instead have them directly in metadata.
  EXPECT_NE(p.get_dc_metadata_node(), p.get_metadata_node());
  // 65001 is the Windows code page number for UTF-8.
  EXPECT_EQ(p.get_code_page(), 65001);
  // Items added to it are found by their generated ids.
  const uint32_t item = p.add_manifest_item(String(), String("a b.html"), String("text/html"));
  // The empty id passed above asks for a generated one. The default package has no numbered item
  // yet, so the id is item1.
  ASSERT_NE(item, XmlParser::kNoNode);
  String href, type;
  EXPECT_TRUE(p.get_item_by_id(String("item1"), href, type));
  EXPECT_EQ(u8(href), "a b.html");
}

TEST(OPFParserLoad, AnItemTheIdIndexCannotHoldFailsTheLoad) {
  // An id longer than the index stores would make the item unreachable by
  // id while the load reported success.
  RecordingSink sink;
  const std::string long_id(70000, 'x');
  const Loaded l = load_text(package_text(kTitle,
                                          "<item id='a' href='a.html' media-type='text/html'/>"
                                          "<item id='" +
                                              long_id + "' href='b.css' media-type='text/css'/>",
                                          "<itemref idref='a'/>"));
  EXPECT_FALSE(l.ok);
  // An id the index cannot take is reported with the same code as a failed allocation, so callers
  // see one error for both.
  EXPECT_EQ(l.error, static_cast<int32_t>(XmlParser::kErrMemory));
}

// Every allocation of a small package load fails once in turn (the parse,
// the encoding detection, the unlisted document appended to the spine, the
// id index). The load then either fails with the memory error, or gives the
// package it gives without failures: no item loses an attribute, and no
// document is left out of the spine, while the load says it succeeded.
TEST(OPFParserLoad, AllocationFailuresFailTheLoadOrLeaveItWhole) {
  ScratchFolder folder;
  // The items cover different paths through the load: an encoded href with an itemref, a
  // navigation document that must stay out of the spine, a document that must be appended, and a
  // style sheet that is neither.
  const std::string path = folder.write(
      "package.opf",
      package_text(kTitle,
                   "<item id='a' href='text/a%20b.html' media-type='application/xhtml+xml'/>"
                   "<item id='nav' href='nav.xhtml' media-type='application/xhtml+xml' "
                   "properties='nav'/>"
                   "<item id='late' href='late.html' media-type='text/html'/>"
                   "<item id='css' href='s.css' media-type='text/css'/>",
                   "<itemref idref='a' linear='yes'/>"));
  const String file(path.c_str());
  // The reader's answers and its whole tree written back.
  const auto describe = [](OPFParser& p) {
    std::string out;
    for (uint32_t i = 0; i < static_cast<uint32_t>(p.count_items()); ++i) {
      String id, href, type;
      if (p.get_item_at(i, id, href, type)) out += u8(id) + "|" + u8(href) + "|" + u8(type) + "\n";
    }
    uint32_t pos = 0;
    String href, type, idref, linear;
    while (p.get_next_spine_item(pos, href, type, &idref, &linear))
      out += "spine " + u8(idref) + "|" + u8(linear) + "\n";
    // The written tree also shows what the getters above do not return, such as the properties
    // attribute, so a lost attribute changes the text.
    String tree;
    p.write_string(tree, 0, String::ENC_UTF8, String());
    return out + u8(tree);
  };
  std::string whole;
  {
    OPFParser p;
    ASSERT_TRUE(p.load(file));
    whole = describe(p);
  }
  // Guards the reference itself: if late were not appended here, the comparisons below would
  // accept packages without it.
  ASSERT_NE(whole.find("spine late|"), std::string::npos) << whole;
  bool completed = false;
  long failed_loads = 0;
  // The limit of 20000 only stops a load that never gets through; the loop normally ends through
  // completed.
  for (long n = 0; n < 20000 && !completed; ++n) {
    OPFParser p;
    const long before = f_injected_failures();
    bool loaded;
    {
      // The scope closes before describe runs, so the allocations of the comparison are not made
      // to fail.
      AllocationFailureScope failing(n);
      loaded = p.load(file);
    }
    // An unchanged counter means that n lay beyond the last allocation of the load. That run had
    // no failure, so the earlier ones have been through every allocation.
    completed = f_injected_failures() == before;
    if (!loaded) {
      ++failed_loads;
      ASSERT_EQ(p.get_error(), static_cast<int32_t>(XmlParser::kErrMemory)) << n;
      continue;
    }
    EXPECT_TRUE(p.is_ok()) << n;
    ASSERT_EQ(describe(p), whole) << "failing allocation " << n;
  }
  EXPECT_TRUE(completed);
  // At least one load must have failed, or the injected failures never touched the parser and the
  // test would prove nothing.
  EXPECT_GT(failed_loads, 0);
}

}  // namespace
