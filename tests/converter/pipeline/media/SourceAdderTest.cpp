// The source packer: collecting by references, archive names and their
// collisions, rewritten references, media pseudonyms, the record header,
// the book-folder test, and the archive read back by Python's zipfile
// with the reference oracle (tests/oracles/srcrefs.py).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "converter/pipeline/PipelineTestSupport.h"
#include "converter/pipeline/SourceAdder.h"
#include "converter/pipeline/SourceAdderHelper.h"
#include "converter/pipeline/media/MediaTestSupport.h"
#include "support/BookCorpus.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

using media_test::ScratchFolder;
using media_test::u8;
using pipeline_test::MessageLog;

namespace {

// Unpacks the archive into a folder with Python's zipfile; the oracle's
// output line by line.
std::string oracle(const std::string& archive, const std::string& media = "") {
  // media goes into the command without quotes, so an empty string adds no argument and a given
  // name must be free of blanks. Callers look for "\nok " in the returned text; the newline ties
  // the match to the start of a line.
  return testsupport::run_command(testsupport::quoted(PYTHON3_EXECUTABLE) + " " +
                                  testsupport::quoted(std::string(ORACLES_DIR) + "/srcrefs.py") +
                                  " " + testsupport::quoted(archive) + " " + media)
      .out;
}

// Python writes the entry through the binary side of stdout, so no encoding step changes it and
// callers can compare the packed bytes exactly.
std::string unzip_entry(const std::string& archive, const std::string& entry) {
  return testsupport::run_command(
             testsupport::quoted(PYTHON3_EXECUTABLE) +
             " -c \"import sys,zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1])"
             ".read(sys.argv[2]))\" " +
             testsupport::quoted(archive) + " " + testsupport::quoted(entry))
      .out;
}

TEST(SourceAdderScanners, FindReferencesAtFileOffsets) {
  struct Case {
    const char* name;
    std::string css;
    std::vector<std::string> urls;
  };
  // The list is not in file order: url() forms come first and @import strings after them, so
  // "@import url(t.css)" is found by both and t.css appears twice. Balanced parentheses belong to
  // the name, as in f(1).png, while a url( that is never closed gives nothing.
  const std::vector<Case> cases = {
      {"url() forms",
       "a{b:url(x.png)} c{d:url( 'y z.png' )} e{f:url(\"w.gif\")}",
       {"x.png", "y z.png", "w.gif"}},
      {"@import with a string and with url()",
       "@import \"s.css\"; @import url(t.css);",
       {"t.css", "s.css", "t.css"}},
      {"nested parentheses and an open end", "a{b:url(f(1).png)} c{d:url(open", {"f(1).png"}},
      {"case of the keywords", "A{B:URL(k.png)} @IMPORT 'm.css';", {"k.png", "m.css"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Url_position_pair> found;
    // The 3 is the file offset at which the text starts, and it is added to each position. In
    // "a{b:url(x.png)" the name is at index 8 and is reported as 11; the check below subtracts the
    // 3 again. Positions point at the name itself, past quotes and blanks.
    f_scan_css_references(c.css, 3, found);
    std::vector<std::string> urls;
    for (const Url_position_pair& p : found) {
      urls.push_back(p.url);
      EXPECT_EQ(c.css.substr(static_cast<size_t>(p.position - 3), p.url.size()), p.url);
    }
    EXPECT_EQ(urls, c.urls);
  }

  ScratchFolder folder;
  // The page starts with a three-byte mark, and positions count from the start of the file, mark
  // included. bg.png is 36 characters into the text and so has position 39. If the mark were left
  // out, every reference would later be rewritten three bytes too early.
  const std::string html =
      "\xEF\xBB\xBF<html><head><style>p{background:url(bg.png)}</style></head><body>"
      "<img src=\"a.png\" alt=\"src\"/><a href=\"ch2.html#sec\">2</a><a href=\"#only\">x</a>"
      "<p style=\"background: url(s.png)\">t</p><idx:entry>w</idx:entry></body></html>";
  const std::string path = folder.write("c.html", html);
  XMLSourceAdderHelper scanner;
  std::vector<Url_position_pair> found;
  int32_t code_page = -1;
  ASSERT_TRUE(scanner.collect_references(u8(path), found, code_page));
  EXPECT_EQ(scanner.text_offset, 3);
  EXPECT_EQ(code_page, String::ENC_UTF8);
  EXPECT_TRUE(scanner.index_markup);
  std::vector<std::string> urls;
  for (const Url_position_pair& p : found) {
    urls.push_back(p.url);
    EXPECT_EQ(html.substr(static_cast<size_t>(p.position), p.url.size()), p.url) << p.url;
  }
  // The test fixes which names are found, not their order, hence the sort. The fragment is cut
  // from ch2.html#sec, a link that is only a fragment gives no name, and the word src inside the
  // alt text is not mistaken for an attribute.
  std::sort(urls.begin(), urls.end());
  EXPECT_EQ(urls, (std::vector<std::string>{"a.png", "bg.png", "ch2.html", "s.png"}));
}

class SourceAdderTest : public ::testing::Test {
 protected:
  // The content is no real image; the packer sorts files by their suffix. It must not be empty,
  // though, since empty files are left out of the archive.
  std::string png(const std::string& name) { return book.write(name, "\x89PNG fake image"); }

  ScratchFolder book;
  MessageLog log;
};

// Covers the whole path in one book: a style sheet, a second page, a name with a non-ASCII letter,
// three files of the same name, a web link and a video. References are collected first, the media
// name is registered next, and building the archive then writes the changed text.
TEST_F(SourceAdderTest, PacksAnHtmlBookWithRewrittenReferences) {
  book.write("index.html",
             "<html><head><link rel=\"stylesheet\" href=\"style/main.css\"/></head><body>"
             "<img src=\"pics/caf\xC3\xA9.png\"/><a href=\"ch2.html#sec\">2</a>"
             "<p style=\"background:url(pics/bg%20one.png)\">x</p>"
             "<a href=\"http://e.com/x.png\">w</a>"
             "<video src=\"clip.mp4\"/></body></html>");
  book.write("ch2.html",
             "<html><body><p id=\"sec\">two</p><img src=\"a/a.jpg\"/>"
             "<img src=\"b/a.jpg\"/><img src=\"c/a.jpg\"/></body></html>");
  book.write("style/main.css",
             "body{background:url(\"../pics/caf\xC3\xA9.png\")} p{background:url('../pics/bg "
             "one.png')}");
  png("pics/caf\xC3\xA9.png");
  png("pics/bg one.png");
  for (const char* f : {"a/a.jpg", "b/a.jpg", "c/a.jpg"}) book.write(f, "\xFF\xD8\xFF jpeg");
  book.write("clip.mp4", "video");

  SourceAdder adder(u8(book / "index.html"));
  adder.set_mode(true, SourceAdder::kKindHtml);
  ASSERT_TRUE(adder.add_sources(u8(book / "index.html")));
  // The number in the new name is one above the second argument, so 4 gives media/5.mp4. The call
  // has to come before build_archive(), which writes that name into the page.
  adder.add_media_info(u8(book / "clip.mp4"), 4, 36, u8("video/mp4"));
  ASSERT_TRUE(adder.build_archive());
  const std::string archive = adder.archive_path();
  ASSERT_FALSE(archive.empty());

  const std::string out = oracle(archive, "media/5.mp4");
  EXPECT_NE(out.find("\nok "), std::string::npos) << out;
  for (const char* entry : {"entry index.html", "entry html/ch2.html", "entry css/main.css",
                            "entry image/pseudonym.png", "entry image/bg one.png",
                            "entry image/a.jpg", "entry image/a-1.jpg", "entry image/a-2.jpg"})
    EXPECT_NE(out.find(std::string(entry) + "\n"), std::string::npos) << entry << "\n" << out;
  // Neither name may appear anywhere in the output: the video is left out and its reference
  // renamed, and the web link is not a file of the book.
  for (const char* absent : {"clip.mp4", "x.png"})
    EXPECT_EQ(out.find(absent), std::string::npos) << absent;

  // index.html stays at the root of the archive, so its references start with the folder of each
  // kind. The fragment of ch2.html#sec survives the renaming, and %20 comes back as a plain blank.
  const std::string index = unzip_entry(archive, "index.html");
  EXPECT_NE(index.find("href=\"css/main.css\""), std::string::npos) << index;
  EXPECT_NE(index.find("src=\"image/pseudonym.png\""), std::string::npos) << index;
  EXPECT_NE(index.find("href=\"html/ch2.html#sec\""), std::string::npos) << index;
  EXPECT_NE(index.find("url(image/bg one.png)"), std::string::npos) << "no CSS escape in markup";
  EXPECT_NE(index.find("src=\"media/5.mp4\""), std::string::npos) << index;
  // The style sheet now lies in css/, so its references climb one step before entering image/. The
  // blank in the name becomes \20 followed by a space that ends the escape, and the quotes of each
  // url() stay as they were.
  const std::string css = unzip_entry(archive, "css/main.css");
  EXPECT_EQ(css,
            "body{background:url(\"../image/pseudonym.png\")} p{background:url('../image/bg\\20 "
            "one.png')}")
      << "a style-sheet reference is CSS-escaped";
  // The header has sixteen bytes: the letters SRCS and three four-byte numbers with the highest
  // byte first. The length is passed explicitly because the literal contains zero bytes, at which
  // it would otherwise end.
  EXPECT_EQ(adder.record_header(), std::string("SRCS\0\0\0\x10\0\0\0\x2F\0\0\0\x01", 16));
}

// Three references that cannot be packed, to an empty file, a missing file and a folder, must not
// make the packer fail. Their text comes back byte for byte.
TEST_F(SourceAdderTest, EmptyAndMissingFilesAreNeitherPackedNorRewritten) {
  book.write("p.html",
             "<html><body><img src=\"empty.png\"/><img src=\"gone.png\"/>"
             "<img src=\"dir\"/></body></html>");
  book.write("empty.png", "");
  std::filesystem::create_directories(book / "dir");
  SourceAdder adder(u8(book / "p.html"));
  adder.set_mode(true, SourceAdder::kKindHtml);
  ASSERT_TRUE(adder.add_sources(u8(book / "p.html")));
  EXPECT_TRUE(adder.files(SourceAdder::kImage).empty());
  // The misc list is checked as well because "dir" has no image suffix and would not turn up among
  // the images.
  EXPECT_TRUE(adder.files(SourceAdder::kMisc).empty());
  ASSERT_TRUE(adder.build_archive());
  EXPECT_EQ(unzip_entry(adder.archive_path(), "p.html"),
            "<html><body><img src=\"empty.png\"/><img src=\"gone.png\"/><img "
            "src=\"dir\"/></body></html>");
}

TEST_F(SourceAdderTest, RenumbersCollidingNames) {
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> pseudonyms;
  };
  // A repeated name gets -1, -2 and so on before the suffix. If it already ends in a hyphen and a
  // number, that number is raised, so a-7 becomes a-8; x-1b does not end that way and becomes
  // x-1b-1. Names that differ only in case collide too, but each keeps its own spelling.
  const std::vector<Case> cases = {
      {{"1/a.jpg", "2/a.jpg", "3/a.jpg"}, {"image/a.jpg", "image/a-1.jpg", "image/a-2.jpg"}},
      {{"1/a-7.jpg", "2/a-7.jpg"}, {"image/a-7.jpg", "image/a-8.jpg"}},
      {{"1/x-1b.png", "2/x-1b.png"}, {"image/x-1b.png", "image/x-1b-1.png"}},
      {{"1/A.png", "2/a.PNG"}, {"image/A.png", "image/a-1.PNG"}},
  };
  for (const Case& c : cases) {
    // Each case has its own folder, since the cases share file names such as 1/a.jpg and the page
    // name p.html.
    ScratchFolder folder;
    std::string page = "<html><body>";
    for (const std::string& f : c.files) {
      folder.write(f, "image");
      page += "<img src=\"" + f + "\"/>";
    }
    folder.write("p.html", page + "</body></html>");
    SourceAdder adder(u8(folder / "p.html"));
    adder.set_mode(true, SourceAdder::kKindHtml);
    ASSERT_TRUE(adder.add_sources(u8(folder / "p.html")));
    ASSERT_TRUE(adder.build_archive());
    const std::string out = oracle(adder.archive_path());
    EXPECT_NE(out.find("\nok "), std::string::npos) << out;
    for (const std::string& p : c.pseudonyms)
      EXPECT_NE(out.find("entry " + p + "\n"), std::string::npos) << p << "\n" << out;
  }
}

TEST_F(SourceAdderTest, PlainNames) {
  // A blank is allowed in a plain name. A non-ASCII letter replaces the whole stem with the
  // pseudonym while the suffix stays, so two such files get the same name and rely on the
  // renumbering. classify() ignores the case of the suffix.
  EXPECT_EQ(SourceAdder::make_plain_name("a b.png", "pseudonym"), "a b.png");
  EXPECT_EQ(SourceAdder::make_plain_name("\xC3\xA9t\xC3\xA9.jpeg", "pseudonym"), "pseudonym.jpeg");
  EXPECT_EQ(SourceAdder::make_plain_name("\xC3\xA9", "pseudonym"), "pseudonym");
  EXPECT_EQ(SourceAdder::classify("a.XHTML"), SourceAdder::kHtml);
  EXPECT_EQ(SourceAdder::classify("a.Jpg"), SourceAdder::kImage);
  EXPECT_EQ(SourceAdder::classify("a.js"), SourceAdder::kScript);
  EXPECT_EQ(SourceAdder::classify("a.css"), SourceAdder::kCss);
  EXPECT_EQ(SourceAdder::classify("a.ncx"), SourceAdder::kXml);
  EXPECT_EQ(SourceAdder::classify("a.mp3"), SourceAdder::kMisc);
  EXPECT_STREQ(SourceAdder::category_name(9), "misc");
}

TEST_F(SourceAdderTest, RefusesReferencesOutsideTheBook) {
  // Both references name the same existing file, first by its absolute path and then by climbing
  // out of the book. substr(5) drops "/tmp/", so the second reads ../media-test-XXXXXX/secret.png,
  // which works because both scratch folders lie directly in /tmp.
  ScratchFolder outside;
  const std::string secret = outside.write("secret.png", "secret");
  book.write("p.html", "<html><body><img src=\"" + secret + "\"/><img src=\"../" +
                           outside.path().substr(5) + "/secret.png\"/></body></html>");
  SourceAdder adder(u8(book / "p.html"));
  adder.set_mode(true, SourceAdder::kKindHtml);
  // A refused reference is no failure of the packer: the call succeeds, nothing is added to the
  // images, and each of the two references leaves one warning.
  ASSERT_TRUE(adder.add_sources(u8(book / "p.html")));
  EXPECT_TRUE(adder.files(SourceAdder::kImage).empty());
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0], "warning 14211 " + secret);
}

