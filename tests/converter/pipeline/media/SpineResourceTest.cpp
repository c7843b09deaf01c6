// The embedded package (drop rules, skeleton ids, meta items, namespace
// declarations) and the spine resource block around it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Foundation/XmlParser.h"
#include "converter/pipeline/EmbeddedPackage.h"
#include "converter/pipeline/SpineResource.h"
#include "converter/pipeline/media/MediaTestSupport.h"
#include "support/BookCorpus.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

using media_test::ScratchFolder;
using media_test::u8;
using media_test::utf8;

namespace {

// The sample mixes entries that must vanish with entries that must survive. Two details carry
// later tests: the spaces around cover-image and value show that attribute values and text are
// trimmed, and the ids c1 and C1 differ only in case, so the first and third itemref answer to the
// same id. The skelid of 99 stands for a stale number that must not reach the output.
const char* const kPackage =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\" unique-identifier=\"uid\">\n"
    "  <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
    "    <dc:title>The Title</dc:title>\n"
    "    <dc:creator>Someone</dc:creator>\n"
    "    <dc:language>en</dc:language>\n"
    "    <meta name=\"fixed-layout\" content=\"true\"/>\n"
    "    <meta name=\"cover\" content=\"  cover-image  \"/>\n"
    "    <x-metadata>\n"
    "      <DictionaryInLanguage>en</DictionaryInLanguage>\n"
    "      <Keep>  value  </Keep>\n"
    "    </x-metadata>\n"
    "  </metadata>\n"
    "  <manifest><item id=\"c1\" href=\"c1.html\"/></manifest>\n"
    "  <spine toc=\"ncx\">\n"
    "    <itemref idref=\"c1\" skelid=\"99\"/>\n"
    "    <itemref idref=\"c2\"/>\n"
    "    <itemref idref=\"C1\"/>\n"
    "  </spine>\n"
    "</package>\n";

// Each test goes the same way: load() parses text from a real file and hands the tree to the
// package, the test may then set skeleton ids or add meta items, and written() serialises the
// result for substring checks.
class EmbeddedPackageTest : public ::testing::Test {
 protected:
  void load(const std::string& text) {
    const std::string path = folder.write("content.opf", text);
    parser.load(u8(path), XmlParser::PARSE_XML, -1);
    // The result is stored instead of asserted, so a test can expect a refusal as well as a
    // success.
    loaded = package.load(nullptr, parser);
  }
  std::string written() {
    String out;
    package.write(out);
    return utf8(out);
  }

