// The make engine over small packages: collect, process chains, star
// patterns, work documents, plugin messages, package queries, resolve.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MakeTestSupport.h"
#include "converter/driver/OPFParser.h"
#include "converter/driver/XmlMake.h"

using namespace maketest;

namespace {

// A package around the manifest's contents, with a spine of the given
// idrefs.
std::string package(const std::string& manifest, const std::string& spine = "") {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<package xmlns=\"http://www.idpf.org/2007/opf\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" version=\"2.0\" unique-identifier=\"u\">"
         "<metadata><dc:title>T</dc:title><dc:language>en</dc:language>"
         "<dc:identifier id=\"u\">x</dc:identifier></metadata>"
         "<manifest><item id=\"c0\" href=\"c0.html\" media-type=\"application/xhtml+xml\"/>" +
         manifest + "</manifest><spine><itemref idref=\"c0\"/>" + spine + "</spine></package>\n";
}

// A loaded package and an engine that collected it.
struct Made {
  explicit Made(const std::string& manifest, const std::string& spine = "") {
    path = folder.write("book.opf", package(manifest, spine));
    loaded = opf.load(u(path));
    XmlMake::SMakeRequests requests;
    XmlMake::init_requests(requests);
    collected = loaded && make.collect(&opf, requests, u(path));
  }
  uint32_t node(const char* id) { return static_cast<uint32_t>(make.find_node_by_id(u(id))); }

  RecordingSink sink;
  ScratchFolder folder;
  std::string path;
  OPFParser opf;
  XmlMake make;
  bool loaded = false;
  bool collected = false;
};

}  // namespace

TEST(XmlMakeEngineTest, CollectRegistersIdsAndLoadsPlugins) {
  const struct {
    const char* name;
    std::string manifest;
    bool ok;
    std::vector<std::string> codes;
  } cases[] = {
      {"no make requests", "<item id=\"a\" href=\"a.html\" media-type=\"text/html\"/>", true, {}},
      {"two items with one id",
       "<item id=\"a\" href=\"a.html\" media-type=\"text/html\"/>"
       "<item id=\"A\" href=\"b.html\" media-type=\"text/html\"/>",
       false,
       {"E27012 A"}},
      {"an item and a process description with one id",
       "<item id=\"p\" href=\"a.html\" media-type=\"text/html\"/>"
       "<process-description id=\"p\"><process plugin-id=\"toc\"/></process-description>",
       false,
       {"E27012 p"}},
      {"a command-line plugin",
       "<item id=\"a\" href=\"a.html\" media-type=\"text/html\" plugin-id=\"cmd:make all\"/>",
       false,
       {"E27020"}},
      {"the XSL plugin",
       "<item id=\"a\" href=\"a.html\" media-type=\"text/html\" plugin-id=\"apply-xsl\"/>",
       false,
       {"E27020"}},
      {"a plugin of a nested process",
       "<item id=\"a\" href=\"a.html\" media-type=\"text/html\"><process plugin-id=\"x\"/></item>",
       false,
       {"E27020"}},
      {"TOC in capitals and the make's own id",
       "<item id=\"t\" href=\"t.xml\" media-type=\"text/xml\" plugin-id=\"TOC\"/>"
       "<item id=\"m\" href=\"m.xml\" media-type=\"text/xml\" plugin-id=\"xmlmake\"/>",
       true,
       {}},
  };
  for (const auto& c : cases) {
    Made made(c.manifest);
    ASSERT_TRUE(made.loaded) << c.name;
    EXPECT_EQ(made.collected, c.ok) << c.name;
    EXPECT_EQ(made.sink.codes, c.codes) << c.name;
  }
}

TEST(XmlMakeEngineTest, ItemsNamingOnePluginShareItsObject) {
  Made made(
      "<item id=\"t1\" href=\"t1.xml\" media-type=\"text/xml\" plugin-id=\"toc\"/>"
      "<item id=\"t2\" href=\"t2.xml\" media-type=\"text/xml\" plugin-id=\"Toc\"/>"
      "<item id=\"s\" href=\"s.mp3\" media-type=\"audio/mpeg\" plugin-id=\"audio-convert\"/>");
  ASSERT_TRUE(made.collected);
  XmlMakePlugin* first = made.make.find_plugin(made.node("t1"), made.opf);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(made.make.find_plugin(made.node("t2"), made.opf), first);
  XmlMakePlugin* audio = made.make.find_plugin(made.node("s"), made.opf);
  ASSERT_NE(audio, nullptr);
  EXPECT_NE(audio, first);
  EXPECT_EQ(made.make.find_plugin(made.node("c0"), made.opf), nullptr);
}

