// The entries of EPUB, zip and folder inputs: what they hand to the package
// build (replaced here by a recorder), the messages they raise, which work
// folders they leave behind, and the same through the tomeforge program.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Unicode/FilenameString.h"
#include "converter/driver/DriverEntryPoints.h"
#include "converter/importers/FB2TestSupport.h"
#include "converter/importers/FileResolver.h"
#include "converter/startup/CliTestSupport.h"
#include "converter/startup/ConversionOptions.h"
#include "converter/startup/Platform.h"
#include "converter/startup/TomeforgeErrorHandler.h"
#include "support/MessageLog.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using fb2_test::exists;
using fb2_test::read_file;
using fb2_test::Scratch;
using fb2_test::u8;
using fb2_test::utf8;
using fb2_test::write_file;
using Files = std::map<std::string, std::string>;

// Cuts at the last slash: "/tmp/w/OEBPS/content.opf" gives "/tmp/w/OEBPS". A path without a slash
// comes back whole, since find_last_of then gives npos.
std::string folder_of(const std::string& path) {
  return path.substr(0, path.find_last_of('/'));
}

// The names in a folder.
std::vector<std::string> entries_of(const std::string& folder) {
  std::vector<std::string> names;
  // A folder that cannot be opened gives an empty list, just as an empty one does.
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* e = readdir(dir))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
        names.push_back(e->d_name);
    closedir(dir);
  }
  return names;
}

// ---- Fixtures -------------------------------------------------------------------------------

// A zip archive of the files, made with Python's zipfile.
void make_zip(const std::string& path, const Files& files) {
  // One line per file: the name, a tab, then the content as hex digits. Hex keeps tabs and line
  // breaks of the content out of this line format, so a file may hold any bytes; names, written as
  // they are, must have neither.
  std::string listing;
  for (const auto& [name, data] : files) {
    static const char kHex[] = "0123456789abcdef";
    listing += name + "\t";
    for (const unsigned char c : data) {
      // High half first, then low: 'A' (0x41) becomes "41". The loop variable is unsigned char
      // because a negative char would index before kHex.
      listing += kHex[c >> 4];
      listing += kHex[c & 15];
    }
    listing += "\n";
  }
  write_file(path + ".listing", listing);
  // The script splits at the first tab only and turns the hex back into bytes. An empty file is a
  // name, a tab and nothing more, which gives an empty entry.
  write_file(path + ".py",
             "import sys,zipfile\n"
             "z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
             "for line in open(sys.argv[2]).read().splitlines():\n"
             "  name,data=line.split('\\t',1)\n"
             "  z.writestr(name,bytes.fromhex(data))\n"
             "z.close()\n");
  // The paths stand in single quotes, so the path must not contain one. Python's error text is
  // joined to its output, so that a failure below shows it.
  const auto made = testsupport::run_command("'" + std::string(PYTHON3_EXECUTABLE) + "' '" + path +
                                             ".py' '" + path + "' '" + path + ".listing' 2>&1");
  // A failed assertion leaves only this helper, not the calling test, which goes on without a
  // proper archive; gtest also requires the helper to return void for this.
  ASSERT_EQ(made.status, 0) << made.out;
  std::remove((path + ".listing").c_str());
  std::remove((path + ".py").c_str());
}

// Creates the folder and below it the parents of each file, from the outside in, because mkdir
// makes one level at a time: "a/b/c.txt" makes PATH/a, then PATH/a/b. Failures of mkdir are
// ignored, as several files may share a parent. An empty map makes nothing, not even the folder.
void make_folder(const std::string& path, const Files& files) {
  for (const auto& [name, data] : files) {
    const std::string file = path + "/" + name;
    std::string made = path;
    mkdir(made.c_str(), 0755);
    for (std::size_t slash = name.find('/'); slash != std::string::npos;
         slash = name.find('/', slash + 1))
      mkdir((path + "/" + name.substr(0, slash)).c_str(), 0755);
    write_file(file, data);
  }
}