TEST_F(SourceAdderTest, OffFailedAndOtherInputs) {
  book.write("p.html", "<html><body><img src=\"a.png\"/></body></html>");
  png("a.png");
  {
    // Without set_mode() the packer is off: each step reports success, no archive path is set, and
    // the null writer is accepted because nothing is written to it.
    SourceAdder off(u8(book / "p.html"));
    EXPECT_TRUE(off.add_sources(u8(book / "p.html")));
    EXPECT_TRUE(off.build_archive());
    EXPECT_TRUE(off.archive_path().empty());
    EXPECT_TRUE(off.write_record_header(nullptr)) << "off: nothing written";
  }
  {
    SourceAdder other(u8(book / "p.html"));
    // For this kind collecting and building report failure, yet writing the header still succeeds,
    // so the caller can go on without a source record.
    other.set_mode(true, SourceAdder::kKindPacksNothing);
    EXPECT_FALSE(other.add_sources(u8(book / "p.html")));
    EXPECT_FALSE(other.build_archive());
    EXPECT_TRUE(other.write_record_header(nullptr));
  }
  {
    SourceAdder on(u8(book / "p.html"));
    on.set_mode(true, SourceAdder::kKindHtml);
    // Here a header is due but nothing was packed. The call fails, the failure is remembered, and
    // build_archive() then refuses to run.
    EXPECT_FALSE(on.write_record_header(nullptr)) << "no record: failed";
    EXPECT_TRUE(on.failed());
    EXPECT_FALSE(on.build_archive());
  }
  // Nothing was left beside the book.
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(book.path()))
    left.push_back(e.path().filename().string());
  // A directory listing has no fixed order, so the names are sorted before the comparison.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"a.png", "p.html"}));
}

