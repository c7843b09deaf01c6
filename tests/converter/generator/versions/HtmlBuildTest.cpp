// f_build_from_html: one HTML file converted with each output format; the
// book's metadata from the file's head; what is left after a failure.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/ErrorSink.h"
#include "GeneratorTestSupport.h"
#include "TavoGenTestSupport.h"
#include "converter/generator/GeneratorEntryPoints.h"
#include "converter/startup/ConversionOptions.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using gentest::u8;
using testsupport::quoted;
using testsupport::run_command;

// Every message with its thread; safe for the build threads.
class MessageRecord : public ErrorSink {
 public:
  // The handler set before this one is kept and put back by the destructor, so records may nest as
  // long as they are destroyed in reverse order of creation.
  MessageRecord() : previous_(f_get_error_handler()) { f_set_error_handler(this); }
  ~MessageRecord() override { f_set_error_handler(previous_); }
  // Only the kind, the code and the reporting thread are kept; the numbers passed along with a
  // message are dropped.
  struct Line {
    char kind;
    int32_t code;
    std::thread::id thread;
  };
  void report_error(int32_t code, uint32_t, uint32_t, uint32_t) override { add('E', code); }
  void report_warning(int32_t code, uint32_t, uint32_t, uint32_t, uint32_t) override {
    add('W', code);
  }
  void report_info(int32_t code, uint32_t, uint32_t, uint32_t) override { add('I', code); }
  // Every name gets the number 0: the tests look at codes, not at the names a message refers to.
  int register_name(const String&, EIdPersistance) override { return 0; }
  void flush() override {}
  int count(char kind, int32_t code) const {
    std::lock_guard<std::mutex> hold(mutex_);
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) {
      return l.kind == kind && l.code == code;
    }));
  }
  // Returns a copy made under the lock, so the caller can walk it while other threads go on
  // reporting.
  std::vector<Line> lines() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return lines_;
  }

 private:
  // Runs on the thread that reports the message, so get_id() names that thread and not the one
  // that owns the record.
  void add(char kind, int32_t code) {
    std::lock_guard<std::mutex> hold(mutex_);
    lines_.push_back({kind, code, std::this_thread::get_id()});
  }
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
  // Not owned; held only to be set again in the destructor.
  ErrorSink* previous_;
};

std::string samples() {
  return std::string(TEST_DATA_DIR) + "/../../samples/lantern-keeper/";
}

// A folder that cannot be opened gives an empty list, just as an empty folder does. The names are
// sorted because readdir promises no order and the tests compare whole lists.
std::vector<std::string> folder_entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The caller quotes any path inside args, since the text goes to the shell as it is. Error output
// is merged into the result, and the exit status is not passed on.
std::string bookdump(const std::string& args) {
  return run_command(quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") + " " + args +
                     " 2>&1")
      .out;
}