// The full-path here has to agree with the package entry in epub_files and with the package path
// that the EPUB tests expect below the work folder.
const char kContainer[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
    "<rootfiles><rootfile full-path=\"OEBPS/content.opf\" "
    "media-type=\"application/oebps-package+xml\"/></rootfiles></container>";

Files epub_files() {
  return {{"mimetype", "application/epub+zip"},
          {"META-INF/container.xml", kContainer},
          {"OEBPS/content.opf", "<package/>"},
          {"OEBPS/ch1.html", "<html><body><p>One</p></body></html>"}};
}

std::string fb2_book() {
  return fb2_test::fb2_document(fb2_test::simple_title_info(),
                                "<body><section><p>Hello lamp.</p></section></body>");
}

// Object id "o1" links the flow to its entry in the object table, whose src names t1.xml. The
// archive cases therefore store this text as main.xml with xmdf_text beside it as t1.xml.
std::string xmdf_main() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE bvf SYSTEM \"xmdf.dtd\">\n<bvf version=\"1.0\">\n"
         "<book_info><title_info><title>T</title></title_info></book_info>\n"
         "<body_module><flow_type_body><flow_data flow_id=\"f1\" body_id=\"o1\"/>"
         "</flow_type_body></body_module>\n"
         "<parts_module><object_table><dynamic_text_object_entry object_id=\"o1\" "
         "src=\"t1.xml\" type=\"text/x-bvf-text\"/></object_table></parts_module>\n</bvf>\n";
}

// The words "Hello page." are what the archive test looks for in the page loaded through the
// resolver.
std::string xmdf_text() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE text_data SYSTEM \"text.dtd\">\n"
         "<text_data><text_body><p>Hello page.</p></text_body></text_data>\n";
}

// ---- The package build's stand-in -----------------------------------------------------------

struct BuildCall {
  int calls = 0;
  std::string package;
  // Noted during the call, because the work folder is gone once the entry returns and a later
  // check would find nothing.
  bool package_exists = false;
  std::string book_folder;
  bool has_resolver = false;
  std::string page;  // the text object "t1" as the options' resolver loads it
};

BuildCall g_build;
int g_build_result = 0;

int recording_build(const String& package_path, ConversionOptions* options) {
  ++g_build.calls;
  g_build.package = utf8(package_path);
  g_build.package_exists = exists(g_build.package);
  g_build.book_folder = utf8(options->book_folder);
  // The resolver has to be tried here, while the build runs: after the entry returns, the options
  // no longer hold it. The page is asked for as t1.htm beside the package, and a failed load
  // leaves the recorded page empty, which the archive test then notices.
  if (FileResolver* resolver = options->file_resolver) {
    g_build.has_resolver = true;
    String text;
    const FilenameString page(u8(folder_of(g_build.package) + "/t1.htm"));
    if (resolver->load(page, text) == 0) g_build.page = utf8(text);
  }
  return g_build_result;
}

// Reports the package as the build reports a file it cannot load.
int reporting_build(const String& package_path, ConversionOptions* options) {
  // The path is registered first, because the error carries only the id; the printed message gets
  // its "in file:" name through it.
  const int id = Error::register_name(package_path, Error::PERSIST_SHORT);
  Error report;
  report.set_error(21022, static_cast<uint32_t>(id));
  // Recording goes on as usual, so the test can compare the printed name with the recorded path,
  // and the reported error does not change the result.
  return recording_build(package_path, options);
}

// The package build replaced by the recorder, and temporary folders made in
// a folder of the test's own.
class Entries : public ::testing::Test {
 protected:
  // The work folders get an empty folder of their own inside the scratch folder, so whatever
  // leftovers() finds there was left by the entry under test. If the assertion fails, gtest skips
  // the test body but still runs TearDown.
  void SetUp() override {
    previous_build_ = f_set_entry_package_build(recording_build);
    g_build = BuildCall();
    g_build_result = 0;
    tmp_ = scratch_ / "tmp";
    mkdir(tmp_.c_str(), 0700);
    ASSERT_TRUE(f_set_temporary_base(tmp_.c_str()));
  }
  void TearDown() override {
    f_set_entry_package_build(previous_build_);
    EXPECT_FALSE(f_set_temporary_base(""));  // forgets the base
  }

  std::vector<std::string> leftovers() const { return entries_of(tmp_); }

