// The package reader against an independent reader (tests/oracles/opf.py,
// xml.etree) on the sample EPUBs and our own fixtures, and edited packages
// saved, checked by xmllint and read back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "OPFTestSupport.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using namespace opftest;
using testsupport::run_command;

// Holds the package reader against a second, independent one: the bookdump tool and a Python
// script each print the same package, and the two outputs must be equal to the last byte. This is
// done for the fixtures, for sample books unpacked by a generated script, and for a package that
// was edited, saved and loaded again. The commands run through a shell, so paths are wrapped in
// single quotes and must not contain one themselves.
std::string quoted(const std::string& s) {
  return "'" + s + "'";
}

// Returns just the printed text and drops the exit status. Two failed runs could therefore compare
// equal as empty strings, which is why the callers that read fixtures and books also check that
// this output holds something.
std::string bookdump_opf(const std::string& path) {
  return run_command(quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") + " opf " +
                     quoted(path))
      .out;
}

std::string oracle_opf(const std::string& path) {
  return run_command(quoted(PYTHON3_EXECUTABLE) + " " +
                     quoted(std::string(ORACLES_DIR) + "/opf.py") + " " + quoted(path))
      .out;
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

TEST(OPFOracle, OwnFixturesMatchTheOracle) {
  const std::string dir = std::string(TEST_DATA_DIR) + "/converter/opf/";
  for (const char* name :
       {"oeb-layout.opf", "dc-default-namespace.opf", "foreign-spine.opf", "opf-prefixed.opf"}) {
    const std::string mine = bookdump_opf(dir + name);
    // Requires a spine line before the comparison, so that two empty outputs cannot pass as a
    // match.
    EXPECT_NE(mine.find("\nspine\t"), std::string::npos) << name;
    EXPECT_EQ(mine, oracle_opf(dir + name)) << name;
  }
}

TEST(OPFOracle, SampleEpubsMatchTheOracle) {
  const std::string corpus = std::string(TEST_DATA_DIR) + "/../../../shared/corpus/epub";
  if (!exists(corpus)) GTEST_SKIP() << "no sample books beside the checkout";
  ScratchFolder folder;
  // Unpacked by Python's zipfile; each book's package named by its container.
  const std::string script =
      "import glob,os,re,sys,zipfile\n"
      "for f in sorted(glob.glob(sys.argv[1]+'/*.epub')):\n"
      "  d=os.path.join(sys.argv[2],os.path.basename(f)[:-5]); zipfile.ZipFile(f).extractall(d)\n"
      "  c=open(os.path.join(d,'META-INF/container.xml')).read()\n"
      "  print(os.path.join(d,re.search(r'full-path=\"([^\"]+)\"',c).group(1)))\n";
  // The script prints one package path per line, in the order of the sorted book names, and the
  // loop below reads that list.
  const std::string script_path = folder.write("unpack.py", script);
  const auto listed = run_command(quoted(PYTHON3_EXECUTABLE) + " " + quoted(script_path) + " " +
                                  quoted(corpus) + " " + quoted(folder.path()));
  ASSERT_EQ(listed.status, 0);
  int books = 0;
  size_t start = 0;
  while (start < listed.out.size()) {
    // A last line without a newline is handled as well: for "a\nb" the second search gives npos,
    // substr takes the rest, "b", and start moves to the end of the text, which stops the loop.
    const size_t end = listed.out.find('\n', start);
    const std::string package = listed.out.substr(start, end - start);
    start = end == std::string::npos ? listed.out.size() : end + 1;
    const std::string mine = bookdump_opf(package);
    EXPECT_FALSE(mine.empty()) << package;
    EXPECT_EQ(mine, oracle_opf(package)) << package;
    ++books;
  }
  // Without a lower bound, a corpus folder with no books would run the loop zero times and pass.
  EXPECT_GE(books, 10);
}

TEST(OPFRoundTrip, EditSaveCheckReload) {
  ScratchFolder folder;
  const std::string source = std::string(TEST_DATA_DIR) + "/converter/opf/foreign-spine.opf";
  OPFParser p;
  ASSERT_TRUE(p.load(String(source.c_str())));
  // The id is left empty, so the parser has to supply one; get_id fetches it for the spine and for
  // the checks after reloading. The "&" and spaces in the href test escaping on save.
  const uint32_t added = p.add_manifest_item(String(), String("new & odd/ch 9.xhtml"),
                                             String("application/xhtml+xml"));
  ASSERT_NE(added, XmlParser::kNoNode);
  String id;
  ASSERT_TRUE(p.get_id(added, id));
  // With kNoNode as the position the item goes to the end, after p3.
  ASSERT_TRUE(p.insert_spine_item(id, XmlParser::kNoNode));
  ASSERT_TRUE(p.set_guide_reference(String("toc"), String("Contents \"all\" <here>"),
                                    String("nav.xhtml#toc"), String(), 0));
  ASSERT_TRUE(p.remove_spine_item(String("p1")));
  const std::string saved = folder.path() + "/saved.opf";
  p.save(String(saved.c_str()));

  // xmllint fails if the "&", quotes or "<" set above were written without escaping. Its messages
  // go to stderr, hence the redirection into the output shown on failure.
  const auto lint = run_command("xmllint --noout " + quoted(saved) + " 2>&1");
  EXPECT_EQ(lint.status, 0) << lint.out;

  OPFParser back;
  ASSERT_TRUE(back.load(String(saved.c_str()))) << back.get_error();
  String href, type;
  ASSERT_TRUE(back.get_item_by_id(id, href, type));
  EXPECT_EQ(u8(href), "new & odd/ch 9.xhtml");
  EXPECT_EQ(u8(type), "application/xhtml+xml");
  std::vector<std::string> spine;
  // The position is advanced by each call and has to start at 0.
  uint32_t pos = 0;
  String idref;
  while (back.get_next_spine_item(pos, href, type, &idref, nullptr)) spine.push_back(u8(idref));
  // p1 left the spine, but as a content document of the manifest it joins
  // it again, at the end, when the saved package is read.
  EXPECT_EQ(spine, (std::vector<std::string>{"p2", "p3", u8(id), "p1"}));
  String title, onclick;
  ASSERT_TRUE(back.get_guide_reference(String("toc"), title, href, onclick, 0));
  EXPECT_EQ(u8(title), "Contents \"all\" <here>");
  EXPECT_EQ(u8(href), "nav.xhtml#toc");
  OPFParser::Epub3MetadataValue main;
  ASSERT_TRUE(back.get_main_title(main));
  EXPECT_EQ(u8(main.value), "Book of Spines");
  // The saved package reads the same through the independent reader.
  EXPECT_EQ(bookdump_opf(saved), oracle_opf(saved));
}

}  // namespace