TEST(XmlMakeEngineTest, StarPatternsOfTheFirstProcess) {
  const struct {
    const char* pattern;
    const char* value;
    bool ok;
    const char* star;
    const char* code;
  } cases[] = {
      {"chapter*.html", "chapter12.html", true, "12", nullptr},
      {"chapter*.html", "CHAPTER12.HTML", true, "12", nullptr},
      {"chapter*.html", "chapter.html", true, "", nullptr},
      {"chapter*.html", "part12.html", false, "", "E27017 i"},
      {"chapter*.html", "chapter", false, "", "E27017 i"},
      {"ab*ba", "aba", false, "", "E27017 i"},
      {"*", "anything.html", true, "anything.html", nullptr},
      {"chapter.html", "chapter12.html", true, "", nullptr},
      {"*x*", "axb", false, "", "E27016 i"},
  };
  for (const auto& c : cases) {
    Made made(std::string("<process-description id=\"pd\"><process plugin-id=\"audio-convert\" "
                          "href=\"") +
              c.pattern + "\"/></process-description><item id=\"i\" href=\"" + c.value +
              "\" media-type=\"audio/mpeg\" process-id=\"pd\"/>");
    ASSERT_TRUE(made.collected) << c.pattern;
    String star("unchanged", String::ENC_UTF8);
    EXPECT_EQ(made.make.get_star_value(made.node("i"), u("href"), star), c.ok) << c.pattern;
    if (c.ok) {
      EXPECT_EQ(text_of(star), c.star) << c.pattern << " " << c.value;
    }
    if (c.code != nullptr) {
      EXPECT_EQ(made.sink.codes, std::vector<std::string>{c.code}) << c.pattern;
    }
  }
}

TEST(XmlMakeEngineTest, ProcessDescriptionsExpandIntoStepsCarryingTheItemsAttributes) {
  Made made(
      "<process-description id=\"pd\">"
      "<process plugin-id=\"audio-convert\" href=\"in-*.mp3\" note=\"first\">"
      "<output href=\"out-*.ogg\"/></process>"
      "<process plugin-id=\"audio-convert\" href=\"xmm:prev\" note=\"second\"/>"
      "</process-description>"
      "<item id=\"s\" href=\"in-7.mp3\" media-type=\"audio/mpeg\" process-id=\"pd\" "
      "note=\"item\"/>"
      "<process-description id=\"loop\"><process process-id=\"loop\"/></process-description>"
      "<item id=\"bad\" href=\"x\" media-type=\"audio/mpeg\" process-id=\"nowhere\"/>"
      "<item id=\"cyc\" href=\"x\" media-type=\"audio/mpeg\" process-id=\"loop\"/>");
  ASSERT_TRUE(made.collected);
  XmlParser work;
  ASSERT_TRUE(made.make.build_work_document(made.node("s"), work, 0, false));
  std::vector<uint32_t> steps;
  for (uint32_t i = 0; i < work.get_node(0).nb_children(); ++i)
    if (work.get_node(work.get_node(0).child(i)).is_element())
      steps.push_back(work.get_node(0).child(i));
  ASSERT_EQ(steps.size(), 2u);
  String value;
  for (const uint32_t step : steps) {
    ASSERT_TRUE(work.find_attribute(step, u("note"), value, true));
    EXPECT_EQ(text_of(value), "item");
    ASSERT_TRUE(work.find_attribute(step, u("id"), value, true));
    EXPECT_EQ(text_of(value), "s");
  }
  // The step took the item's href; the output's star became the item's.
  const uint32_t output = work.find_node(steps[0], u("output"), 0);
  ASSERT_NE(output, XmlParser::kNoNode);
  ASSERT_TRUE(work.find_attribute(output, u("href"), value, true));
  EXPECT_EQ(text_of(value), "out-7.ogg");
  // xmm:prev: refused in the first step, the previous product in a later one.
  work.set_attribute(steps[1], u("href"), u("xmm:prev"), true);
  EXPECT_TRUE(made.make.replace_previous_product(steps[0], work, nullptr));
  EXPECT_FALSE(made.make.replace_previous_product(steps[1], work, nullptr));
  SXMProductDependency previous;
  previous.href = u("made.ogg");
  EXPECT_TRUE(made.make.replace_previous_product(steps[1], work, &previous));
  ASSERT_TRUE(work.find_attribute(steps[1], u("href"), value, true));
  EXPECT_EQ(text_of(value), "made.ogg");
  // References to nothing, or round in a circle, are refused.
  XmlParser other;
  EXPECT_FALSE(made.make.build_work_document(made.node("bad"), other, 0, false));
  XmlParser cycle;
  EXPECT_FALSE(made.make.build_work_document(made.node("cyc"), cycle, 0, false));
  EXPECT_EQ(made.sink.codes.front(), "E27014 nowhere");
  EXPECT_EQ(made.sink.codes.back(), "E27014 loop");
}