  // Members are destroyed in reverse order, so the package goes before the parser whose tree it
  // was loaded from, and the folder goes last. Keep this order if members are added.
  ScratchFolder folder;
  XmlParser parser;
  EmbeddedPackage package;
  bool loaded = false;
};

TEST_F(EmbeddedPackageTest, DropsWhatTheContainerStatesElsewhere) {
  load(kPackage);
  ASSERT_TRUE(loaded);
  const std::string out = written();
  // These are plain substring searches over the whole output. The last one, >en<, catches the text
  // of dc:language or DictionaryInLanguage being copied although its element was dropped.
  for (const char* gone : {"dc:title", "dc:creator", "dc:language", "fixed-layout",
                           "DictionaryInLanguage", "manifest", "skelid=\"99\"", ">en<"})
    EXPECT_EQ(out.find(gone), std::string::npos) << gone << "\n" << out;
  for (const char* kept :
       {"<meta name=\"cover\" content=\"cover-image\"/>", "<Keep>value</Keep>", "<x-metadata>",
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"", "xmlns=\"http://www.idpf.org/2007/opf\"",
        "<spine toc=\"ncx\">", "<itemref idref=\"c2\"/>"})
    EXPECT_NE(out.find(kept), std::string::npos) << kept << "\n" << out;
  EXPECT_EQ(out.find("\n    "), std::string::npos) << "blank text is not copied";
}

// An id is given to the first itemref of that name which this test has not yet marked, ignoring
// case. The first call for c1 therefore marks item one with 0, and the second passes over it and
// marks C1 with 5. A call that finds no itemref left still returns true.
TEST_F(EmbeddedPackageTest, MarksSpineItemsInOrder) {
  load(kPackage);
  EXPECT_TRUE(package.set_skeleton_id(u8("c1"), 0));
  EXPECT_TRUE(package.set_skeleton_id(u8("c1"), 5));
  EXPECT_TRUE(package.set_skeleton_id(u8("c1"), 9));  // no third itemref: nothing
  EXPECT_TRUE(package.set_skeleton_id(u8("c2"), 1));
  EXPECT_TRUE(package.add_meta(u8("book-id"), u8("a&b")));
  const std::string out = written();
  // The itemrefs are expected back to back, so this string also fails if the line breaks between
  // them are copied.
  EXPECT_NE(out.find("<itemref idref=\"c1\" skelid=\"0\"/><itemref idref=\"c2\" skelid=\"1\"/>"
                     "<itemref idref=\"C1\" skelid=\"5\"/>"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("skelid=\"9\""), std::string::npos);
  // An added meta item goes in as the last child of metadata, and its ampersand is escaped on
  // writing.
  EXPECT_NE(out.find("<meta name=\"book-id\" content=\"a&amp;b\"/></metadata>"), std::string::npos)
      << out;
}

TEST_F(EmbeddedPackageTest, MarksEveryItemOfALongSpine) {
  // Each chapter twice, the second time in upper case, in a long spine.
  constexpr int kChapters = 1500;
  std::string spine;
  for (int i = 0; i < kChapters; ++i) spine += "<itemref idref=\"c" + std::to_string(i) + "\"/>";
  for (int i = 0; i < kChapters; ++i) spine += "<itemref idref=\"C" + std::to_string(i) + "\"/>";
  load("<package xmlns=\"http://www.idpf.org/2007/opf\"><metadata/><spine>" + spine +
       "</spine></package>");
  ASSERT_TRUE(loaded);
  // Running backwards shows that ids are matched by name and not by the order of calls: c1499 is
  // marked first and still gets 1499. Each lower-case itemref is used up here, which the next loop
  // depends on.
  for (int i = kChapters - 1; i >= 0; --i)
    EXPECT_TRUE(package.set_skeleton_id(u8("c" + std::to_string(i)), i));
  // Because c1 is already marked, the call for C1 moves on to the second itemref of that name and
  // gives it 1500 + 1 = 1501.
  for (int i = 0; i < kChapters; ++i)
    EXPECT_TRUE(package.set_skeleton_id(u8("C" + std::to_string(i)), kChapters + i));
  const std::string out = written();
  // Samples are enough for the text: the first two, the middle (750) and the last (1499). The
  // closing quote in the pattern keeps c1 from matching c10.
  for (int i : {0, 1, kChapters / 2, kChapters - 1}) {
    const std::string n = std::to_string(i);
    EXPECT_NE(out.find("<itemref idref=\"c" + n + "\" skelid=\"" + n + "\"/>"), std::string::npos)
        << n;
    EXPECT_NE(out.find("<itemref idref=\"C" + n + "\" skelid=\"" + std::to_string(kChapters + i) +
                       "\"/>"),
              std::string::npos)
        << n;
  }
}

TEST_F(EmbeddedPackageTest, MetadataWithoutDeclarationsTakesThePackageAttributes) {
  load(
      "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\"><metadata><meta "
      "name=\"x\" content=\"y\"/></metadata></package>");
  ASSERT_TRUE(loaded);
  const std::string out = written();
  // With no declarations of its own, metadata takes over the attributes of package, including
  // version and not just the namespace.
  EXPECT_NE(out.find("<metadata xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\"><meta "
                     "name=\"x\" content=\"y\"/></metadata>"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("spine"), std::string::npos);
}

TEST_F(EmbeddedPackageTest, RefusesPackagesWithoutMetadata) {
  load("<package><spine/></package>");
  EXPECT_FALSE(loaded);
  EmbeddedPackage other;
  XmlParser empty;
  // A parser that has loaded nothing must be refused too, not only a tree that lacks metadata.
  EXPECT_FALSE(other.load(nullptr, empty));
}

// The same name is treated differently by position: dc:Title goes when it stands under dc-metadata
// but stays under other. A plain Title without the prefix stays even under dc-metadata, and the
// child of a language element disappears along with it.
TEST_F(EmbeddedPackageTest, DropRulesFollowTheParent) {
  load(
      "<package><metadata><dc-metadata xmlns:dc=\"d\"><dc:Title>t</dc:Title><dc:Rights>r</"
      "dc:Rights><Title>plain</Title></dc-metadata><language><b>x</b></language><other><dc:Title>"
      "kept</dc:Title></other></metadata></package>");
  ASSERT_TRUE(loaded);
  const std::string out = written();
  // The search is for the text t, because the name dc:Title rightly remains in the output through
  // the copy under other.
  EXPECT_EQ(out.find(">t<"), std::string::npos) << out;
  EXPECT_EQ(out.find("dc:Rights"), std::string::npos) << out;
  EXPECT_NE(out.find("<Title>plain</Title>"), std::string::npos) << out;
  EXPECT_EQ(out.find("<b>"), std::string::npos) << out;
  EXPECT_NE(out.find("<dc:Title>kept</dc:Title>"), std::string::npos) << out;
}

// ---- Spine resource ------------------------------------------------------------------

TEST(SpineResource, PadsTheBlockTo4096Bytes) {
  ScratchFolder folder;
  XmlParser parser;
  // A description of exactly 1000 bytes: the filler makes up the rest.
  auto description = [&](size_t n) {
    return "<package><metadata><a>" + std::string(n, 'x') + "</a></metadata></package>";
  };
  // Measures a description by building a throwaway resource. get_text() returns the length without
  // the filler, which is why it can serve as a ruler here. EXPECT is used because ASSERT cannot
  // return from a lambda that yields a value.
  auto size_of = [&](const std::string& opf) {
    XmlParser p;
    p.load(u8(folder.write("p.opf", opf)), XmlParser::PARSE_XML, -1);
    SpineResource probe(1);
    EXPECT_TRUE(probe.add_metadata(nullptr, p));
    probe.build();
    String out;
    return static_cast<size_t>(probe.get_text(out));
  };
  // The size with no filler is the cost of the frame, and each x adds one byte. If the frame took
  // 60 bytes, 940 would be added. The next line confirms that the sum comes out at exactly 1000.
  const std::string text = description(1000 - size_of(description(0)));
  ASSERT_EQ(size_of(text), 1000u);
  std::string path;
  {
    // The inner scope ends the resource's life before the last check, while path is declared
    // outside so that it can still be tested.
    SpineResource resource(1);
    parser.load(u8(folder.write("p.opf", text)), XmlParser::PARSE_XML, -1);
    ASSERT_TRUE(resource.add_metadata(nullptr, parser));
    ASSERT_TRUE(resource.build());
    // The size field agrees with 1000 written in base 32 with the digits 0-9 and A-V: 31 * 32 + 8.
    // It counts the description alone, not the filler.
    EXPECT_EQ(utf8(resource.header()), "size=V8&version=1&type=1");
    EXPECT_EQ(resource.header().nb_bytes(), 24u);
    String block;
    EXPECT_EQ(resource.get_text(block), 1000);
    // Header and block together fill 4096 bytes: 24 + 1000 + 3072. A longer header would have to
    // shorten the filler by as much.
    EXPECT_EQ(block.nb_bytes(), 1000u + 3072u);
    const std::string bytes = utf8(block);
    EXPECT_EQ(bytes.substr(1000), std::string(3072, '\0'));
    String written;
    ASSERT_TRUE(resource.write(written));
    path = utf8(written);
    // The file holds the block with its filler but not the header, which callers get separately.
    EXPECT_EQ(media_test::read_file(path), bytes);
  }
  EXPECT_FALSE(std::filesystem::exists(path)) << "removed with the resource";
}

TEST(SpineResource, LongDescriptionsStayUnpadded) {
  ScratchFolder folder;
  // Both fillers exceed 4096 bytes before the tags are counted, one barely and one clearly. Equal
  // sizes below mean that no filler is added, not even up to the next multiple of 4096.
  for (const size_t filler : {size_t{4100}, size_t{5000}}) {
    XmlParser parser;
    parser.load(u8(folder.write("p.opf", "<package><metadata><a>" + std::string(filler, 'y') +
                                             "</a></metadata></package>")),
                XmlParser::PARSE_XML, -1);
    SpineResource resource(7);
    ASSERT_TRUE(resource.add_metadata(nullptr, parser));
    resource.build();
    String block;
    const int32_t size = resource.get_text(block);
    EXPECT_GT(size, 4096);
    EXPECT_EQ(block.nb_bytes(), static_cast<uint32_t>(size));
    EXPECT_NE(utf8(resource.header()).find("&type=7"), std::string::npos);
  }
}

}  // namespace

namespace {

// The package documents of the corpus books: bookdump spineres writes the
// copy, tests/oracles/embedpkg.py applies the drop rules with xml.etree.
TEST(EmbeddedPackageCorpus, CopiesMatchTheDropRules) {
  const std::string corpus = testsupport::book_corpus_dir();
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  ScratchFolder folder;
  const std::string python = testsupport::quoted(PYTHON3_EXECUTABLE);
  // One run unpacks every package document.
  const testsupport::CommandRun unpacked = testsupport::run_command(
      python +
      " -c \"import glob,os,re,sys,zipfile\n"
      "for b in sorted(glob.glob(os.path.join(sys.argv[1], '*.epub'))):\n"
      "  z = zipfile.ZipFile(b)\n"
      "  p = re.search(r'full-path=.([^\\\"]+).', "
      "z.read('META-INF/container.xml').decode()).group(1)\n"
      "  n = os.path.join(sys.argv[2], os.path.basename(b)[:-5] + '.opf')\n"
      "  open(n, 'wb').write(z.read(p)); print(n)\" " +
      testsupport::quoted(corpus) + " " + testsupport::quoted(folder.path()));
  ASSERT_EQ(unpacked.status, 0) << unpacked.out;
  std::string pairs;
  size_t books = 0;
  for (size_t at = 0; at < unpacked.out.size();) {
    const size_t end = unpacked.out.find('\n', at);
    const std::string opf = unpacked.out.substr(at, end - at);
    // On a last line without a newline, end is npos and end + 1 would wrap to 0, starting the loop
    // over. Jumping to the size ends it instead.
    at = end == std::string::npos ? unpacked.out.size() : end + 1;
    if (opf.empty()) continue;
    const std::string block = opf + ".blk";
    const testsupport::CommandRun run = testsupport::run_command(
        testsupport::quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") + " spineres " +
        testsupport::quoted(opf) + " " + testsupport::quoted(block));
    EXPECT_EQ(run.status, 0) << opf;
    // rfind with position 0 tests only the start of the output, which must be the resource header.
    EXPECT_EQ(run.out.rfind("size=", 0), 0u) << run.out;
    pairs += " " + testsupport::quoted(opf) + " " + testsupport::quoted(block);
    ++books;
  }
  // A corpus folder without any books would otherwise pass with nothing compared.
  ASSERT_GT(books, 0u);
  // The oracle gets all books in one run, as alternating pairs of source document and written
  // block, so the order within a pair matters.
  const testsupport::CommandRun checked = testsupport::run_command(
      python + " " + testsupport::quoted(std::string(ORACLES_DIR) + "/embedpkg.py") + pairs);
  EXPECT_EQ(checked.status, 0) << checked.out;
}

}  // namespace
