// An EPUB converted through the program: its package may reach files
// beside its own folder inside the unpacked archive, never outside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "converter/driver/build/PackageBuildSupport.h"

namespace {

using namespace buildtest;

const char kContainer[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
    "<rootfiles><rootfile full-path=\"OEBPS/content.opf\" "
    "media-type=\"application/oebps-package+xml\"/></rootfiles></container>";

// A package in OEBPS/ whose chapter lies in Text/ beside it, and whose
// second spine item names a file above the archive's root.
std::string package() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\" unique-identifier=\"id\">"
         "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
         "<dc:title>Folders</dc:title><dc:language>en</dc:language>"
         "<dc:identifier id=\"id\">folders-1</dc:identifier></metadata>"
         "<manifest>"
         "<item id=\"ch\" href=\"../Text/chapter.xhtml\" media-type=\"application/xhtml+xml\"/>"
         "<item id=\"out\" href=\"../../outside.xhtml\" media-type=\"application/xhtml+xml\"/>"
         "</manifest>"
         "<spine><itemref idref=\"ch\"/><itemref idref=\"out\"/></spine></package>\n";
}

std::string page(const char* words) {
  return std::string(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head>"
             "<body><p>") +
         words + "</p></body></html>\n";
}

TEST(EpubBookFolder, FilesBesideThePackageConvertAndFilesOutsideTheArchiveAreRefused) {
  Scratch scratch;
  ASSERT_FALSE(scratch.path().empty());
  const std::string book = scratch.path() + "/book";
  write_file(book + "/mimetype", "application/epub+zip");
  write_file(book + "/META-INF/container.xml", kContainer);
  write_file(book + "/OEBPS/content.opf", package());
  write_file(book + "/Text/chapter.xhtml", page("Lanterns along the quay"));
  // The archive is unpacked into a folder of tmp: the second item names
  // this file, one level above the unpack folder.
  const std::string tmp = scratch.path() + "/tmp";
  write_file(tmp + "/outside.xhtml", page("Secret neighbouring words"));
  const std::string epub = scratch.path() + "/folders.epub";
  const testsupport::CommandRun zip =
      run_command(quoted(PYTHON3_EXECUTABLE) +
                  " -c 'import os,sys,zipfile\n"
                  "os.chdir(sys.argv[2])\n"
                  "z=zipfile.ZipFile(sys.argv[1],\"w\")\n"
                  "z.write(\"mimetype\")\n"
                  "[z.write(os.path.join(d,f),compress_type=zipfile.ZIP_DEFLATED) "
                  "for d in (\"META-INF\",\"OEBPS\",\"Text\") for f in os.listdir(d)]' " +
                  quoted(epub) + " " + quoted(book) + " 2>&1");
  ASSERT_EQ(zip.status, 0) << zip.out;

  const testsupport::CommandRun run =
      run_command("TMPDIR=" + quoted(tmp) + " " + quoted(TOMEFORGE_PROGRAM) + " " + quoted(epub) +
                  " -o folders.tavo 2>&1");
  EXPECT_TRUE(run.status == 0 || run.status == 1) << run.out;
  EXPECT_NE(run.out.find("W14211"), std::string::npos) << run.out;
  const std::string out = scratch.path() + "/folders.tavo";
  ASSERT_TRUE(std::filesystem::is_regular_file(out)) << run.out;
  const std::string text = bookdump("text " + quoted(out));
  EXPECT_NE(text.find("Lanterns along the quay"), std::string::npos) << text;
  EXPECT_EQ(text.find("Secret neighbouring words"), std::string::npos) << text;
}

}  // namespace
