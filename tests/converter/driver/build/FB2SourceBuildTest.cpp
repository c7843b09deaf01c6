// FB2 sources in zip archives through the program: a book that declares
// entities and whose archive's name holds an apostrophe converts without a
// warning, the files the importer generated packed with the sources; a
// source whose entities expand without end, or that names an external
// document type definition, fails with the converter's errors, fetching
// nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "converter/driver/build/PackageBuildSupport.h"
#include "converter/importers/FB2TestSupport.h"

namespace {

using namespace buildtest;

// A shell word of any text, apostrophes included.
std::string shell_word(const std::string& text) {
  // Inside single quotes the shell treats every character literally, but a single quote cannot be
  // escaped there. Each apostrophe therefore closes the quotes, adds an escaped one and reopens
  // them: O'Brien.zip becomes 'O'\''Brien.zip'.
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The pieces go in unescaped, so entity references in body reach the parser as references. doctype
// lands between the XML declaration and the root element, and may be empty. The coverpage link
// #cover.jpg must keep matching the id of the binary element.
std::string fb2_book(const std::string& doctype, const std::string& body,
                     const std::string& cover_base64) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype +
         "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
         "xmlns:l=\"http://www.w3.org/1999/xlink\">\n"
         "<description><title-info><genre>sf</genre><author><first-name>Ada</first-name>"
         "<last-name>Lune</last-name></author><book-title>The Lamp</book-title>"
         "<coverpage><image l:href=\"#cover.jpg\"/></coverpage><lang>en</lang></title-info>"
         "<document-info><author><nickname>maker</nickname></author><date>2020</date>"
         "<id>doc-1</id><version>1.0</version></document-info></description>\n"
         "<body><section><title><p>One</p></title><p>" +
         body +
         "</p></section></body>\n"
         "<binary id=\"cover.jpg\" content-type=\"image/jpeg\">" +
         cover_base64 + "</binary>\n</FictionBook>\n";
}

// A 600 x 800 JPEG cover, base64-encoded (ImageMagick draws it).
std::string cover_base64(const Scratch& scratch) {
  const std::string jpeg = scratch.path() + "/cover.jpg";
  // base64 runs only when convert succeeds, and -w0 keeps its output on one unwrapped line. The
  // redirection covers convert alone, so its messages land in out and explain a failure.
  const testsupport::CommandRun made =
      run_command("convert -size 600x800 gradient:navy-gold " + quoted(jpeg) +
                  " 2>&1 && base64 -w0 " + quoted(jpeg));
  // A function that returns a value cannot use ASSERT_EQ, so after a failure the caller carries on
  // with whatever text was printed.
  EXPECT_EQ(made.status, 0) << made.out;
  return made.out;
}

// Zips the FB2 text as NAME.fb2 into ARCHIVE in the scratch folder and
// converts it there; the program's output and exit code.
testsupport::CommandRun convert_zip(const Scratch& scratch, const std::string& archive,
                                    const std::string& fb2) {
  // The folder takes the archive's name, so two archives in one scratch folder keep separate
  // sources. It also takes over any apostrophe, hence shell_word below.
  const std::string folder = scratch.path() + "/src-" + archive;
  write_file(folder + "/book.fb2", fb2);
  // Zipping from inside the folder stores the entry as plain book.fb2, without a path.
  const testsupport::CommandRun zip =
      run_command("cd " + shell_word(folder) + " && zip -q " +
                  shell_word(scratch.path() + "/" + archive) + " book.fb2 2>&1");
  EXPECT_EQ(zip.status, 0) << zip.out;
  return run_command("cd " + quoted(scratch.path()) + " && TMPDIR=" + quoted(scratch.path()) + " " +
                     quoted(TOMEFORGE_PROGRAM) + " " + shell_word(archive) + " -o out.tavo 2>&1");
}

TEST(FB2SourceBuild, EntitiesAndAnApostropheInTheNameConvertWithoutWarning) {
  Scratch scratch;
  // With an empty path the names built below would start at the file system's root, so the test
  // stops here.
  ASSERT_FALSE(scratch.path().empty());
  const std::string cover = cover_base64(scratch);
  // One entity refers to another: &who; gives Ada&nbsp;Lune, whose &nbsp; gives character 160,
  // which is the bytes C2 A0 in the UTF-8 text checked below.
  const std::string doctype =
      "<!DOCTYPE FictionBook [<!ENTITY nbsp \"&#160;\"><!ENTITY who \"Ada&nbsp;Lune\">]>\n";
  const testsupport::CommandRun run =
      convert_zip(scratch, "O'Brien.zip", fb2_book(doctype, "Lamps by &who;.", cover));
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.find("Warning("), std::string::npos) << run.out;
  const std::string book = scratch.path() + "/out.tavo";
  ASSERT_TRUE(std::filesystem::is_regular_file(book)) << run.out;
  const std::string text = bookdump("text " + quoted(book));
  EXPECT_NE(text.find("Lamps by Ada\xC2\xA0Lune."), std::string::npos) << text;
  // The generated files are packed with the archive itself.
  const std::string names =
      run_command(quoted(PYTHON3_EXECUTABLE) +
                  " -c 'import io,struct,sys,zipfile\n"
                  "d=open(sys.argv[1],\"rb\").read()\n"
                  "n=struct.unpack(\">H\",d[76:78])[0]\n"
                  "o=[struct.unpack(\">I\",d[78+8*i:82+8*i])[0] for i in range(n)]+[len(d)]\n"
                  "r=[d[o[i]:o[i+1]] for i in range(n) if d[o[i]:o[i]+4]==b\"SRCS\"]\n"
                  "print(\" \".join(sorted(zipfile.ZipFile(io.BytesIO(r[0][16:])).namelist())))' " +
                  quoted(book))
          .out;
  // The script reads the record count at byte 76 and the 8-byte record entries from byte 78, takes
  // the first record starting with SRCS, skips its 16-byte header and opens the rest as a zip.
  // Sorting makes the list independent of packing order.
  EXPECT_EQ(names,
            "content.opf css/default_fb2.css html/fb2.html html/nav.html image/cover.jpg.jpeg "
            "misc/O'Brien.zip\n");
}