// The EXTH items of the book: type and value as bookdump exth prints them.
std::multimap<int, std::string> exth_items(const std::string& book) {
  std::multimap<int, std::string> items;
  const std::string listing = bookdump("exth " + quoted(book));
  size_t from = 0;
  while (from < listing.size()) {
    size_t end = listing.find('\n', from);
    // The last line may lack a newline; end is then the size of the listing, from becomes one more
    // than that, and the loop stops.
    if (end == std::string::npos) end = listing.size();
    const std::string line = listing.substr(from, end - from);
    from = end + 1;
    // A line is cut at its first two spaces. For `100 9 "Ann Smith"` first is 3 and second is 5,
    // so the type is 100, the middle field is skipped and the value is `"Ann Smith"` with its
    // quotes and inner space. If there is no space at all, first + 1 wraps to 0, the second search
    // finds nothing either, and the line is passed over.
    const size_t first = line.find(' ');
    const size_t second = line.find(' ', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    items.emplace(std::stoi(line.substr(0, first)), line.substr(second + 1));
  }
  return items;
}

// A multimap keeps equal keys in the order they were inserted, so repeated items such as several
// authors come back in listing order and can be compared as a sequence.
std::vector<std::string> values(const std::multimap<int, std::string>& items, int type) {
  std::vector<std::string> out;
  auto range = items.equal_range(type);
  for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
  return out;
}

// The full title of record 0.
std::string record0_title(const std::string& book) {
  const std::string record = gentest::record_bytes(book, 0);
  // The two fields read below are four bytes each and end at byte 92, so a shorter record has no
  // title to offer.
  if (record.size() < 92) return std::string();
  const uint32_t offset = gentest::be32(record, 84);
  const uint32_t length = gentest::be32(record, 88);
  // The offset is tested first so that the subtraction cannot wrap. With a record of 100 bytes,
  // offset 96 and length 8, only 4 bytes remain and the result is empty, which matches no
  // fixture's title.
  if (offset > record.size() || length > record.size() - offset) return std::string();
  return record.substr(offset, length);
}

// The words of a page's body, or of a book's decoded text, as the oracle
// reads them.
std::string oracle_words(const std::string& html_file) {
  return run_command(quoted(PYTHON3_EXECUTABLE) + " " +
                     quoted(std::string(ORACLES_DIR) + "/html_words.py") + " " + quoted(html_file))
      .out;
}

// The author list ends in a semicolon and must still give two authors, not a third empty one. The
// text holds a named and a numeric reference, so the word comparison also covers their decoding.
// The failure test uses the same page as valid input.
const char kSmallBook[] =
    "<html lang=\"en\"><head><title>Small Book</title>"
    "<meta name=\"Author\" content=\"Ann Smith; Bob Jones;\"/>"
    "<meta name=\"Cover\" content=\"cover.png\"/></head>"
    "<body><h1>Chapter</h1><p>Hello &amp; welcome to the keeper&#8217;s light.</p>"
    "<p><img src=\"cover.png\"/></p></body></html>";

struct Fixture {
  const char* what;
  const char* file;  // the input, in the run's folder
  std::string text;  // its bytes; empty: copied from the sample book
  // Exit code with output format 0, 1, 2: the warnings about the cover
  // (none, or too small) and the link to a chapter not in the book come
  // from the version-7 build only.
  int expected[3];
  // Expected in record 0; for a page without a title it is the file name without its extension.
  const char* title;
  // Written with the quotes that bookdump prints, in the order of the listing.
  std::vector<std::string> authors;
  const char* language;  // item 524; "" none
};

// The text for item 534 is fixed here so that a test can look for exactly that value in the
// finished book.
ConversionOptions options_for(const std::string& output, int32_t format) {
  ConversionOptions options;
  options.output_path = FilenameString(output.c_str());
  options.output_versions = format;
  options.exth534_text = String("tomeforge-test");
  return options;
}

TEST(HtmlBuild, FixturesInEveryOutputFormat) {
  const std::vector<Fixture> fixtures = {
      {"small book with cover and authors",
       "small.html",
       kSmallBook,
       {1, 0, 1},
       "Small Book",
       {"\"Ann Smith\"", "\"Bob Jones\""},
       "\"en\""},
      {"no title: the file name",
       "notes.htm",
       "<html><body><p>Just a note, no head at all.</p></body></html>",
       {1, 0, 1},
       "notes",
       {},
       ""},
      {"the sample chapter", "chapter1.xhtml", "", {1, 0, 1}, "I. The Last Ferry", {}, "\"en\""},
  };
  for (const Fixture& f : fixtures) {
    for (int32_t format : {0, 1, 2}) {
      SCOPED_TRACE(std::string(f.what) + ", format " + std::to_string(format));
      // A new folder for each fixture and format, so the listing below shows the files of one run
      // only.
      gentest::ScratchDir dir;
      for (const char* name : {"cover.png", "style.css", "chapter1.xhtml"})
        gentest::write_file(dir.file(name), gentest::read_file(samples() + name));
      if (!f.text.empty()) gentest::write_file(dir.file(f.file), f.text);
      const std::string output = dir.file("out.book");
      ConversionOptions options = options_for(output, format);
      // Made anew for each run, so the counts start at zero; it has to exist before the conversion
      // starts.
      MessageRecord messages;
      const int result = f_build_from_html(u8(dir.file(f.file)), &options);
      EXPECT_EQ(result, f.expected[format]);
      // Exactly one outcome message is expected: 1036 for a result of 0, 1037 for a result with
      // warnings.
      EXPECT_EQ(messages.count('I', result == 0 ? 1036 : 1037), 1);
      // Only the book is new in the folder.
      std::vector<std::string> expected_files = {"chapter1.xhtml", "cover.png", "out.book",
                                                 "style.css"};
      // The sample chapter is in the list already; a second entry would make the comparison fail.
      if (!f.text.empty() && std::string(f.file) != "chapter1.xhtml")
        expected_files.push_back(f.file);
      std::sort(expected_files.begin(), expected_files.end());
      EXPECT_EQ(folder_entries(dir.path()), expected_files);

      // Both versions are joined behind a boundary record only in format 2.
      const std::string listing = bookdump("pdb " + quoted(output));
      bool boundary = false;
      const std::unique_ptr<PalmDatabase> db = gentest::open_database(output);
      ASSERT_TRUE(db != nullptr);
      const uint32_t count = db->RecordsCount();
      // The whole record must equal the word, so book text that merely contains it does not count.
      // Once one is found, the remaining records are not read.
      for (uint32_t n = 0; n < count; ++n)
        boundary =
            boundary || gentest::record_bytes(output, static_cast<uint16_t>(n)) == "BOUNDARY";
      EXPECT_EQ(boundary, format == 2) << listing;

      EXPECT_EQ(record0_title(output), f.title);
      const auto items = exth_items(output);
      EXPECT_EQ(values(items, 100), f.authors);
      // No language means no item 524 at all, not an item with an empty value.
      EXPECT_EQ(values(items, 524),
                f.language[0] ? std::vector<std::string>{f.language} : std::vector<std::string>{});
      EXPECT_EQ(values(items, 534), std::vector<std::string>{"\"tomeforge-test\""});
      // Must hold before the next line indexes the list.
      ASSERT_EQ(values(items, 542).size(), 1u);
      EXPECT_EQ(values(items, 542)[0].size(), 6u);  // four characters in quotes

      // The book's text holds the page's words.
      const std::string text_file = dir.file("text.html");
      // Written only after the folder was compared, as it would show up there as an extra file.
      gentest::write_file(text_file, bookdump("text " + quoted(output)));
      const std::string page_words = oracle_words(dir.file(f.file));
      // Two empty results would compare equal, so the page has to yield words before the
      // comparison means anything.
      EXPECT_FALSE(page_words.empty());
      EXPECT_EQ(oracle_words(text_file), page_words);
    }
  }
}

TEST(HtmlBuild, FailuresLeaveNoBook) {
  struct Case {
    const char* what;
    std::string page;
    const char* output;  // relative to the run's folder
    int info_1038;       // the generation step ran and failed
    // With 0 no particular error is looked for.
    int error;           // the error raised
  };
  const Case cases[] = {
      {"no body: the loader refuses it", "<html><head><title>t</title></head></html>", "out.book",
       0, 19001},
      {"the output folder does not exist", kSmallBook, "missing/out.book", 1, 0},
  };
  for (const Case& c : cases) {
    for (int32_t format : {0, 1, 2}) {
      SCOPED_TRACE(std::string(c.what) + ", format " + std::to_string(format));
      gentest::ScratchDir dir;
      gentest::write_file(dir.file("cover.png"), gentest::read_file(samples() + "cover.png"));
      gentest::write_file(dir.file("page.html"), c.page);
      ConversionOptions options = options_for(dir.file(c.output), format);
      MessageRecord messages;
      EXPECT_EQ(f_build_from_html(u8(dir.file("page.html")), &options), 2);
      // Equal to the inputs alone: neither a partial book nor the missing output folder may
      // appear.
      EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"cover.png", "page.html"}));
      EXPECT_EQ(messages.count('I', 1038), c.info_1038);
      if (c.error != 0) {
        EXPECT_GE(messages.count('E', c.error), 1);
      }
    }
  }
}