TEST_F(SourceAdderTest, FolderInputIsZippedPrivatelyAndCleanedUp) {
  book.write("book/p.opf", "<package><manifest><item href=\"c.html\"/></manifest></package>");
  book.write("book/c.html", "<html><body><img src=\"i.png\"/></body></html>");
  book.write("book/i.png", "image");
  std::string archive;
  std::string work;
  {
    SourceAdder adder(u8(book / "book"));
    adder.set_mode(true, 3);
    EXPECT_EQ(adder.get_input_kind(), 3);
    // The folder is given in addition to the package file, and before add_sources(), which then
    // already sets up the archive file checked below.
    adder.source_folder = u8(book / "book");
    ASSERT_TRUE(adder.add_sources(u8(book / "book/p.opf")));
    // rfind with position 0 tests just the start of the string, so this says that the archive path
    // does not begin with the scratch folder.
    EXPECT_EQ(adder.archive_path().rfind(book.path(), 0), std::string::npos)
        << "never beside the user's folder";
    EXPECT_TRUE(std::filesystem::exists(adder.archive_path()));
    ASSERT_TRUE(adder.build_archive());
    archive = adder.archive_path();
    const std::string out = oracle(archive);
    EXPECT_NE(out.find("entry p.opf\n"), std::string::npos) << out;
    EXPECT_NE(out.find("entry html/c.html\n"), std::string::npos) << out;
    EXPECT_NE(out.find("entry image/i.png\n"), std::string::npos) << out;
    // Bytes 8 to 11 hold the second number of the header. It is 0x2F for this folder, as for the
    // HTML book, and 0x30 in the test where the EPUB serves as its own archive.
    EXPECT_EQ(adder.record_header().substr(8, 4), std::string("\0\0\0\x2F", 4));
  }
  // The archive goes with the adder when the block ends, so its path was copied out before. The
  // user's folder must be left with its own files and no zip file beside it.
  EXPECT_FALSE(std::filesystem::exists(archive));
  EXPECT_FALSE(std::filesystem::exists(book / "book.zip"));
  EXPECT_TRUE(std::filesystem::exists(book / "book/i.png")) << "the user's files stay";
}

