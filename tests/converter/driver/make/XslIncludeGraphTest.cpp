// The stylesheet include graph: includes and imports, diamonds, cycles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MakeTestSupport.h"
#include "converter/driver/XslIncludeGraph.h"

using namespace maketest;

namespace {

// A stylesheet whose body is the given include and import elements.
std::string sheet(const std::string& body) {
  // The body goes in front of an empty template, so even a sheet without includes has a rule of
  // its own.
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<xsl:stylesheet xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" version=\"1.0\">" +
         body + "<xsl:template match=\"/\"/></xsl:stylesheet>\n";
}

// The records' paths relative to the folder.
std::vector<std::string> listed(const CombStorage<SXMProductDependency>& records,
                                const ScratchFolder& folder) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < records.get_count(); ++i) {
    // Each record must be a dependency; a wrong kind is reported here without ending the listing.
    EXPECT_EQ(records[i].kind, SXMProductDependency::kDependency);
    std::string path = text_of(records[i].href);
    // rfind with position 0 can match only at the start, so this is a prefix test. A path outside
    // the folder stays whole and would show up in the comparison.
    if (path.rfind(folder.path() + "/", 0) == 0) path = path.substr(folder.path().size() + 1);
    out.push_back(path);
  }
  return out;
}

}  // namespace

// The walk goes down each branch before the next: main leads to a.xsl and its c.xsl, then to
// "sub/my b.xsl" and c.xsl again. Hrefs are decoded and resolved against the sheet that contains
// them, so "../c.xsl" in sub is the same file as c.xsl.
TEST(XslIncludeGraphTest, IncludesAndImportsInDocumentOrderAlongEveryPath) {
  ScratchFolder folder;
  const std::string main = folder.write(
      "main.xsl", sheet("<xsl:include href=\"a.xsl\"/><xsl:import href=\"sub/my%20b.xsl\"/>"));
  folder.write("a.xsl", sheet("<xsl:include href=\"c.xsl\"/>"));
  std::system(("mkdir -p '" + folder.path() + "/sub'").c_str());
  folder.write("sub/my b.xsl", sheet("<xsl:import href=\"../c.xsl\"/>"));
  folder.write("c.xsl", sheet(""));
  XslIncludeGraph graph;
  CombStorage<SXMProductDependency> records;
  ASSERT_TRUE(graph.add_with_includes(u(main), records, false));
  // c.xsl comes twice: it is reached along two paths.
  EXPECT_EQ(listed(records, folder),
            (std::vector<std::string>{"a.xsl", "c.xsl", "sub/my b.xsl", "c.xsl"}));
  // Files are counted once however many paths reach them: main, a, c and "my b" make four.
  EXPECT_EQ(graph.count_files(), 4u);
  // Clears the list, so that the next comparison sees only the rows of the next call.
  records.empty();
  // The last argument works in opposite senses in the two methods. Here false puts the starting
  // sheet a.xsl in the list, whereas false in add_with_includes left main.xsl out; the cycle test
  // shows true doing the reverse in both.
  ASSERT_TRUE(graph.collect_dependencies_of(u(folder.path() + "/a.xsl"), records, false));
  EXPECT_EQ(listed(records, folder), (std::vector<std::string>{"a.xsl", "c.xsl"}));
}

// A path stops when it meets a sheet that is already on it. From x the walk goes to y and z, and
// both includes of z lead back to sheets on the path, so the list is x, y, z.
TEST(XslIncludeGraphTest, CyclesEndWithoutAMessage) {
  ScratchFolder folder;
  const std::string self = folder.write("self.xsl", sheet("<xsl:import href=\"self.xsl\"/>"));
  const std::string x = folder.write("x.xsl", sheet("<xsl:include href=\"y.xsl\"/>"));
  folder.write("y.xsl", sheet("<xsl:include href=\"z.xsl\"/>"));
  folder.write("z.xsl", sheet("<xsl:include href=\"x.xsl\"/><xsl:include href=\"y.xsl\"/>"));
  RecordingSink sink;
  XslIncludeGraph graph;
  CombStorage<SXMProductDependency> records;
  ASSERT_TRUE(graph.add_with_includes(u(self), records, true));
  EXPECT_EQ(listed(records, folder), std::vector<std::string>{"self.xsl"});
  // The self-import adds no second node to the graph.
  EXPECT_EQ(graph.count_files(), 1u);
  records.empty();
  ASSERT_TRUE(graph.add_with_includes(u(x), records, true));
  EXPECT_EQ(listed(records, folder), (std::vector<std::string>{"x.xsl", "y.xsl", "z.xsl"}));
  records.empty();
  ASSERT_TRUE(graph.collect_dependencies_of(u(folder.path() + "/z.xsl"), records, true));
  // Starting from z, the first branch gives x and y and stops as y leads back to z; the second
  // gives y again. So y appears twice, and z itself is left out.
  EXPECT_EQ(listed(records, folder), (std::vector<std::string>{"x.xsl", "y.xsl", "y.xsl"}));
  EXPECT_TRUE(sink.codes.empty());
}

// A sheet fails when something it includes cannot be loaded, even if the sheet itself can:
// broken.xsl exists, but gone.xsl is never written.
TEST(XslIncludeGraphTest, MissingOrUnregisteredStylesheetsFail) {
  ScratchFolder folder;
  const std::string broken = folder.write("broken.xsl", sheet("<xsl:include href=\"gone.xsl\"/>"));
  const std::string empty = folder.write("empty.xsl", sheet("<xsl:include href=\"\"/>"));
  RecordingSink sink;
  XslIncludeGraph graph;
  CombStorage<SXMProductDependency> records;
  EXPECT_FALSE(graph.add_with_includes(u(broken), records, true));
  EXPECT_FALSE(graph.add_with_includes(u(empty), records, true));
  // never.xsl was not added to the graph, and asking for its dependencies does not load it but
  // fails.
  EXPECT_FALSE(graph.collect_dependencies_of(u(folder.path() + "/never.xsl"), records, true));
  // The stylesheet that could not be loaded is registered without includes.
  EXPECT_FALSE(graph.collect_dependencies_of(u(folder.path() + "/gone.xsl"), records, true));
  // All the calls share this list, so the zero shows that none of the failures leaves a partial
  // result behind.
  EXPECT_EQ(records.get_count(), 0u);
}