  Scratch scratch_;
  std::string tmp_;
  ConversionOptions options_;
  PackageBuildFunction previous_build_ = nullptr;
};

// Every expected line appears, in this order, among the lines.
void expect_in_order(const std::vector<std::string>& lines,
                     const std::vector<std::string>& expected) {
  // The position only moves forward, and other lines may stand between the expected ones. For
  // "info 1053", "x", "error 21025", expecting the first and the last passes, the reverse order
  // fails. After one missing line the position is at the end, so every later expected line is
  // reported too.
  std::size_t at = 0;
  for (const std::string& want : expected) {
    while (at < lines.size() && lines[at] != want) ++at;
    EXPECT_LT(at, lines.size()) << "missing or out of order: " << want;
  }
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// ---- EPUB -----------------------------------------------------------------------------------

TEST_F(Entries, EpubIsUnpackedBuiltAndItsWorkFolderRemoved) {
  enum Source { kNotAZip, kZipWithoutPackage, kBook };
  const struct {
    const char* name;
    Source source;
    int build_result;
    int result;
  } kCases[] = {
      {"not_a_zip", kNotAZip, 0, 2}, {"without_package", kZipWithoutPackage, 0, 2},
      {"book_built", kBook, 0, 0},   {"book_with_warnings", kBook, 1, 1},
      {"book_failed", kBook, 2, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new record for each case, so that the count of calls below belongs to this case alone.
    g_build = BuildCall();
    g_build_result = c.build_result;
    const std::string epub = scratch_ / (std::string(c.name) + ".epub");
    if (c.source == kNotAZip) write_file(epub, "not a zip archive");
    if (c.source == kZipWithoutPackage) make_zip(epub, {{"a.txt", "text"}});
    if (c.source == kBook) make_zip(epub, epub_files());
    testsupport::MessageLog log;

    EXPECT_EQ(f_build_from_epub(u8(epub), &options_), c.result);

    if (c.source == kBook) {
      EXPECT_EQ(g_build.calls, 1);
      // rfind with start 0 can match only at the very beginning, so this tests a prefix: the work
      // folder lies directly in the test's temporary folder and its name starts with "tavo-".
      EXPECT_EQ(g_build.book_folder.rfind(tmp_ + "/tavo-", 0), 0u) << g_build.book_folder;
      EXPECT_EQ(g_build.package, g_build.book_folder + "/OEBPS/content.opf");
      EXPECT_TRUE(g_build.package_exists);
      EXPECT_EQ(log.lines, std::vector<std::string>{"info 1048"});
    } else {
      EXPECT_EQ(g_build.calls, 0);
      EXPECT_EQ(log.lines, (std::vector<std::string>{"info 1048", "error 21017 " + epub}));
    }
    // Checked for every outcome, including a failed build. The streamed front() is evaluated only
    // when the expectation fails, so it never runs on an empty list.
    EXPECT_TRUE(leftovers().empty()) << leftovers().front();
  }
}

// With the relative-paths flag, the unpack folder is the message base: a
// file of the EPUB is named by its path inside the book.
TEST_F(Entries, EpubFilesAreNamedRelativeToTheUnpackFolder) {
  // Replaces the recorder that SetUp installed; the returned function is dropped, because
  // previous_build_ already holds the one to restore.
  f_set_entry_package_build(reporting_build);
  const std::string epub = scratch_ / "book.epub";
  make_zip(epub, epub_files());
  for (const uint8_t flag : {1, 0}) {
    SCOPED_TRACE(static_cast<int>(flag));
    options_.message_path_flag = flag;
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
      // A fresh handler: the first base path a handler is given stays.
      TomeforgeErrorHandler handler(kLanguageEnglish, out);
      EXPECT_EQ(f_build_from_epub(u8(epub), &options_), 0);
    }
    // The same stream was just written, and C requires a repositioning between writing and reading
    // it; this also goes back to the first byte.
    std::rewind(out);
    std::string printed;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
      printed.append(buffer, n);
    std::fclose(out);
    // With flag 1 the name is the path inside the book, with flag 0 the full path in the work
    // folder. As "in file: " must stand directly before the name, a full path cannot pass for the
    // relative one.
    const std::string named = flag ? "OEBPS/content.opf" : g_build.package;
    EXPECT_NE(printed.find("E21022:"), std::string::npos) << printed;
    EXPECT_NE(printed.find("in file: " + named + "\r\n"), std::string::npos) << printed;
  }
}

// ---- Zip files and folders ------------------------------------------------------------------

TEST_F(Entries, ArchiveFindsItsSourceAndKeepsOnlyWhatIsAskedFor) {
  enum Kind { kZip, kFolder };
  const struct {
    const char* name;  // the source's name in the scratch folder
    Kind kind;
    Files files;
    bool intermediate_only;
    int result;
    std::vector<std::string> messages;  // in this order ("@" is the source path)
    const char* package;                // handed to the build, inside the book folder; "" none
    const char* kept;                   // a file that stays, relative to the scratch folder
  } kCases[] = {
      {"plain.ZIP",
       kZip,
       {{"a.txt", "text"}},
       false,
       2,
       {"info 1053", "error 21025", "error 21021 @"},
       "",
       ""},
      {"notes", kFolder, {{"a.txt", "text"}}, false, 2, {"error 21025", "error 21021 @"}, "", ""},
      {"story.zip", kZip, {{"story.fb2", fb2_book()}}, false, 0, {"info 1053"}, "content.opf", ""},
      // The FB2 file below the unpack folder: the whole folder still goes.
      {"deep.Zip",
       kZip,
       {{"sub/story.fb2", fb2_book()}},
       false,
       0,
       {"info 1053"},
       "sub/content.opf",
       ""},
      {"kept.zip",
       kZip,
       {{"kept.fb2", fb2_book()}},
       true,
       0,
       {"info 1053", "info 17002"},
       "",
       "kept.zip_dump/content.opf"},
      {"broken.zip",
       kZip,
       {{"broken.fb2", "<FictionBook>not closed"}},
       false,
       2,
       {"info 1053", "error 36003 @"},
       "",
       ""},
      {"book.zip",
       kZip,
       {{"main.xml", xmdf_main()}, {"t1.xml", xmdf_text()}},
       false,
       0,
       {"info 1053"},
       "current_content.opf",
       ""},
      {"xbook",
       kFolder,
       {{"main.xml", xmdf_main()}, {"t1.xml", xmdf_text()}},
       false,
       0,
       {},
       "current_content.opf",
       ""},
      {"only.zip",
       kZip,
       {{"main.xml", xmdf_main()}, {"t1.xml", xmdf_text()}},
       true,
       0,
       {"info 1053", "info 16002"},
       "",
       "only.zip_dump/t1.htm"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // g_build_result keeps the 0 from SetUp throughout, so a result of 2 in the table comes from
    // the entry and not from the build.
    g_build = BuildCall();
    const std::string source = scratch_ / c.name;
    if (c.kind == kZip) make_zip(source, c.files);
    if (c.kind == kFolder) make_folder(source, c.files);
    // Fresh options, so that neither the flag nor anything an entry sets carries over into the
    // next case.
    options_ = ConversionOptions();
    options_.intermediate_only = c.intermediate_only ? 1 : 0;
    testsupport::MessageLog log;

    EXPECT_EQ(f_build_from_archive(u8(source), &options_), c.result) << joined(log.lines);

    // Fills in the source path: "error 21021 @" becomes "error 21021 " followed by the path.
    // Reading the last character requires that no message in the table is empty.
    std::vector<std::string> messages;
    for (const std::string& m : c.messages)
      messages.push_back(m.back() == '@' ? m.substr(0, m.size() - 1) + source : m);
    expect_in_order(log.lines, messages);
    // The ordered check lets extra lines through, so the unpacking message, which belongs to zip
    // sources only, needs its own check for folders.
    if (c.kind == kFolder) {
      EXPECT_TRUE(log.with("info 1053").empty());
    }
    if (c.package[0] != '\0') {
      ASSERT_EQ(g_build.calls, 1) << joined(log.lines);
      // The book folder is the top of the work folder even when the source lies deeper: for
      // deep.Zip the package is BOOK_FOLDER/sub/content.opf.
      EXPECT_EQ(g_build.package, g_build.book_folder + "/" + c.package);
      EXPECT_TRUE(g_build.package_exists);
      // The package name tells the two source formats apart. Only the XMDF cases must hand over a
      // resolver, through which the page text is loaded; the FB2 cases must come without one.
      const bool xmdf = std::string(c.package) == "current_content.opf";
      EXPECT_EQ(g_build.has_resolver, xmdf);
      if (xmdf) {
        EXPECT_NE(g_build.page.find("Hello page."), std::string::npos) << g_build.page;
      }
    } else {
      EXPECT_EQ(g_build.calls, 0);
    }
    // The options outlive the call, so the resolver that the build saw must not stay set in them.
    EXPECT_EQ(options_.file_resolver, nullptr);
    // What is kept lies in a folder named after the source plus "_dump", beside the source and
    // outside the temporary folder, so the check for leftovers still holds.
    if (c.kept[0] != '\0') {
      EXPECT_TRUE(exists(scratch_ / c.kept));
    }
    EXPECT_TRUE(leftovers().empty()) << leftovers().front();
    // A case that failed to clean up does not fail the next ones.
    for (const std::string& name : leftovers()) std::filesystem::remove_all(tmp_ + "/" + name);
  }
}

// ---- The program ----------------------------------------------------------------------------

// tomeforge reaches the entries: an EPUB, a zip and a folder, with the
// program's messages and exit code; no work folder stays in TMPDIR.
TEST(EntriesProgram, TomeforgeConvertsThroughTheEntries) {
  Scratch scratch;
  const std::string tmp = scratch / "tmp";
  mkdir(tmp.c_str(), 0700);
  write_file(scratch / "BOOK.EPUB", "not a zip archive");
  make_zip(scratch / "plain.ZIP", {{"a.txt", "text"}});
  make_zip(scratch / "story.zip", {{"story.fb2", fb2_book()}});
  make_folder(scratch / "notes", {{"a.txt", "text"}});
  const struct {
    std::vector<std::string> args;
    int exit_code;
    std::vector<std::string> printed;
    const char* kept;
  } kCases[] = {
      {{"BOOK.EPUB"},
       2,
       {"Error(tavogen):E21017: Problem while unpacking EPUB file.\r\n      in file: " +
        scratch.path + "/BOOK.EPUB\r\n"},
       ""},
      {{"plain.ZIP"},
       2,
       {"Info(tavogen):I1053: Unpacking Zip file\r\n",
        "Error(tavogen):E21025: Expected format file not found. \r\n",
        "Error(tavogen):E21021: Problem while unpacking input file - \r\n      in file: " +
            scratch.path + "/plain.ZIP\r\n"},
       ""},
      {{"notes"}, 2, {"Error(tavogen):E21025: Expected format file not found. \r\n"}, ""},
      {{"-intermediate_only", "story.zip"},
       0,
       {"Info(tavogen):I1053: Unpacking Zip file\r\n",
        "Info(fb2processor):I17002: Intermediate file generation succesfull.\r\n"},
       "story.zip_dump/content.opf"},
  };
  // The value is copied before setenv, which may invalidate the pointer from getenv; afterwards
  // the pointer is only tested for null.
  const char* previous = getenv("TMPDIR");
  const std::string saved = previous ? previous : "";
  // The program inherits this variable and makes its work folders there, where the check after
  // each run can see them.
  setenv("TMPDIR", tmp.c_str(), 1);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args.back());
    const cli_test::ProgramRun run = cli_test::run_program(TOMEFORGE_PROGRAM, scratch.path, c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.out;
    // Each piece is looked for on its own, so their order is not checked, but the "\r\n" line ends
    // are part of the match.
    for (const std::string& line : c.printed)
      EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
    if (c.kept[0] != '\0') {
      EXPECT_TRUE(exists(scratch / c.kept));
    }
    EXPECT_TRUE(entries_of(tmp).empty()) << entries_of(tmp).front();
  }
  // An unset variable is removed again rather than set to an empty string, as later tests in this
  // process could tell the two apart.
  if (previous) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

}  // namespace
