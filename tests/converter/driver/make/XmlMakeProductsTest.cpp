// Products and dependencies read from XML.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Foundation/XmlParser.h"
#include "MakeTestSupport.h"
#include "converter/driver/XmlMake.h"

using namespace maketest;

namespace {

// Holds a temporary file for as long as the object lives, so it must stay in scope while its path
// is being loaded.
class ProductsFile {
 public:
  explicit ProductsFile(const std::string& text) {
    char name[] = "/tmp/make-products-XXXXXX";
    // mkstemp both creates the file and opens it. The descriptor is only closed, since the text is
    // written through a stream opened by name. On failure path_ stays empty and the destructor has
    // nothing to unlink.
    const int fd = mkstemp(name);
    if (fd >= 0) {
      path_ = name;
      close(fd);
      std::ofstream(path_, std::ios::binary) << text;
    }
  }
  ~ProductsFile() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  String path() const { return String(path_.c_str(), String::ENC_UTF8); }

 private:
  std::string path_;
};

// Gives each row as kind, item, step, then id, href and media type in brackets, so a mismatch
// prints as readable text.
std::vector<std::string> entries_of(const CombStorage<SXMProductDependency>& table) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < table.get_count(); ++i) {
    const SXMProductDependency& e = table[i];
    out.push_back(std::to_string(e.kind) + " " + std::to_string(e.item) + " " +
                  std::to_string(e.step) + " [" + text_of(e.id) + "] [" + text_of(e.href) + "] [" +
                  text_of(e.media_type) + "]");
  }
  return out;
}

// Relative hrefs are resolved against this path's folder: "out%20a.html" becomes "/pkg/out
// a.html". The XML itself lies in /tmp, so the results show that the base decides and not the
// place of the XML file.
const String kBase("/pkg/book.opf", String::ENC_UTF8);

}  // namespace

// Element names match without regard to case, and nested elements are searched too, so OUTPUT and
// Input inside "nested" are found. Both input and dependency give kind 2, and the unknown element
// "other" is skipped. Absolute paths and URLs stay as they are.
TEST(XmlMakeProductsTest, ElementsGiveProductsAndDependencies) {
  ProductsFile file(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<make id=\"m\">"
      "<product id=\"out\" href=\"out%20a.html\" media-type=\"text/html\"/>"
      "<input href=\"css/in.css\"/>"
      "<dependency idref=\"toc\"/>"
      "<other href=\"skipped.html\"/>"
      "<nested><OUTPUT id=\"o2\" href=\"/abs/x.html\"/>"
      "<Input href=\"http://example.com/x.css\"/></nested>"
      "</make>\n");
  RecordingSink sink;
  Error error;
  CombStorage<SXMProductDependency> table;
  ASSERT_TRUE(f_collect_products_from_file(file.path(), table, kBase, error));
  // Item and step are still -1 in each row; reading the XML does not assign them to a step.
  EXPECT_EQ(entries_of(table),
            (std::vector<std::string>{"0 -1 -1 [out] [/pkg/out a.html] [text/html]",
                                      "2 -1 -1 [] [/pkg/css/in.css] []", "2 -1 -1 [toc] [] []",
                                      "0 -1 -1 [o2] [/abs/x.html] []",
                                      "2 -1 -1 [] [http://example.com/x.css] []"}));
  EXPECT_TRUE(sink.codes.empty());
}

// A product needs an href, and a dependency needs exactly one of href and idref: having both fails
// just as having neither does. The message carries the element's own id where it has one, as with
// "p", and otherwise the id of the enclosing make element, "m".
TEST(XmlMakeProductsTest, BadEntriesAreReportedWithTheirIds) {
  const struct {
    const char* xml;
    const char* code;
    // Rows read before the bad element stay in the table: in the second case the input is kept and
    // the product is not.
    size_t kept;
  } cases[] = {
      {"<make id=\"m\"><product id=\"p\"/></make>", "E27006 p", 0},
      {"<make id=\"m\"><input href=\"a\"/><product href=\"\"/></make>", "E27006 m", 1},
      {"<make id=\"m\"><input href=\"a\" idref=\"b\"/></make>", "E27007 m", 0},
      {"<make id=\"m\"><dependency/></make>", "E27007 m", 0},
  };
  for (const auto& c : cases) {
    ProductsFile file(std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") + c.xml);
    RecordingSink sink;
    Error error;
    CombStorage<SXMProductDependency> table;
    // The node form, from the document's root element.
    XmlParser document;
    // load returns the encoding, with ENC_NONE meaning failure, so the test stops here instead of
    // asking for a root node that is not there.
    ASSERT_NE(document.load(file.path(), XmlParser::PARSE_XML, String::ENC_NONE), String::ENC_NONE);
    const uint32_t root = document.get_xml_base_node();
    EXPECT_FALSE(f_collect_products_from_node(root, document, table, kBase, error)) << c.xml;
    EXPECT_EQ(sink.codes, std::vector<std::string>{c.code}) << c.xml;
    EXPECT_EQ(table.get_count(), c.kept) << c.xml;
  }
}

// The sink's codes are not compared here; the test fixes only the result and that no row is added.
TEST(XmlMakeProductsTest, AFileThatCannotBeLoadedGivesFalse) {
  RecordingSink sink;
  Error error;
  CombStorage<SXMProductDependency> table;
  EXPECT_FALSE(f_collect_products_from_file(String("/nonexistent/p.xml", String::ENC_UTF8), table,
                                            kBase, error));
  EXPECT_EQ(table.get_count(), 0u);
}
