// The small entry functions: source kinds by extension, and the style-sheet
// check mode that writes "dump.css" beside the sheet.
#include <gtest/gtest.h>

#include <string>

#include "GeneratorTestSupport.h"
#include "TavoGenTestSupport.h"
#include "converter/generator/EntryFunctions.h"
#include "converter/generator/GeneratorEntryPoints.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using gentest::u8;

// The last extension of the file name decides, whatever its case: "page.html.txt" counts as txt,
// and the dot in the folder "/b.html/" is ignored. The two functions are checked apart because
// they disagree: xml has kind 0 without being an HTML extension, and xht is the reverse with kind
// 1.
TEST(SourceKind, ByExtension) {
  struct Case {
    const char* path;
    int32_t kind;
    bool html_extension;
  };
  const Case cases[] = {
      {"/b/page.html", 0, true},
      {"/b/PAGE.HTM", 0, true},
      {"/b/page.XHTML", 0, true},
      {"/b/page.xml", 0, false},
      // An xht page is an HTML input but is copied as it is.
      {"/b/page.xht", 1, true},
      {"/b/page.asp", 2, false},
      {"/b/page.ASP", 2, false},
      {"/b/notes.txt", 1, false},
      {"/b/page.html.txt", 1, false},
      {"/b.html/readme", 1, false},
      {"/b/noext", 1, false},
      {"/b/.html", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(f_get_source_kind(u8(c.path)), c.kind);
    EXPECT_EQ(f_is_html_extension(u8(c.path)), c.html_extension);
  }
}

// A UTF-16 mark and a NUL: the sheet cannot be loaded as text.
const std::string kUnreadable("\xff\xfe\x00garbage{", 11);

// The dump file must exist after each call, even when the sheet is missing or cannot be loaded;
// only the return value tells those cases from an empty sheet.
TEST(DumpCss, RulesWrittenBesideTheSheet) {
  struct Case {
    const char* what;
    bool exists;
    std::string sheet;
    bool parsed;
    const char* dump_holds;  // "" for an empty dump
  };
  // Rules are written in a fixed layout with CRLF line ends, a tab before each declaration and no
  // space after the colon, so "font-weight: bold" comes out as "font-weight:bold;".
  const Case cases[] = {
      {"two rules", true, "p { color: red; margin: 0 }\nh1 { font-weight: bold }\n", true,
       "h1\r\n{\r\n\tfont-weight:bold;\r\n}\r\n"},
      {"an empty sheet", true, "", true, ""},
      {"a sheet that cannot be loaded", true, kUnreadable, false, ""},
      {"no sheet at all", false, "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gentest::ScratchDir dir;
    if (c.exists) gentest::write_file(dir.file("sheet.css"), c.sheet);
    EXPECT_EQ(f_dump_css(u8(dir.file("sheet.css"))), c.parsed);
    ASSERT_TRUE(gentest::file_exists(dir.file("dump.css")));
    const std::string dump = gentest::read_file(dir.file("dump.css"));
    // An empty string is found in any text, so searching for it would prove nothing; an empty dump
    // is compared whole instead.
    if (c.dump_holds[0] == '\0')
      EXPECT_EQ(dump, "");
    else
      EXPECT_NE(dump.find(c.dump_holds), std::string::npos) << dump;
  }
}

// The program runs inside the scratch folder because it gets the sheet by its bare name and the
// dump is looked for there. Exit code 2 covers both a sheet that cannot be loaded and a dump that
// cannot be written.
TEST(DumpCss, ProgramExitCodes) {
  struct Case {
    const char* what;
    std::string sheet;
    bool dump_blocked;  // a folder takes the dump's name: it cannot be written
    int exit_code;
  };
  const Case cases[] = {
      {"a good sheet", "p { color: red }", false, 0},
      {"a sheet that cannot be loaded", kUnreadable, false, 2},
      {"a good sheet whose dump cannot be written", "p { color: red }", true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gentest::ScratchDir dir;
    gentest::write_file(dir.file("style.css"), c.sheet);
    if (c.dump_blocked) {
      ASSERT_EQ(system(("mkdir '" + dir.file("dump.css") + "'").c_str()), 0);
    }
    const testsupport::CommandRun run =
        testsupport::run_command("cd " + testsupport::quoted(dir.path()) + " && " +
                                 testsupport::quoted(TOMEFORGE_PROGRAM) + " style.css");
    EXPECT_EQ(run.status, c.exit_code) << run.out;
    EXPECT_TRUE(gentest::file_exists(dir.file("dump.css")));
    if (c.dump_blocked) {
      // Message 3005 tells the blocked dump apart from the unloadable sheet, which ends with the
      // same exit code.
      EXPECT_NE(run.out.find("3005"), std::string::npos) << run.out;
    }
  }
}

}  // namespace