TEST(XmlMakeEngineTest, PluginMessagesAndPackageQueries) {
  Made made(
      "<item id=\"t\" href=\"t.xml\" media-type=\"text/xml\" plugin-id=\"toc\"/>"
      "<item id=\"c1\" href=\"c1.html\" media-type=\"text/x-oeb1-document\"/>"
      "<item id=\"c2\" href=\"c%202.html\" media-type=\"text/x-oeb1-document\"/>"
      "<item id=\"img\" href=\"p.png\" media-type=\"image/png\"/>",
      "<itemref idref=\"c2\"/>");
  ASSERT_TRUE(made.collected);
  XmlMakePlugin* toc = made.make.find_plugin(made.node("t"), made.opf);
  made.make.report_message(toc, nullptr, 0, u("hello"));
  made.make.report_message(toc, nullptr, 2, u("broken"));
  ASSERT_EQ(made.sink.codes.size(), 2u);
  EXPECT_EQ(made.sink.codes[0], "I7002");
  EXPECT_EQ(made.sink.codes[1], "E27018 plugin(toc), item(none): ");
  CombStorage<XmlMakeIdLabelPair> list;
  ASSERT_TRUE(made.make.query_package(
      u("/package/manifest/item[@media-type='text/x-oeb1-document' or @media-type='image/png']"),
      u(""), list));
  ASSERT_EQ(list.get_count(), 3u);
  // c1 is not in the package's spine; the reader appends it after c2.
  EXPECT_EQ(text_of(list[0].id), "c1");
  EXPECT_EQ(list[0].order, 2);
  EXPECT_TRUE(list[0].label.is_empty());
  EXPECT_EQ(text_of(list[1].id), "c2");
  EXPECT_EQ(list[1].order, 1);
  EXPECT_EQ(text_of(list[2].id), "img");
  EXPECT_EQ(list[2].order, -1);
  list.empty();
  ASSERT_TRUE(made.make.query_package(
      u("/package/manifest/item[@media-type='text/x-oeb1-document']"), u("@href"), list));
  EXPECT_EQ(text_of(list[1].label), "c%202.html");
}

TEST(XmlMakeEngineTest, ResolveEntersPlainItemsAndPluginSteps) {
  Made made(
      "<item id=\"s\" href=\"a%20b.mp3\" media-type=\"audio/mpeg\" "
      "plugin-id=\"audio-convert\"/>"
      "<item id=\"m\" href=\"m.xml\" media-type=\"text/xml\" plugin-id=\"xmlmake\"/>");
  ASSERT_TRUE(made.collected);
  ASSERT_TRUE(made.make.resolve());
  const CombStorage<SXMProductDependency>& table = made.make.get_make_table();
  std::vector<std::string> entries;
  for (uint32_t i = 0; i < table.get_count(); ++i)
    entries.push_back(std::to_string(table[i].kind) + " " + text_of(table[i].id) + " " +
                      text_of(table[i].href));
  EXPECT_EQ(entries, (std::vector<std::string>{"1 c0 c0.html", "2 s a b.mp3", "0 s a b.ogg"}));
  ASSERT_EQ(made.make.get_build_order().size(), 1u);
  EXPECT_EQ(made.make.get_build_order()[0].item, static_cast<int32_t>(made.node("s")));
  EXPECT_TRUE(made.sink.codes.empty());
}

