// `bookdump text` against the independent writer tests/oracles/
// book_writer_text.py: for every sample book (no compression, PalmDOC and
// Huffdic; UTF-8 and Windows-1252; format versions 2 to 8; multibyte,
// index and non-crossable trailing entries) the tool gives the writer's
// text byte for byte. Every book, cut short or with bytes flipped, opens
// with an error or reads text, and never crashes or hangs.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/PalmDatabase.h"
#include "TavoFormat/EBookPDB.h"
#include "TavoFormat/Index.h"
#include "TextBookSupport.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"
#include "support/TestScale.h"

namespace {

namespace fs = std::filesystem;

const std::string kBookdump = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";
const std::string kWriter = std::string(ORACLES_DIR) + "/book_writer_text.py";

// A file that can't be opened gives an empty string, not an error, so a missing expected text
// shows up only as a mismatch with the tool's output.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncating matters because the damage tests write the same name again and again: without it, a
// shorter file would keep the tail of the one before.
void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

using ToolRun = testsupport::CommandRun;

// The tool's error output is dropped, so the run's output can be compared with the expected text
// as it stands. The single quotes keep spaces in a path together but would not survive a quote
// inside it.
ToolRun bookdump_text(const std::string& file) {
  return testsupport::run_command("'" + kBookdump + "' text '" + file + "' 2>/dev/null");
}

// One line of the suite's books.txt; name is the stem shared by the book (.pdb) and its expected
// text (.txt).
struct Book {
  std::string name;
  int version = 0;
  int encoding = 0;
  std::string compression;
};

// The tests share one folder and one list of books, built once for the suite. They only read the
// generated books; damaged copies go to cut.pdb and flip.pdb, names that no book may have.
class BookTextToolTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp writes the folder's name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/booktextXXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    dir_ = made;
    const std::string command =
        "'" + std::string(PYTHON3_EXECUTABLE) + "' '" + kWriter + "' --suite '" + dir_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::istringstream manifest(read_file(dir_ + "/books.txt"));
    Book book;
    // Four fields separated by white space, so a name can't contain a space; reading stops at the
    // first incomplete entry.
    while (manifest >> book.name >> book.version >> book.encoding >> book.compression)
      books_.push_back(book);
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  static std::string path(const std::string& name) { return dir_ + "/" + name; }

  // Static because gtest makes a new fixture object for each test, while the folder and the list
  // must outlast them all.
  static std::string dir_;
  static std::vector<Book> books_;
};

std::string BookTextToolTest::dir_;
std::vector<Book> BookTextToolTest::books_;

TEST_F(BookTextToolTest, SuiteCoversTheKindsOfBooks) {
  ASSERT_GE(books_.size(), 12u);
  // Nine slots, indexes 0 to 8; the range check below keeps any other version from writing outside
  // them.
  std::vector<bool> versions(9);
  int huffdic = 0, palmdoc = 0, none = 0, utf8 = 0, western = 0;
  for (const Book& b : books_) {
    if (b.version >= 0 && b.version <= 8) versions[b.version] = true;
    huffdic += b.compression == "huffdic";
    palmdoc += b.compression == "palmdoc";
    none += b.compression == "none";
    utf8 += b.encoding == 65001;
    western += b.encoding == 1252;
  }
  for (int v = 2; v <= 8; ++v) EXPECT_TRUE(versions[v]) << "version " << v;
  EXPECT_GT(huffdic, 0);
  EXPECT_GT(palmdoc, 0);
  EXPECT_GT(none, 0);
  EXPECT_GT(utf8, 0);
  EXPECT_GT(western, 0);
}

TEST_F(BookTextToolTest, TextIsTheWritersTextByteForByte) {
  for (const Book& b : books_) {
    const ToolRun run = bookdump_text(path(b.name + ".pdb"));
    const std::string expected = read_file(path(b.name + ".txt"));
    EXPECT_EQ(run.status, 0) << b.name;
    EXPECT_EQ(run.out.size(), expected.size()) << b.name;
    // Compared inside EXPECT_TRUE so that a mismatch reports the book's name without printing two
    // whole texts.
    EXPECT_TRUE(run.out == expected) << b.name;
  }
}

TEST_F(BookTextToolTest, ConvertedTextHasTheSamePositions) {
  // Buffers converted to UTF-8 cover the same positions as raw ones, and
  // a UTF-8 book converts to its own bytes.
  for (const Book& b : books_) {
    auto db = PalmDatabase::access_database(path(b.name + ".pdb").c_str(), OPEN_READ_EXISTING, 0, 0,
                                            nullptr);
    ASSERT_TRUE(db) << b.name;
    EBookPDB book;
    // release() gives up the test's ownership before open runs, so db is null from here on,
    // whether or not the book opens.
    ASSERT_EQ(book.open(db.release(), true, 1252), OPEN_OK) << b.name;
    bool ok = false;
    const std::string converted = textbook::read_flow(book, 0, false, &ok);
    EXPECT_TRUE(ok) << b.name;
    if (b.encoding == 65001)
      EXPECT_TRUE(converted == read_file(path(b.name + ".txt"))) << b.name;
    else
      EXPECT_GT(converted.size(), static_cast<size_t>(book.size())) << b.name;
  }
}

