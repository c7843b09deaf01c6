// The record assembler: books written and read back through the book
// reader, record 0's fields, the merge of media, index and external
// records, and every way the assembly can fail.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>
#include <functional>
#include <string>

#include "Foundation/Memory.h"
#include "GeneratorTestSupport.h"
#include "TavoFormat/ExtraHeaderData.h"
#include "converter/generator/GeneratorMessages.h"
#include "converter/generator/TavoAssembler.h"
#include "support/TestScale.h"

namespace {

using gentest::be16;
using gentest::be32;
using gentest::file_exists;
using gentest::record_bytes;
using gentest::ScratchDir;

// Marks an absent record in record 0. exth_number below returns it too when an item is missing.
constexpr uint32_t kNone = 0xFFFFFFFFu;

struct Book {
  bool ok = false;
  // The assembler's code at the end of the run, 0 while nothing went wrong. It is filled in even
  // if the book could not be opened.
  int32_t error = 0;
  std::string path;
};

// Writes text into a book at path; setup runs after open and before the
// text records.
Book write_book(const std::string& path, const std::string& text, uint32_t compression,
                int32_t code_page, const std::function<void(TavoAssembler&)>& setup = nullptr) {
  Book book;
  book.path = path;
  TavoAssembler a;
  if (a.open(String(path.c_str(), String::ENC_UTF8), static_cast<int32_t>(compression))) {
    a.set_book_format(2, code_page, 9);
    a.set_text_length(static_cast<uint32_t>(text.size()));
    if (setup) setup(a);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    a.write_text_records(bytes, static_cast<uint32_t>(text.size()));
    book.ok = a.assemble(bytes, static_cast<uint32_t>(text.size()));
    // save() is called even after a failed assemble, so the failure tests also prove that it then
    // leaves no file behind.
    book.ok = a.save() && book.ok;
  }
  // Taken after save(), so an error from any earlier step is still seen here.
  book.error = a.get_error();
  return book;
}

// Repeats words up to exactly n bytes, without regard to characters. The UTF-8 cycle is 34 bytes
// long, so 4095 bytes are 120 cycles and 15 more, which ends in the middle of the two-byte letter.
std::string sample_text(size_t n, bool utf8) {
  static const char* const kWords[] = {"word ", "other ", "caf\xC3\xA9 ",
                                       "\xE6\x97\xA5\xE6\x9C\xAC ", "more text "};
  std::string text;
  // Without utf8 just the first two words alternate, both plain ASCII and therefore valid in code
  // page 1252.
  for (size_t i = 0; text.size() < n; ++i) text += utf8 ? kWords[i % 5] : kWords[(i % 2)];
  text.resize(n);
  return text;
}

// Reads a 4-byte big-endian item. A missing item gives kNone, so comparing the result with 0 also
// proves that the item is there.
uint32_t exth_number(const std::string& record0, uint32_t type) {
  uint32_t length = 0;
  const uint8_t* data =
      ExtraHeaderData::get_dataitem(type, reinterpret_cast<const uint8_t*>(record0.data()),
                                    static_cast<uint32_t>(record0.size()), length);
  if (!data || length != 4) return kNone;
  return uint32_t{data[0]} << 24 | uint32_t{data[1]} << 16 | uint32_t{data[2]} << 8 | data[3];
}

TEST(TavoAssemblerTest, RecordSizeFollowsTextLengthAndCompression) {
  struct Case {
    uint32_t compression;
    uint32_t length;
    uint32_t size;
  };
  // The size grows before the record count gets too high: 0x0F000000 bytes in records of 4096
  // would be 61,440 records, so that length already moves to 8192. The pairs with "- 1" fix the
  // exact turning point. A result of 0 means refused, for too long a text or an unknown
  // compression.
  const Case cases[] = {
      {2, 0, 4096},
      {2, 0x0F000000 - 1, 4096},
      {2, 0x0F000000, 8192},
      {1, 0x1E000000, 16384},
      {2, 0x3C000000, 32768},
      {2, 0x76C00000, 61440},
      {2, 0xEC400000, 61440},
      {2, 0xEC400001, 0},
      {17480, 0x0D200000 - 1, 4096},
      {17480, 0x0D200000, 8192},
      {17480, 0x1B800000, 16384},
      {17480, 0x38400000, 32768},
      {17480, 0x70800000, 61440},
      {17480, 0xEC400001, 0},
      {3, 10, 0},
      {0, 10, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TavoAssembler::record_size_for(c.compression, c.length), c.size)
        << c.compression << " " << c.length;
}

TEST(TavoAssemblerTest, TextReadsBackInBothCodePagesAndCompressions) {
  ScratchDir dir;
  // The last three are long enough for the records to be compressed by
  // helper threads.
  const size_t lengths[] = {0, 1, 4095, 4096, 4097, 8192, 12000, 30001, 262144, 262145, 300001};
  for (const int32_t code_page : {1252, 65001}) {
    for (const uint32_t compression : {1u, 2u}) {
      for (size_t length : lengths) {
        SCOPED_TRACE(std::to_string(code_page) + " " + std::to_string(compression) + " " +
                     std::to_string(length));
        // Page 65001 gets text with multibyte characters, so some of them can fall on a record's
        // edge.
        const std::string text = sample_text(length, code_page == 65001);
        const Book book = write_book(dir.file("b.book"), text, compression, code_page);
        ASSERT_TRUE(book.ok) << book.error;
        std::string back;
        ASSERT_TRUE(gentest::read_book_text(book.path, back));
        EXPECT_EQ(back, text);
        const std::string r0 = record_bytes(book.path, 0);
        // Rounds up: 4096 bytes need one record, 4097 need two and an empty text needs none.
        const uint32_t records = static_cast<uint32_t>((length + 4095) / 4096);
        EXPECT_EQ(be16(r0, 0), compression);
        EXPECT_EQ(be32(r0, 4), length);
        EXPECT_EQ(be16(r0, 8), records);  // no empty last record
        EXPECT_EQ(be32(r0, 28), static_cast<uint32_t>(code_page));
        // Field 240 is 1 for UTF-8 and 0 for 1252, and the version in field 36 likewise changes
        // from 4 to 5.
        EXPECT_EQ(be32(r0, 240), code_page == 65001 ? 1u : 0u);
        EXPECT_EQ(be32(r0, 36), code_page == 65001 ? 5u : 4u);
        EXPECT_EQ(be32(r0, 80), kNone);  // no index at all
        // The media count is written even when it is 0; a missing item would come back as kNone.
        EXPECT_EQ(exth_number(r0, 125), 0u);
      }
    }
  }
}

TEST(TavoAssemblerTest, TextRecordsOf4097BytesArePaddedByThreeZeroBytes) {
  ScratchDir dir;
  // Compression 1 stores the text as it is, so the record sizes can be checked directly: 4096
  // bytes and then the one left over.
  const Book book = write_book(dir.file("b.book"), std::string(4097, 'x'), 1, 1252);
  ASSERT_TRUE(book.ok);
  EXPECT_EQ(record_bytes(book.path, 1).size(), 4096u);
  EXPECT_EQ(record_bytes(book.path, 2), "x");
  // Three zeros bring the total of 4097 to 4100, a multiple of 4. They form a record of their own
  // and do not change the last text record.
  EXPECT_EQ(record_bytes(book.path, 3), std::string(3, '\0'));
  const std::string r0 = record_bytes(book.path, 0);
  // The field names the place where media would start even though this book has none; here a
  // four-byte record stands there.
  EXPECT_EQ(be32(r0, 108), 4u);  // the first image record follows the padding
  EXPECT_EQ(record_bytes(book.path, 4), "\xE9\x8E\x0D\x0A");
}

TEST(TavoAssemblerTest, IndexFieldsAreRaisedByTheFirstNonTextRecord) {
  ScratchDir dir;
  const Book book =
      write_book(dir.file("b.book"), std::string(5000, 'x'), 2, 1252, [](TavoAssembler& a) {
        PalmDatabase* indexes = a.get_index_database();
        ASSERT_NE(indexes, nullptr);
        // Three records with distinct content, so the checks below can tell the first from the
        // others.
        for (int i = 0; i < 3; ++i) {
          PalmRecord* r = indexes->NewRecord(0xFFFF, 8);
          EXPECT_TRUE(r->Write(0, i == 0 ? "INDX0000" : "INDXMORE", 8));
          indexes->ReleaseRecord(r, true);
        }
        // The index database is closed after the last record is released and before assembly
        // merges it.
        a.close_index_database();
        // These numbers count from the start of the index database. On merging, 0 becomes first
        // and 2 becomes first + 2, while kNone has to stay as it is and not be raised.
        a.set_index_records(0, kNone, kNone, kNone, kNone);
        a.set_more_index_records(kNone, kNone, kNone, kNone, kNone, 2, kNone, kNone, kNone, kNone,
                                 kNone, kNone);
      });
  ASSERT_TRUE(book.ok) << book.error;
  const std::string r0 = record_bytes(book.path, 0);
  // The index records follow the text records and the padding record.
  const uint32_t first = be32(r0, 80);
  EXPECT_EQ(record_bytes(book.path, static_cast<uint16_t>(first)), "INDX0000");
  EXPECT_EQ(be32(r0, 40), first);
  EXPECT_EQ(be32(r0, 244), first + 2);
  EXPECT_EQ(be32(r0, 44), kNone);
  EXPECT_EQ(be32(r0, 36), 6u);  // the NCX index keeps version 6
  // Media start behind the three merged index records.
  EXPECT_EQ(be32(r0, 108), first + 3);
}

TEST(TavoAssemblerTest, MediaRecordsArePaddedAndCounted) {
  ScratchDir dir;
  const Book book = write_book(dir.file("b.book"), "short", 2, 1252, [](TavoAssembler& a) {
    // Five bytes need padding and the four that follow do not, so both sides of the rule are
    // covered.
    ASSERT_TRUE(a.add_raw_media_record(reinterpret_cast<const uint8_t*>("12345"), 5));
    ASSERT_TRUE(a.add_raw_media_record(reinterpret_cast<const uint8_t*>("abcd"), 4));
    // The three arguments come back as items 201, 202 and 203. The 0 in the middle checks that a
    // zero value is still written.
    a.set_cover(1, 0, 1);
  });
  ASSERT_TRUE(book.ok);
  const std::string r0 = record_bytes(book.path, 0);
  const uint32_t first = be32(r0, 108);
  EXPECT_EQ(record_bytes(book.path, static_cast<uint16_t>(first)), std::string("12345\0\0\0", 8));
  EXPECT_EQ(record_bytes(book.path, static_cast<uint16_t>(first + 1)), "abcd");
  EXPECT_EQ(exth_number(r0, 125), 2u);
  EXPECT_EQ(exth_number(r0, 201), 1u);
  EXPECT_EQ(exth_number(r0, 202), 0u);
  EXPECT_EQ(exth_number(r0, 203), 1u);
  // Both bits of 0x50 must be set; the mask lets the other flags differ.
  EXPECT_EQ(be32(r0, 128) & 0x50, 0x50u);
}

TEST(TavoAssemblerTest, ExternalDatabasesAreMergedAsAuxiliaryRecords) {
  ScratchDir dir;
  const std::string external = dir.file("extra.pdb");
  {
    // This block ends before the assembler runs, so the external database is saved and released by
    // then.
    std::unique_ptr<PalmDatabase> db =
        PalmDatabase::access_database(external.c_str(), OPEN_NEW_FILE, f_four_char_code("TAVO"),
                                      f_four_char_code("TEMP"), nullptr);
    ASSERT_TRUE(db);
    for (const char* text : {"one", "two!"}) {
      PalmRecord* r = db->NewRecord(0xFFFF, static_cast<uint32_t>(std::strlen(text)));
      EXPECT_TRUE(r->Write(0, text, static_cast<uint32_t>(std::strlen(text))));
      db->ReleaseRecord(r, true);
    }
    ASSERT_TRUE(db->save());
  }
  uint32_t excluded = 0;
  Book book;
  {
    TavoAssembler a;
    ASSERT_TRUE(a.open(String(dir.file("b.book").c_str(), String::ENC_UTF8), 2));
    a.set_book_format(2, 1252, 9);
    ASSERT_TRUE(a.add_external_database(String(external.c_str(), String::ENC_UTF8)));
    a.write_text_records(reinterpret_cast<const uint8_t*>("text"), 4);
    ASSERT_TRUE(a.assemble(reinterpret_cast<const uint8_t*>("text"), 4));
    ASSERT_TRUE(a.save());
    // Asked for after the save and before the assembler goes out of scope.
    excluded = a.get_excluded_bytes();
  }
  const std::string path = dir.file("b.book");
  const std::string r0 = record_bytes(path, 0);
  const uint32_t first = be32(r0, 224);
  EXPECT_EQ(be32(r0, 228), 2u);
  // Unlike media, these records keep their odd lengths: "one" stays three bytes.
  EXPECT_EQ(record_bytes(path, static_cast<uint16_t>(first)), "one");
  EXPECT_EQ(record_bytes(path, static_cast<uint16_t>(first + 1)), "two!");
  // The sizes of the two merged records together, 3 + 4.
  EXPECT_EQ(excluded, 7u);

  // A database that does not open fails the assembly: no book.
  TavoAssembler b;
  ASSERT_TRUE(b.open(String(dir.file("c.book").c_str(), String::ENC_UTF8), 2));
  b.set_book_format(2, 1252, 9);
  // Adding just notes the path, so a missing file is still accepted here and shows up when
  // assemble opens it.
  ASSERT_TRUE(b.add_external_database(String(dir.file("missing.pdb").c_str(), String::ENC_UTF8)));
  b.write_text_records(reinterpret_cast<const uint8_t*>("text"), 4);
  EXPECT_FALSE(b.assemble(reinterpret_cast<const uint8_t*>("text"), 4));
  EXPECT_EQ(b.get_error(), kErrCouldNotOpenFile);
  EXPECT_FALSE(b.save());
  EXPECT_FALSE(file_exists(dir.file("c.book")));
}

TEST(TavoAssemblerTest, UnknownCompressionOrTooMuchTextGives23017AndNoFile) {
  ScratchDir dir;
  const Book unknown = write_book(dir.file("u.book"), "text", 5, 1252);
  EXPECT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.error, kErrTooMuchText);
  EXPECT_FALSE(file_exists(unknown.path));

  // A text one byte over the limit: untouched pages of a reservation.
  const size_t length = size_t{TavoAssembler::kMaxTextLength} + 1;
  // Reserves addresses without committing memory, so a text of nearly 4 GB costs almost nothing as
  // long as its pages stay unread.
  void* pages =
      mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  {
    TavoAssembler a;
    ASSERT_TRUE(a.open(String(dir.file("big.book").c_str(), String::ENC_UTF8), 2));
    a.set_book_format(2, 1252, 9);
    a.write_text_records(static_cast<const uint8_t*>(pages), static_cast<uint32_t>(length));
    // The error is already there after write_text_records; the calls below must keep failing
    // because of it.
    EXPECT_EQ(a.get_error(), kErrTooMuchText);
    EXPECT_FALSE(a.assemble(static_cast<const uint8_t*>(pages), static_cast<uint32_t>(length)));
    EXPECT_FALSE(a.save());
  }
  // Unmapped after the block, once the assembler that was given these bytes is gone.
  munmap(pages, length);
  EXPECT_FALSE(file_exists(dir.file("big.book")));
}

TEST(TavoAssemblerTest, OverflowingTrailingEntryGives23020AndNoFile) {
  ScratchDir dir;
  const Book book =
      write_book(dir.file("b.book"), std::string(9000, 'x'), 2, 1252, [](TavoAssembler& a) {
        CombStorage<SIndexPosInfo> positions;
        for (int32_t i = 0; i < 8000; ++i) {
          SIndexPosInfo p;
          // Starts stay below 4000 and thus inside the first 4096-byte record, so its trailing
          // entry has to take up all 8000 positions although the text has three records.
          p.start = i % 4000;  // all in record 0
          p.length = 1;
          p.owner = 2 * i;
          p.entry = 1000000;
          positions.push(p);
        }
        // False means that no error was reported yet. The overflow comes up later and is seen
        // through book.error.
        EXPECT_FALSE(a.set_index_positions(positions));
      });
  EXPECT_FALSE(book.ok);
  EXPECT_EQ(book.error, kErrTrailingBytes);
  EXPECT_FALSE(file_exists(book.path));
}

TEST(TavoAssemblerTest, WorkDatabasesThatCannotBeCreatedFailEverything) {
  ScratchDir dir;
  // The temporary folder is a process-wide setting, so it is remembered here and put back below,
  // or later tests would fail too.
  const std::string previous = gentest::TemporaryBaseEnvironment::base();
  {
    // A temporary folder that is gone by the time the assembler needs it.
    ScratchDir gone;
    // The folder exists during this call and is removed when the block ends, so the setting then
    // points at nothing.
    ASSERT_TRUE(f_set_temporary_base(gone.path().c_str()));
  }
  const Book book = write_book(dir.file("b.book"), "text", 2, 1252);
  (void)f_set_temporary_base(previous.empty() ? nullptr : previous.c_str());  // restores
  EXPECT_FALSE(book.ok);
  EXPECT_EQ(book.error, kErrCannotCreateTempFile);
  EXPECT_FALSE(file_exists(book.path));
}

TEST(TavoAssemblerTest, MoreRecordsThanTheDatabaseCountsIsAnError) {
  ScratchDir dir;
  const Book book = write_book(dir.file("b.book"), "text", 2, 1252, [](TavoAssembler& a) {
    // 65,535 media records are accepted one by one. Together with record 0 and the text record
    // they pass what a 16-bit count can hold, so the failure comes at assembly.
    for (uint32_t i = 0; i < 0xFFFF; ++i)
      ASSERT_TRUE(a.add_raw_media_record(reinterpret_cast<const uint8_t*>("m"), 1));
  });
  EXPECT_FALSE(book.ok);
  EXPECT_EQ(book.error, kErrBookTooLarge);
  EXPECT_FALSE(file_exists(book.path));
}

// Runs the same assembly again and again and makes a later allocation fail each time, until a run
// meets no failure. A run must end in a whole, readable book or in an error without a file.
TEST(TavoAssemblerTest, FailingEachAllocationOfTheAssemblyGivesAnErrorNeverACrash) {
  ScratchDir dir;
  const std::string text = sample_text(9000, true);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  CombStorage<uint32_t> breaks;
  CombStorage<bool> flags;
  for (uint32_t p : {10u, 5000u, 8999u}) {
    breaks.push(p);
    flags.push(p == 10);
  }
  CombStorage<SIndexPosInfo> positions;
  // The spans overlap and some cross records: number 9 runs from 3600 to 4300, over the edge at
  // 4096. This leads the assembly through its more involved allocations.
  for (int32_t i = 0; i < 20; ++i) {
    SIndexPosInfo p;
    p.start = 400 * i;
    p.length = 700;
    p.owner = 3;
    p.entry = i;
    positions.push(p);
  }
  // Until an assembly runs through without meeting the failure.
  bool completed = false;
  // The bound of 20000 only keeps a broken run from going on forever.
  for (long n = 0; n < 20000 && !completed; ++n) {
    SCOPED_TRACE(n);
    TavoAssembler a;
    // The path is the same in each round, so a failing round must not leave the book of an earlier
    // one in place either.
    ASSERT_TRUE(a.open(String(dir.file("b.book").c_str(), String::ENC_UTF8), 2));
    a.set_book_format(2, 65001, 9);
    a.set_title(String("A title", String::ENC_UTF8));
    ASSERT_FALSE(a.set_page_breaks(breaks, flags));
    ASSERT_FALSE(a.set_index_positions(positions));
    ASSERT_TRUE(a.add_raw_media_record(bytes, 10));
    a.write_text_records(bytes, static_cast<uint32_t>(text.size()));
    // Everything up to here ran without injected failures, so a later error can only come from
    // assemble.
    ASSERT_TRUE(a.is_ok());
    // The counter goes on over the whole process, so it is the change that matters and not the
    // value.
    const long failures = f_injected_failures();
    bool ok = false;
    {
      // Limits the failure to assemble; save and the reading back happen after it is lifted.
      AllocationFailureScope failure(n);
      ok = a.assemble(bytes, static_cast<uint32_t>(text.size()));
    }
    // No new failure means that assemble made too few allocations to reach number n, so every
    // earlier one has had its turn.
    completed = f_injected_failures() == failures;
    if (ok) {
      // A failure met where the work goes on anyway leaves the book whole.
      ASSERT_TRUE(a.save());
      std::string back;
      ASSERT_TRUE(gentest::read_book_text(dir.file("b.book"), back));
      EXPECT_EQ(back, text);
      const std::string r0 = record_bytes(dir.file("b.book"), 0);
      EXPECT_EQ(exth_number(r0, 125), 1u);
      EXPECT_EQ(exth_number(r0, 204), 202u);
    } else {
      // A run that met no failure has no reason to fail, so an unsuccessful one must have met it.
      EXPECT_FALSE(completed);
      EXPECT_NE(a.get_error(), 0);
      EXPECT_FALSE(a.save());
      EXPECT_FALSE(file_exists(dir.file("b.book")));
    }
  }
  // Catches a loop that ran into its bound before the failures were used up.
  EXPECT_TRUE(completed);
}

}  // namespace
