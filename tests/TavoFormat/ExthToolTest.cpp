// Books written by the independent writer tests/oracles/book_writer.py:
// `bookdump exth` lists exactly the items the writer put in, each book
// opens with the header the writer wrote, and every book cut short or with
// bytes changed opens with an error or reads, without a crash or a hang
// (the sanitizer build checks the reads).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "PdbTestSupport.h"
#include "TavoFormat/EBookPDB.h"
#include "TavoFormat/ExtraHeaderData.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

const std::string kBookdump = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";
const std::string kWriter = std::string(ORACLES_DIR) + "/book_writer.py";

using testsupport::CommandRun;

CommandRun run(const std::string& command) {
  // Error output is dropped, so that out holds just what the command printed as its result.
  return testsupport::run_command(command + " 2>/dev/null");
}

// One line of books.txt, with the fields in the order in which SetUp reads them. exit_code is what
// bookdump has to return for this book, which need not be 0.
struct Book {
  std::string name;
  int32_t version = 0;
  int32_t encoding = 0;
  std::string compression;
  int exit_code = 0;
  int32_t text_length = 0;
};

// Reads a book file the way a reader does: open, header, metadata.
EOpenError read_book(const std::string& path) {
  constexpr uint32_t kReadExisting = OPEN_READ_EXISTING;
  EOpenError error = OPEN_OK;
  std::unique_ptr<PalmDatabase> db =
      PalmDatabase::access_database(path.c_str(), kReadExisting, 0, 0, &error);
  if (!db) return error;
  // These calls work on the database directly and must come before the book takes it over below.
  // Their results are ignored.
  EBookPDB::SBookExtraInfo info;
  // A damaged book may refuse these; reading it must only end cleanly.
  (void)EBookPDB::get_book_extra_info(db.get(), info);
  String title;
  (void)EBookPDB::get_book_title_from_pdb(db.get(), title);
  EBookPDB::get_first_embedded_record_index(db.get());
  if (PalmRecord* record = db->GetRecord(0, false)) {
    if (const uint8_t* bytes = record->Lock())
      ExtraHeaderData::check_datablock(bytes, record->GetSize());
    record->Unlock();
    // Record 0 is given back before the database passes to the book.
    db->ReleaseRecord(record, false);
  }
  EBookPDB book;
  // release() empties db before open runs, so the database cannot be used from here on, whatever
  // open returns.
  const EOpenError opened = book.open(db.release(), true, 65001);
  // Only a book that opened is asked for more.
  if (opened == OPEN_OK) {
    uint32_t length = 0;
    book.get_required_font_signature(length);
    StrDescriptor text;
    book.get_very_short_book_title(text);
  }
  return opened;
}

class ExthToolTest : public pdbtest::PdbTest {
 protected:
  void SetUp() override {
    PdbTest::SetUp();
    const CommandRun writer = run("'" + std::string(PYTHON3_EXECUTABLE) + "' '" + kWriter +
                                  "' --suite '" + dir_.string() + "'");
    // A failed ASSERT in SetUp also keeps the test body from running, so no test works on missing
    // books.
    ASSERT_EQ(writer.status, 0);
    std::ifstream manifest(path("books.txt"));
    std::string line;
    while (std::getline(manifest, line)) {
      std::istringstream fields(line);
      Book b;
      // A line that does not yield all six fields is passed over.
      if (fields >> b.name >> b.version >> b.encoding >> b.compression >> b.exit_code >>
          b.text_length)
        books_.push_back(b);
    }
    // Without this, an empty or unreadable list would let the loops in the tests pass without
    // checking a book.
    ASSERT_GE(books_.size(), 3u);
  }

  std::vector<Book> books_;
};

}  // namespace

TEST_F(ExthToolTest, BookdumpListsTheWritersItems) {
  for (const Book& b : books_) {
    const CommandRun dump = run("'" + kBookdump + "' exth '" + path(b.name + ".pdb") + "'");
    EXPECT_EQ(dump.status, b.exit_code) << b.name;
    EXPECT_EQ(dump.out, pdbtest::read_file(path(b.name + ".exth"))) << b.name;
  }
}

TEST_F(ExthToolTest, WrittenBooksOpenWithTheirHeader) {
  for (const Book& b : books_) {
    constexpr uint32_t kReadExisting = OPEN_READ_EXISTING;
    std::unique_ptr<PalmDatabase> db =
        PalmDatabase::access_database(path(b.name + ".pdb").c_str(), kReadExisting, 0, 0, nullptr);
    ASSERT_TRUE(db) << b.name;
    EBookPDB book;
    ASSERT_EQ(book.open(db.release(), true, 1252), OPEN_OK) << b.name;
    EXPECT_EQ(book.get_file_format_version(), b.version) << b.name;
    EXPECT_EQ(book.get_encoding(), b.encoding) << b.name;
    EXPECT_EQ(book.get_header_issues(), 0u) << b.name;
    // Any word other than these two counts as no compression.
    const EBookPDB::ECompression expected =
        b.compression == "palmdoc"   ? EBookPDB::COMPRESSION_PALMDOC
        : b.compression == "huffdic" ? EBookPDB::COMPRESSION_HUFFDIC
                                     : EBookPDB::COMPRESSION_NONE;
    EXPECT_EQ(book.get_compression(), expected) << b.name;
    // The writer uses the book's name as its title; it is compared from version 3 on.
    if (b.version >= 3) {
      const String& title = book.get_full_title();
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(title.to_bytes()), title.nb_bytes()),
                b.name);
    }
  }
}

TEST_F(ExthToolTest, TruncatedAndFlippedBooksOpenOrFail) {
  // The fixed seed gives the same damage on each run. The generator's numbers are set by the C++
  // standard, and % keeps library-dependent distributions out.
  std::mt19937 random(20240917);
  for (const Book& b : books_) {
    const std::string original = pdbtest::read_file(path(b.name + ".pdb"));
    const std::string damaged = path("damaged.pdb");
    // Record 0 starts at the first record offset; most damage goes there.
    const size_t record0_end =
        std::min<size_t>(original.size(), pdbtest::get_be(original, 78 + 8, 4));
    for (int i = 1; i <= 20; ++i) {
      // Rounds 1 to 10 cut at tenths of the part up to the end of record 0, rounds 11 to 20 one
      // byte before each tenth of the whole file. The last round thus removes a single byte.
      const size_t cut = i <= 10 ? record0_end * i / 10 : original.size() * (i - 10) / 10 - 1;
      pdbtest::write_file(damaged, original.substr(0, cut));
      read_book(damaged);
    }
    for (int i = 0; i < 200; ++i) {
      std::string bytes = original;
      // Even rounds damage the part up to the end of record 0, odd rounds any byte of the file.
      const size_t limit = i % 2 == 0 ? record0_end : bytes.size();
      const size_t at = random() % limit;
      // Every third round flips one bit; the others write a random byte, which may happen to equal
      // the old one.
      bytes[at] = static_cast<char>(i % 3 == 0 ? bytes[at] ^ (1 << (random() % 8))
                                               : static_cast<char>(random()));
      pdbtest::write_file(damaged, bytes);
      // The result is ignored: an error and a successful opening are both accepted.
      read_book(damaged);
    }
  }
}