TEST(FB2SourceBuild, EndlessEntitiesAndExternalDefinitionsFailFetchingNothing) {
  Scratch scratch;
  ASSERT_FALSE(scratch.path().empty());
  const std::string cover = cover_base64(scratch);
  fb2_test::Listener listener;
  std::string laughs = "<!DOCTYPE FictionBook [<!ENTITY a \"lol\">";
  // Each entity from b to k holds ten references to the one before it, so b is ten times "lol" and
  // &k; would expand to 10^10 copies, about 30 GB, from a very short source.
  for (char c = 'b'; c <= 'k'; ++c) {
    std::string refs;
    for (int i = 0; i < 10; ++i) refs += std::string("&") + static_cast<char>(c - 1) + ";";
    laughs += std::string("<!ENTITY ") + c + " \"" + refs + "\">";
  }
  laughs += "]>\n";
  const struct {
    const char* archive;
    std::string fb2;
  } cases[] = {
      {"laughs.zip", fb2_book(laughs, "&k;", cover)},
      {"dtd.zip", fb2_book("<!DOCTYPE FictionBook SYSTEM \"" + listener.url("fb.dtd") + "\">\n",
                           "plain", cover)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    const testsupport::CommandRun run = convert_zip(scratch, c.archive, c.fb2);
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_NE(run.out.find("Error(fb2processor):E36001:"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Error(fb2processor):E36003:"), std::string::npos) << run.out;
    // Both cases share the scratch folder, so a book left by the first would also fail this check
    // in the second.
    EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/out.tavo"));
    EXPECT_FALSE(listener.contacted());
  }
}

}  // namespace