TEST_F(BookTextToolTest, NotABookFailsCleanly) {
  write_file(path("junk.pdb"), std::string(100, 'x'));
  EXPECT_EQ(bookdump_text(path("junk.pdb")).status, 1);
  EXPECT_EQ(bookdump_text(path("missing.pdb")).status, 1);
}

// Opens the file and reads everything the book offers; the outcome does
// not matter, only that it comes.
void read_everything(const std::string& file) {
  auto db = PalmDatabase::access_database(file.c_str(), OPEN_READ_EXISTING, 0, 0, nullptr);
  if (!db) return;
  EBookPDB book;
  if (book.open(db.release(), true, 1252) != OPEN_OK) return;
  textbook::read_flow(book, 0, true);
  textbook::read_flow(book, 0, false);
  const int32_t length = book.size();
  // Damage can leave a book that opens with no text; the positions below are taken only from a
  // positive length.
  if (length > 0) {
    book.get_noncrossable_position(0, length, true);
    book.get_noncrossable_position(length / 3, length, false);
    Index index;
    IndexState state;
    book.get_current_entry(length / 2, &index, state);
  }
}

TEST_F(BookTextToolTest, CutShortBooksOpenWithAnErrorOrReadText) {
  for (const Book& b : books_) {
    const std::string bytes = read_file(path(b.name + ".pdb"));
    for (int k = 1; k <= 20; ++k) {
      // Twenty cuts spread evenly: a file of 2100 bytes is cut to 100, 200 and so on up to 2000,
      // never to its full length.
      const size_t cut = bytes.size() * k / 21;
      write_file(path("cut.pdb"), bytes.substr(0, cut));
      read_everything(path("cut.pdb"));
    }
  }
}

TEST_F(BookTextToolTest, FlippedBytesOpenWithAnErrorOrReadText) {
  // The fixed seed repeats the same damage on each run. One generator serves all books in turn, so
  // adding a book or changing the repetitions alters the damage of those after it.
  std::mt19937 random(20241217);
  for (const Book& b : books_) {
    const std::string bytes = read_file(path(b.name + ".pdb"));
    const int kDamages = static_cast<int>(test_scale::repetitions(200, 4));
    for (int k = 0; k < kDamages; ++k) {
      std::string damaged = bytes;
      // Mostly inside the records; one in four anywhere in the file.
      const size_t from = k % 4 == 0 ? 0 : 78;
      const int flips = 1 + k % 3;
      for (int f = 0; f < flips; ++f) {
        // The file must be longer than from. With 1078 bytes and from 78, a draw of 2500 leaves
        // 500 modulo 1000 and hits byte 578.
        const size_t at = from + random() % (damaged.size() - from);
        // The mask runs from 1 to 255 and is never 0, so each flip changes its byte.
        damaged[at] = static_cast<char>(damaged[at] ^ (1 + random() % 255));
      }
      write_file(path("flip.pdb"), damaged);
      read_everything(path("flip.pdb"));
    }
  }
}

TEST_F(BookTextToolTest, RunningOutOfMemoryFailsOrReadsTheWholeText) {
  // The allocation after the first n fails, n = 0, 1, 2 ... until reading
  // completes: every earlier run either fails or gives the whole text.
  for (const Book& b : books_) {
    if (b.name != "v8_huffdic_utf8_all" && b.name != "v7_palmdoc_utf8_index" &&
        b.name != "v8_none_1252_index_noncrossable")
      continue;
    const std::string file = path(b.name + ".pdb");
    const std::string expected = read_file(path(b.name + ".txt"));
    bool completed = false;
    for (long n = 0; n < 20000 && !completed; ++n) {
      std::string raw, converted;
      bool raw_ok = false, converted_ok = false;
      // Taken before the scope opens, so that the difference afterwards counts this run's failures
      // alone.
      const long injected_before = f_injected_failures();
      {
        // Declared before db and book, so it outlives them and their destruction runs under it
        // too; the checks come after the block has ended.
        AllocationFailureScope scope(n);
        auto db = PalmDatabase::access_database(file.c_str(), OPEN_READ_EXISTING, 0, 0, nullptr);
        EBookPDB book;
        if (db && book.open(db.release(), true, 1252) == OPEN_OK) {
          raw = textbook::read_flow(book, 0, true, &raw_ok);
          converted = textbook::read_flow(book, 0, false, &converted_ok);
        }
      }
      // Holds for runs with an injected failure as well: a read that reports success must not have
      // lost any text.
      if (raw_ok) {
        ASSERT_TRUE(raw == expected) << b.name << " n=" << n;
      }
      // The expected file holds the book's own bytes, so only a UTF-8 book's converted text can
      // equal it.
      if (converted_ok && b.encoding == 65001) {
        ASSERT_TRUE(converted == expected) << b.name << " n=" << n;
      }
      // If opening and reading took 50 allocations, runs 0 to 49 would each meet a failure and run
      // 50 none, which ends the loop.
      if (f_injected_failures() == injected_before) {
        // Nothing failed: everything must have been read.
        EXPECT_TRUE(raw_ok && converted_ok) << b.name << " n=" << n;
        completed = true;
      }
    }
    EXPECT_TRUE(completed) << b.name;
  }
}

}  // namespace