TEST_F(SourceAdderTest, UnchangedEpubIsItsOwnArchive) {
  book.write("unpacked/OEBPS/content.opf",
             "<package><manifest><item href=\"c.html\"/></manifest></package>");
  book.write("unpacked/OEBPS/c.html", "<html><body><img src=\"i.png\"/></body></html>");
  book.write("unpacked/OEBPS/i.png", "image");
  // The content is no readable zip file. The packer takes the book from the unpacked work folder
  // and, with no reference to change, hands back the path of the EPUB itself.
  const std::string epub = book.write("book.epub", "PK epub bytes");
  SourceAdder adder(u8(epub));
  adder.set_mode(true, SourceAdder::kKindEpub);
  adder.set_work_folder(u8(book / "unpacked"));
  ASSERT_TRUE(adder.add_sources(u8(book / "unpacked/OEBPS/content.opf")));
  ASSERT_TRUE(adder.build_archive());
  EXPECT_EQ(adder.archive_path(), epub);
  EXPECT_EQ(adder.record_header().substr(8, 4), std::string("\0\0\0\x30", 4));
}

TEST_F(SourceAdderTest, EpubWithVideoIsRewrittenAndZipped) {
  book.write("unpacked/OEBPS/content.opf",
             "<package><manifest><item href=\"c.html\"/></manifest></package>");
  book.write("unpacked/OEBPS/c.html", "<html><body><video src=\"v/clip.mp4\"/></body></html>");
  book.write("unpacked/OEBPS/v/clip.mp4", "video");
  const std::string epub = book.write("book.epub", "PK epub bytes");
  std::string archive;
  {
    SourceAdder adder(u8(epub));
    adder.set_mode(true, SourceAdder::kKindEpub);
    adder.set_work_folder(u8(book / "unpacked"));
    ASSERT_TRUE(adder.add_sources(u8(book / "unpacked/OEBPS/content.opf")));
    // The video makes the difference from the test before: its reference has to be renamed, so the
    // original EPUB no longer fits and a new archive is built from the work folder.
    adder.add_media_info(u8(book / "unpacked/OEBPS/v/clip.mp4"), 0, 36, u8("video/mp4"));
    ASSERT_TRUE(adder.build_archive());
    archive = adder.archive_path();
    EXPECT_NE(archive, epub);
    const std::string out = oracle(archive, "media/1.mp4");
    EXPECT_NE(out.find("\nok "), std::string::npos) << out;
    EXPECT_EQ(out.find("clip.mp4"), std::string::npos) << out;
    // Files of an EPUB keep their folders, unlike those of an HTML book, which are sorted by kind.
    // From OEBPS/c.html the reference must therefore climb one step, and the number 0 gives
    // media/1.mp4.
    EXPECT_NE(unzip_entry(archive, "OEBPS/c.html").find("src=\"../media/1.mp4\""),
              std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(archive));
}

}  // namespace