TEST(XmlMakeEngineTest, TocLevelsWithAGapFailTheStep) {
  Made made(
      "<item id=\"t\" href=\"t.xml\" media-type=\"text/xml\" plugin-id=\"toc\">"
      "<level depth=\"1\" tag=\"h1\"/><level depth=\"3\" tag=\"h3\"/></item>");
  ASSERT_TRUE(made.collected);
  EXPECT_FALSE(made.make.resolve());
  ASSERT_EQ(made.sink.codes.size(), 2u);
  EXPECT_EQ(made.sink.codes[0], "E27018 plugin(toc), item(t): ");
  // The plugin's own text is the message's second parameter.
  EXPECT_NE(std::find(made.sink.names.begin(), made.sink.names.end(),
                      "XmlMakeTocPlugin: level for TOC extraction defined incorrectly: 2"),
            made.sink.names.end());
  EXPECT_EQ(made.sink.codes[1], "E27004 t");
}

TEST(XmlMakeEngineTest, ATocStepIdThatLeavesTheCacheFolderIsRefused) {
  Made made(
      "<item id=\"../../evil\" href=\"t.xml\" media-type=\"text/xml\" plugin-id=\"toc\">"
      "<level depth=\"1\" tag=\"h1\"/></item>");
  ASSERT_TRUE(made.collected);
  EXPECT_TRUE(made.make.resolve());  // entered as a plain item instead
  EXPECT_EQ(made.sink.codes, std::vector<std::string>{"E27004 ../../evil"});
  EXPECT_FALSE(made.make.has_build_order());
}

TEST(XmlMakeEngineTest, QueriesReadAPackageThatRecordedAnErrorOfItsOwn) {
  Made made(
      "<item id=\"c1\" href=\"c1.html\" media-type=\"text/x-oeb1-document\"/>"
      "<item id=\"s\" href=\"s.mp3\" media-type=\"audio/mpeg\" plugin-id=\"audio-convert\"/>");
  ASSERT_TRUE(made.collected);
  // An error the package records later (a missing title, say) does not
  // hide its nodes from the engine.
  made.opf.set_error(XmlParser::kErrUnknown);
  CombStorage<XmlMakeIdLabelPair> list;
  ASSERT_TRUE(made.make.query_package(
      u("/package/manifest/item[@media-type='text/x-oeb1-document' and @href]"), u("@href"), list));
  ASSERT_EQ(list.get_count(), 1u);
  EXPECT_EQ(text_of(list[0].id), "c1");
  EXPECT_EQ(text_of(list[0].label), "c1.html");
  EXPECT_NE(made.make.find_plugin(made.node("s"), made.opf), nullptr);
  ASSERT_TRUE(made.make.resolve());
  EXPECT_EQ(made.make.get_build_order().size(), 1u);
}

TEST(XmlMakeEngineTest, QueriesThatDoNotCompileFail) {
  const struct {
    const char* request;
    const char* label;
  } cases[] = {
      {"/package/manifest/item[", ""},
      {"/package/manifest/item", "@href["},
      {"/package/manifest/item[@id='c0'", "@href"},
  };
  for (const auto& c : cases) {
    Made made("");
    ASSERT_TRUE(made.collected);
    made.sink.codes.clear();
    CombStorage<XmlMakeIdLabelPair> list;
    EXPECT_FALSE(made.make.query_package(u(c.request), u(c.label), list)) << c.request;
    EXPECT_EQ(list.get_count(), 0u) << c.request;
    ASSERT_FALSE(made.sink.codes.empty()) << c.request;
    // The request parser says first what is wrong.
    EXPECT_EQ(made.sink.codes.front().rfind("E600", 0), 0u) << c.request;
    EXPECT_EQ(made.sink.codes.back(), "E3006") << c.request;
  }
}