TEST(HtmlBuild, HeadMetadataEdgeCases) {
  struct Case {
    const char* what;
    std::string page;
    int32_t format;
    int warnings_14024;  // once per version built
    int warnings_14211;
    std::vector<std::string> authors;
  };
  const std::string body = "<body><p>Words.</p></body></html>";
  // Warning 14024 is counted per version, so format 2 gives 2 and format 1 gives 1, while 14211
  // comes once even when both versions are built. In the authors case `A &amp; B ;;C&#233;` gives
  // two names: the semicolons that end the references do not separate authors, the empty piece
  // between the doubled ones is dropped, and the outer blanks are trimmed.
  const Case cases[] = {
      {"unknown language, both versions", "<html lang='qq'><head></head>" + body, 2, 2, 0, {}},
      {"unknown language, version 8 only",
       "<html><head><meta name='Language' content='zz'/></head>" + body,
       1,
       1,
       0,
       {}},
      {"later language element wins",
       "<html lang='qq'><head><meta name='Language' content='de'/>"
       "</head>" +
           body,
       2,
       0,
       0,
       {}},
      {"authors with references and blanks",
       "<html><head><meta name='Author' content=' A &amp; B ;;C&#233; '/></head>" + body,
       0,
       0,
       0,
       {"\"A & B\"", "\"C\xC3\xA9\""}},
      {"cover outside the folder is not used",
       "<html><head><meta name='Cover' content='../outside.png'/></head>" + body,
       2,
       0,
       1,
       {}},
      {"cover by absolute path is not used",
       "<html><head><meta name='Cover' content='/etc/passwd'/></head>" + body,
       0,
       0,
       1,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gentest::ScratchDir dir;
    // The page sits one level down so that ../outside.png names a picture that really exists; the
    // cover is then refused for its place and not because the file is absent.
    ASSERT_EQ(system(("mkdir -p " + quoted(dir.file("book"))).c_str()), 0);
    gentest::write_file(dir.file("outside.png"), gentest::read_file(samples() + "cover.png"));
    gentest::write_file(dir.file("book/page.html"), c.page);
    const std::string output = dir.file("book/out.book");
    ConversionOptions options = options_for(output, c.format);
    MessageRecord messages;
    // Both 0 and 1 pass, since a refused cover or an unknown language may warn but must not stop
    // the book.
    EXPECT_LE(f_build_from_html(u8(dir.file("book/page.html")), &options), 1);
    EXPECT_EQ(messages.count('W', 14024), c.warnings_14024);
    EXPECT_EQ(messages.count('W', 14211), c.warnings_14211);
    // The cover is not taken: the book says it has none.
    if (c.warnings_14211 > 0) {
      EXPECT_GE(messages.count('W', 14016), 1);
    }
    EXPECT_EQ(values(exth_items(output), 100), c.authors);
  }
}

// Both builds of one conversion run on their threads; each thread's
// messages come from that thread only, and the outcome from the caller.
TEST(HtmlBuildThreads, BothVersionsOfOneConversion) {
  gentest::ScratchDir dir;
  for (const char* name : {"cover.png", "style.css", "chapter1.xhtml"})
    gentest::write_file(dir.file(name), gentest::read_file(samples() + name));
  ConversionOptions options = options_for(dir.file("out.book"), 2);
  MessageRecord messages;
  EXPECT_EQ(f_build_from_html(u8(dir.file("chapter1.xhtml")), &options), 1);
  std::map<int32_t, std::thread::id> building;  // 1015, 1016: the build threads
  std::thread::id outcome;
  // Messages arrive interleaved from several threads, so they are picked out by code and not by
  // position.
  for (const MessageRecord::Line& line : messages.lines()) {
    if (line.kind == 'I' && (line.code == 1015 || line.code == 1016))
      building[line.code] = line.thread;
    if (line.kind == 'I' && line.code == 1037) outcome = line.thread;
  }
  // Both entries must exist before the lookups below, because operator[] would otherwise add a
  // default thread id.
  ASSERT_EQ(building.size(), 2u);
  EXPECT_NE(building[1015], building[1016]);
  // If 1037 never came, outcome still holds the default id, which belongs to no running thread,
  // and this fails.
  EXPECT_EQ(outcome, std::this_thread::get_id());
  EXPECT_NE(building[1015], outcome);
}

// The program prints each build thread's messages as one block: the
// version-7 build's, then the version-8 build's.
TEST(HtmlBuildThreads, ProgramKeepsEachThreadsMessagesTogether) {
  gentest::ScratchDir dir;
  for (const char* name : {"cover.png", "style.css", "chapter1.xhtml"})
    gentest::write_file(dir.file(name), gentest::read_file(samples() + name));
  // The threads may interleave differently each time, so the order is checked over several runs.
  // They share the folder, so later runs start with the earlier output present.
  for (int run = 0; run < 3; ++run) {
    // The program is started inside the folder and given a bare file name, with no option for the
    // output format; messages of both versions are expected all the same.
    const testsupport::CommandRun program = run_command(
        "cd " + quoted(dir.path()) + " && " + quoted(TOMEFORGE_PROGRAM) + " chapter1.xhtml");
    EXPECT_EQ(program.status, 1) << program.out;
    const size_t start7 = program.out.find("I1015:");
    const size_t end7 = program.out.find("I1033:");  // version 7 built with warnings
    const size_t start8 = program.out.find("I1016:");
    const size_t end8 = program.out.find("I1032:");  // version 8 built
    ASSERT_NE(start7, std::string::npos);
    ASSERT_NE(end8, std::string::npos);
    // A message that was not found has the position npos, the largest size_t, so a missing I1033
    // or I1016 fails in the comparison where it stands on the left.
    EXPECT_LT(start7, end7);
    EXPECT_LT(end7, start8);
    EXPECT_LT(start8, end8);
    EXPECT_LT(end8, program.out.find("I15000:"));
  }
}

}  // namespace