namespace {

TEST(SourceAdderSample, PacksTheSampleBook) {
  const std::string book = std::string(TEST_DATA_DIR) + "/../../samples/lantern-keeper";
  // Resolves the ".." steps, so the input, the source folder and the package file all share one
  // plain path. It throws if the folder does not exist, which fails the test.
  const std::string folder = std::filesystem::canonical(book).string();
  SourceAdder adder(u8(folder));
  adder.set_mode(true, 3);
  adder.source_folder = u8(folder);
  ASSERT_TRUE(adder.add_sources(u8(folder + "/lantern-keeper.opf")));
  ASSERT_TRUE(adder.build_archive());
  const std::string out = oracle(adder.archive_path());
  EXPECT_NE(out.find("\nok 7 "), std::string::npos) << out;
  EXPECT_NE(out.find("entry lantern-keeper.opf\n"), std::string::npos) << out;
  // The oracle prints the packed file and then the entry it refers to, named from the root of the
  // archive and not relative to html/.
  EXPECT_NE(out.find("ref html/chapter1.xhtml image/cover.png\n"), std::string::npos) << out;
}

}  // namespace

namespace {

// Every corpus book, unpacked, packed from its package document as the
// converter packs it: zipfile reads each entry and every reference of a
// packed HTML or CSS entry names an entry of the archive.
TEST(SourceAdderCorpus, PackedBooksKeepTheirReferences) {
  const std::string corpus = testsupport::book_corpus_dir();
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  ScratchFolder folder;
  // In the script below the dots around the group in the pattern match the quote marks of the
  // attribute, and [:-5] cuts ".epub" off the file name to get the folder name.
  const std::string python = testsupport::quoted(PYTHON3_EXECUTABLE);
  // One run unpacks every book into its own folder and prints its package path.
  const testsupport::CommandRun unpacked = testsupport::run_command(
      python +
      " -c \"import glob,os,re,sys,zipfile\n"
      "for b in sorted(glob.glob(os.path.join(sys.argv[1], '*.epub'))):\n"
      "  z = zipfile.ZipFile(b)\n"
      "  p = re.search(r'full-path=.([^\\\"]+).', "
      "z.read('META-INF/container.xml').decode()).group(1)\n"
      "  d = os.path.join(sys.argv[2], os.path.basename(b)[:-5])\n"
      "  z.extractall(d); print(os.path.join(d, p))\" " +
      testsupport::quoted(corpus) + " " + testsupport::quoted(folder.path()));
  ASSERT_EQ(unpacked.status, 0) << unpacked.out;
  size_t books = 0;
  // Walks through the output line by line. If the last line has no newline, end is npos: substr
  // then takes the rest, and at moves to the size, which ends the loop.
  for (size_t at = 0; at < unpacked.out.size();) {
    const size_t end = unpacked.out.find('\n', at);
    const std::string opf = unpacked.out.substr(at, end - at);
    at = end == std::string::npos ? unpacked.out.size() : end + 1;
    if (opf.empty()) continue;
    // The archive is written next to the package file, inside the scratch folder, and is removed
    // with it.
    const std::string archive = opf + ".zip";
    const testsupport::CommandRun packed = testsupport::run_command(
        testsupport::quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") + " srcpack " +
        testsupport::quoted(opf) + " " + testsupport::quoted(archive));
    // These checks do not stop the test, so one bad book does not hide the results of the others;
    // each message names the book.
    EXPECT_EQ(packed.status, 0) << opf << "\n" << packed.out;
    const std::string out = oracle(archive);
    EXPECT_NE(out.find("\nok "), std::string::npos) << opf << "\n" << out;
    ++books;
  }
  // A corpus folder that exists but holds no books must fail here, as the loop would otherwise
  // pass without checking anything.
  EXPECT_GT(books, 0u);
}

}  // namespace
