// The boundary join and the end of a joined file, read back by
// "bookdump pdb", "bookdump exth" and the record-0 oracle.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Foundation/Md5.h"
#include "Foundation/PalmDatabase.h"
#include "GeneratorTestSupport.h"
#include "System/PDBFile.h"
#include "TavoFormat/ExtraHeaderData.h"
#include "converter/generator/BoundaryJoin.h"
#include "converter/generator/TavoAssembler.h"
#include "converter/startup/BuildInfo.h"
#include "converter/startup/TomeforgeErrorHandler.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using gentest::be32;
using gentest::file_exists;
using gentest::record_bytes;
using gentest::ScratchDir;
using testsupport::run_command;

const std::string kBookdump = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";
const std::string kRecord0 = std::string(ORACLES_DIR) + "/record0.py";
// The content of the end-of-file record, compared with whole records below.
const std::string kEnd("\xE9\x8E\x0D\x0A", 4);

std::string q(const std::string& s) {
  return testsupport::quoted(s);
}

// A book of one version with extra media records (to set its record
// count); true when written.
bool write_version(const std::string& path, bool version8, uint32_t media,
                   const std::function<void(TavoAssembler&)>& more = nullptr) {
  // Gives up with false at the first failing open, media record, assemble or save, so callers
  // assert the result before they use the file.
  TavoAssembler a;
  a.set_version8(version8);
  if (!a.open(String(path.c_str(), String::ENC_UTF8), 2)) return false;
  a.set_book_format(2, 65001, 9);
  for (uint32_t i = 0; i < media; ++i)
    if (!a.add_raw_media_record(reinterpret_cast<const uint8_t*>("mmmm"), 4)) return false;
  // The hook runs after the filler media records and before the text and the assembly, so records
  // it adds are saved in the same file.
  if (more) more(a);
  const std::string text = version8 ? "<p>eight</p>" : "<p>seven</p>";
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  a.write_text_records(bytes, static_cast<uint32_t>(text.size()));
  return a.assemble(bytes, static_cast<uint32_t>(text.size())) && a.save();
}

uint32_t record_count(const std::string& path) {
  std::unique_ptr<PalmDatabase> db = gentest::open_database(path);
  // A file that can't be opened counts as 0 records.
  return db ? db->RecordsCount() : 0;
}

// Lines of "bookdump pdb": the size of each record.
std::vector<uint32_t> pdb_sizes(const std::string& path) {
  const testsupport::CommandRun run = run_command(q(kBookdump) + " pdb " + q(path));
  std::istringstream in(run.out);
  std::string line;
  std::vector<uint32_t> sizes;
  // The first line of the output is dropped; records start on the second. The size of record i
  // therefore sits at position i of the result.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    uint32_t index = 0, size = 0;
    // The index is read only to get past it to the size.
    fields >> index >> size;
    sizes.push_back(size);
  }
  return sizes;
}

// Returns the first line that starts with the type and a space, so 121 does not match a line of
// type 1210. An empty result means the item is absent, which the tests use to check that nothing
// was added.
std::string exth_line(const std::string& path, uint32_t type) {
  const testsupport::CommandRun run = run_command(q(kBookdump) + " exth " + q(path));
  std::istringstream in(run.out);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(std::to_string(type) + " ", 0) == 0) return line;
  return "";
}

TEST(BoundaryJoinTest, JoinedLayout) {
  struct Case {
    uint32_t front_media;
    uint32_t v8_media;
  };
  // The two cases give the two parts equal and different media counts, which shifts the record
  // numbers the join has to work out.
  for (const Case& c : {Case{0, 0}, Case{3, 5}}) {
    SCOPED_TRACE(c.front_media);
    ScratchDir dir;
    const std::string front = dir.file("front.pdb");
    const std::string v8 = dir.file("v8.pdb");
    ASSERT_TRUE(write_version(front, false, c.front_media));
    ASSERT_TRUE(write_version(v8, true, c.v8_media));
    // Counts, sizes and the second record are taken before the join, because it rewrites the front
    // file and removes the version-8 file. Both counts include the part's own end record.
    const uint32_t n = record_count(front);
    const uint32_t m = record_count(v8);
    const std::vector<uint32_t> front_sizes = pdb_sizes(front);
    const std::vector<uint32_t> v8_sizes = pdb_sizes(v8);
    const std::string v8_second = record_bytes(v8, 1);
    ASSERT_TRUE(f_join_versions(String(front.c_str(), String::ENC_UTF8),
                                String(v8.c_str(), String::ENC_UTF8)));
    EXPECT_FALSE(file_exists(v8));
    ASSERT_TRUE(
        f_append_resource_container(String(front.c_str(), String::ENC_UTF8), String(), String()));
    // bookdump pdb: the front records but its end, BOUNDARY, the
    // version-8 records but its end, the end-of-file record.
    const std::vector<uint32_t> sizes = pdb_sizes(front);
    // The total stays n + m: n - 1 front records, BOUNDARY, m - 1 version-8 records and one new
    // end record. With n = 10 and m = 12, BOUNDARY is record 9, the version-8 part takes 10 to 20
    // and the end record is 21.
    ASSERT_EQ(sizes.size(), n + m);
    // Record 0 is left out because the join adds an item to it, and the last front record because
    // BOUNDARY takes its place.
    for (uint32_t i = 1; i + 1 < n; ++i) {
      EXPECT_EQ(sizes[i], front_sizes[i]) << i;
    }
    EXPECT_EQ(record_bytes(front, static_cast<uint16_t>(n - 1)), "BOUNDARY");
    for (uint32_t i = 1; i + 1 < m; ++i) {
      EXPECT_EQ(sizes[n + i], v8_sizes[i]) << i;
    }
    // Equal sizes alone would not show that the right bytes were moved, so one version-8 record is
    // compared by content.
    EXPECT_EQ(record_bytes(front, static_cast<uint16_t>(n + 1)), v8_second);
    EXPECT_EQ(record_bytes(front, static_cast<uint16_t>(n + m - 1)), kEnd);
    // EXTH 121 is the number of the version-8 record 0; no 536.
    EXPECT_EQ(
        exth_line(front, 121), "121 4 0x" + [n] {
          // Eight hex digits and the closing null. For n = 10 the expected line ends in
          // 0x0000000a.
          char b[9];
          std::snprintf(b, sizeof b, "%08x", n);
          return std::string(b);
        }());
    EXPECT_EQ(exth_line(front, 536), "");
    const std::string r0 = record_bytes(front, 0);
    // Bit 0x800 goes with a copied version-8 part and 0x4000 with a resource container, which this
    // file does not have.
    EXPECT_TRUE(be32(r0, 128) & 0x800);
    EXPECT_FALSE(be32(r0, 128) & 0x4000);
    // The record-0 oracle reads the version-8 record 0 in place.
    const testsupport::CommandRun oracle = run_command(q(PYTHON3_EXECUTABLE) + " " + q(kRecord0) +
                                                       " " + q(front) + " " + std::to_string(n));
    EXPECT_EQ(oracle.status, 0) << oracle.out;
    // The value is counted from the version-8 record 0, not from the start of the file: n + (m -
    // 1) is the end record of the joined file. The line feeds on both sides make the search match
    // a whole line, so 1 is not found inside 12.
    EXPECT_NE(oracle.out.find("\nfield 256 " + std::to_string(m - 1) + "\n"), std::string::npos);
    EXPECT_NE(oracle.out.find("\nrecord 1 "), std::string::npos);
  }
}

// The join drops the end record of the version-8 part, so here it has no record to copy. It still
// succeeds and still replaces the front's end record with BOUNDARY.
TEST(BoundaryJoinTest, VersionEightOfOnlyItsEndRecord) {
  ScratchDir dir;
  const std::string front = dir.file("front.pdb");
  const std::string v8 = dir.file("v8.pdb");
  ASSERT_TRUE(write_version(front, false, 0));
  {
    // The block closes the database before the join opens the same path.
    std::unique_ptr<PalmDatabase> db = PalmDatabase::access_database(
        v8.c_str(), OPEN_NEW_FILE, f_four_char_code("TAVO"), f_four_char_code("BOOK"), nullptr);
    // Position 0xFFFF adds the record at the end.
    PalmRecord* r = db->NewRecord(0xFFFF, 4);
    EXPECT_TRUE(r->Write(0, kEnd.data(), 4));
    db->ReleaseRecord(r, true);
    ASSERT_TRUE(db->save());
  }
  const uint32_t n = record_count(front);
  ASSERT_TRUE(f_join_versions(String(front.c_str(), String::ENC_UTF8),
                              String(v8.c_str(), String::ENC_UTF8)));
  ASSERT_TRUE(f_append_eof_record(String(front.c_str(), String::ENC_UTF8)));
  // The n - 1 front records and BOUNDARY make n, and the appended end record makes n + 1. The join
  // itself leaves the file without an end record.
  ASSERT_EQ(record_count(front), n + 1);
  EXPECT_EQ(record_bytes(front, static_cast<uint16_t>(n - 1)), "BOUNDARY");
  EXPECT_EQ(record_bytes(front, static_cast<uint16_t>(n)), kEnd);
  EXPECT_FALSE(be32(record_bytes(front, 0), 128) & 0x800) << "nothing of version 8 was copied";
}

TEST(BoundaryJoinTest, RecordZeroGrowsWhenTheItemNoLongerFits) {
  ScratchDir dir;
  const std::string front = dir.file("front.pdb");
  const std::string v8 = dir.file("v8.pdb");
  ASSERT_TRUE(write_version(front, false, 0));
  ASSERT_TRUE(write_version(v8, true, 0));
  // Fill record 0's spare room exactly with a large item.
  ExtraHeaderData items;
  items.load_from_book(front.c_str());
  ASSERT_TRUE(
      items.add_string(999, String(std::string(20000, 'z').c_str(), String::ENC_UTF8), true));
  // The first merge does not fit and returns the number of bytes missing. After exactly that many
  // are allocated, the second merge returns 0 and record 0 has no room left for the item the join
  // adds.
  const int32_t needed = items.merge(front.c_str());
  ASSERT_GT(needed, 0);
  ASSERT_EQ(ExtraHeaderData::allocate_space(front.c_str(), static_cast<uint32_t>(needed)), 0);
  ASSERT_EQ(items.merge(front.c_str()), 0);
  const uint32_t before = static_cast<uint32_t>(record_bytes(front, 0).size());
  ASSERT_TRUE(f_join_versions(String(front.c_str(), String::ENC_UTF8),
                              String(v8.c_str(), String::ENC_UTF8)));
  const uint32_t after = static_cast<uint32_t>(record_bytes(front, 0).size());
  // The 12-byte item is missing (less what the rounding left free), plus
  // 8192 bytes.
  EXPECT_GE(after - before, 8192u + 12 - 3);
  EXPECT_LE(after - before, 8192u + 12 + 3);
  EXPECT_NE(exth_line(front, 121), "");
}

// A resource container database of count records ("CONT" first, the
// end-of-file record last).
void write_container(const std::string& path, uint32_t count) {
  // Records are added at the end in loop order. The test for the first record comes before the one
  // for the last, so a count of 1 would give only "CONT" and no end record. The literals are
  // written with a fixed length of 4 bytes.
  std::unique_ptr<PalmDatabase> db = PalmDatabase::access_database(
      path.c_str(), OPEN_NEW_FILE, f_four_char_code("CONT"), f_four_char_code("TEMP"), nullptr);
  for (uint32_t i = 0; i < count; ++i) {
    PalmRecord* r = db->NewRecord(0xFFFF, 4);
    EXPECT_TRUE(r->Write(0,
                         i == 0           ? "CONT"
                         : i + 1 == count ? kEnd.data()
                                          : "\xA0\xA0\xA0\xA0",
                         4));
    db->ReleaseRecord(r, true);
  }
  ASSERT_TRUE(db->save());
}

TEST(BoundaryJoinTest, ResourceContainerBehindASecondBoundary) {
  ScratchDir dir;
  const std::string front = dir.file("front.pdb");
  const std::string v8 = dir.file("v8.pdb");
  const std::string container = dir.file("c.mhdm");
  ASSERT_TRUE(write_version(front, false, 1));
  ASSERT_TRUE(write_version(v8, true, 1));
  write_container(container, 6);
  // Taken before the command runs, as it uses up the version-8 file and the container.
  const uint32_t n = record_count(front);
  const uint32_t m = record_count(v8);
  const testsupport::CommandRun run = run_command(q(kBookdump) + " join " + q(front) + " " + q(v8) +
                                                  " " + q(container) + " " + q("600x800:0-4|"));
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("result 0"), std::string::npos);
  EXPECT_FALSE(file_exists(container));
  // Front and version-8 parts take records 0 to n + m - 2, with the first BOUNDARY at n - 1. The
  // second BOUNDARY is n + m - 1, so the container starts at n + m. With n = 10 and m = 12 that is
  // record 22, and its six records run to 27.
  const uint32_t k = n + m;  // the first container record, behind BOUNDARY
  ASSERT_EQ(record_count(front), k + 6);
  EXPECT_EQ(record_bytes(front, static_cast<uint16_t>(k - 1)), "BOUNDARY");
  EXPECT_EQ(record_bytes(front, static_cast<uint16_t>(k)), "CONT");
  EXPECT_EQ(record_bytes(front, static_cast<uint16_t>(k + 5)), kEnd);
  const std::string r0 = record_bytes(front, 0);
  // Record 0 holds the absolute number of the container's first record at 272, and 5 at 276 for
  // this container of six.
  EXPECT_EQ(be32(r0, 272), k);
  EXPECT_EQ(be32(r0, 276), 5u);
  EXPECT_TRUE(be32(r0, 128) & 0x4000);
  // 12 is the length of the text between the quotes.
  EXPECT_EQ(exth_line(front, 536), "536 12 \"600x800:0-4|\"");
  EXPECT_NE(exth_line(front, 121), "");
}

TEST(BoundaryJoinTest, RecordLimitRefusesTheContainerAndTheJoin) {
  ScratchDir dir;
  const std::string front = dir.file("front.pdb");
  const std::string v8 = dir.file("v8.pdb");
  const std::string container = dir.file("c.mhdm");
  ASSERT_TRUE(write_version(front, false, 0));
  ASSERT_TRUE(write_version(v8, true, 0));
  const uint32_t n = record_count(front);
  const uint32_t m = record_count(v8);
  // With the container the file would have (n + m) + 65535 - (n + m - 1) = 65536 records, one
  // above the limit of 65535. For n = m = 10 the container has 65516 records, and 20 + 65516 =
  // 65536.
  write_container(container, 0xFFFF - (n + m - 1));  // one record too many
  const testsupport::CommandRun run = run_command(q(kBookdump) + " join " + q(front) + " " + q(v8) +
                                                  " " + q(container) + " " + q("600x800:0-9|"));
  // Refusing the container is only a warning: the join of the two versions stands, the result
  // stays 0 and the container file is deleted all the same.
  EXPECT_NE(run.out.find("W14225"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("result 0"), std::string::npos);
  EXPECT_FALSE(file_exists(container));
  // The fall-back: the file ends with the end-of-file record, no 536.
  ASSERT_EQ(record_count(front), n + m);
  EXPECT_EQ(record_bytes(front, static_cast<uint16_t>(n + m - 1)), kEnd);
  EXPECT_EQ(exth_line(front, 536), "");
  EXPECT_FALSE(be32(record_bytes(front, 0), 128) & 0x4000);

  // A version-8 part that would take the file past 65535 records.
  const std::string front2 = dir.file("front2.pdb");
  const std::string big = dir.file("big.pdb");
  ASSERT_TRUE(write_version(front2, false, 0));
  // The 65531 media records and the book's own records still fit in one file, but not together
  // with the front part. Unlike the container, this is an error with result 1.
  ASSERT_TRUE(write_version(big, true, 0xFFFF - 4));
  const testsupport::CommandRun refused =
      run_command(q(kBookdump) + " join " + q(front2) + " " + q(big));
  EXPECT_NE(refused.out.find("E23028"), std::string::npos) << refused.out;
  EXPECT_NE(refused.out.find("result 1"), std::string::npos);
  EXPECT_EQ(record_count(front2), n) << "the front file is left as it was";
}

TEST(BoundaryJoinTest, MissingFilesFail) {
  ScratchDir dir;
  // The path is never created in the scratch folder, so each of the three calls has to report
  // failure for its first file.
  const String missing(dir.file("none.pdb").c_str(), String::ENC_UTF8);
  EXPECT_FALSE(f_join_versions(missing, missing));
  EXPECT_FALSE(f_append_eof_record(missing));
  EXPECT_FALSE(f_append_resource_container(missing, missing, String("x", String::ENC_UTF8)));
  const std::string front = dir.file("front.pdb");
  ASSERT_TRUE(write_version(front, false, 0));
  const uint32_t n = record_count(front);
  // Here only the version-8 file is missing. The front file must keep its n records, so a failed
  // join must not have replaced its end record.
  EXPECT_FALSE(f_join_versions(String(front.c_str(), String::ENC_UTF8), missing));
  EXPECT_EQ(record_count(front), n);
  std::unique_ptr<PalmDatabase> db = gentest::open_database(front);
  EXPECT_FALSE(f_or_header_flags(*db, 0));
}

}  // namespace

namespace {

// The build-information record of the front part is written again with
// the messages of both builds.
TEST(BoundaryJoinTest, BuildInformationRecordIsRewritten) {
  // Static, so the stream is opened once and outlives the handler that writes to it.
  static std::FILE* const sink = std::fopen("/dev/null", "w");
  TomeforgeErrorHandler handler(kLanguageEnglish, sink);
  BuildInfo& info = f_get_build_info();
  const char* argv[] = {"tomeforge", "book.opf"};
  ASSERT_TRUE(info.set_command_line(argv, 2, 1));
  // Set before the front part is written, since its hook writes the build-information record.
  info.set_record_wanted(true);
  ScratchDir dir;
  const std::string front = dir.file("front.pdb");
  const std::string v8 = dir.file("v8.pdb");
  ASSERT_TRUE(write_version(front, false, 0, [](TavoAssembler& a) { a.write_comment(true); }));
  ASSERT_TRUE(write_version(v8, true, 0));
  // The number of the record just written in the front part. It must be above 0, as record 0 is
  // the book's header.
  const int32_t r = info.get_last_record();
  ASSERT_GT(r, 0);
  // Kept for the comparison below, because the join replaces the record in place under the same
  // number.
  const std::string before = record_bytes(front, static_cast<uint16_t>(r));
  ASSERT_EQ(before.substr(0, 4), "CMET");
  // Messages of the version-8 build arrive after the record was written.
  Error later;
  // Forty warnings with different names, file0 to file39, make the message text clearly longer
  // than what the first write stored, so the record has to grow.
  for (int i = 0; i < 40; ++i)
    later.set_warning(14011, static_cast<uint32_t>(later.register_name(
                                 String(("file" + std::to_string(i)).c_str(), String::ENC_UTF8),
                                 Error::PERSIST_SHORT)));
  ASSERT_TRUE(f_join_versions(String(front.c_str(), String::ENC_UTF8),
                              String(v8.c_str(), String::ENC_UTF8)));
  const std::string after = record_bytes(front, static_cast<uint16_t>(r));
  ASSERT_EQ(after.substr(0, 4), "CMET");
  // The text length is at offset 8 and the text follows a head of 12 bytes. The record may be
  // larger than 12 + length, but never smaller.
  const uint32_t length = be32(after, 8);
  EXPECT_GT(length, be32(before, 8));
  EXPECT_GE(after.size(), 12u + length);
  // file39 is the last name registered, so finding it shows that the late messages were taken in
  // up to the end.
  EXPECT_NE(after.find("file39"), std::string::npos);
  EXPECT_TRUE(info.is_record_wanted());
  // The build information is reached through a shared reference and keeps its state after the
  // test, so the record range is put back to 0.
  info.set_record_range(0, 0);
}

// Gives the size in decimal, a space and the digest in lower-case hex, the form of the expected
// strings below. With the size in front, a mismatch shows at once whether the length changed or
// only the content.
std::string file_md5(const std::string& path) {
  // Binary mode keeps the bytes as they are on disk.
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  uint8_t digest[Md5::kDigestSize];
  Md5::digest(bytes.data(), bytes.size(), digest);
  char hex[Md5::kHexSize];
  Md5::to_hex(digest, false, hex);
  // The length is passed explicitly, so the string does not depend on a closing null in the
  // buffer.
  return std::to_string(bytes.size()) + " " + std::string(hex, sizeof hex);
}

// The database header stores times. With the real clock the digest would differ from run to run.
uint32_t fixed_clock() {
  return 0x5A000000u;
}

// The joined files, byte for byte, as the join made them when it loaded
// and copied every record through memory: records above and below the
// size the save gathers, with and without a resource container.
TEST(BoundaryJoinTest, JoinedBytesAreUnchanged) {
  struct Case {
    bool container;
    const char* expected;
  };
  // 307200 bytes, shared by all media records below; the lambda holds it by reference and uses
  // prefixes of it.
  const std::vector<uint8_t> large(300u << 10, 0x5C);
  const auto media = [&large](TavoAssembler& a) {
    EXPECT_TRUE(a.add_raw_media_record(large.data(), static_cast<uint32_t>(large.size())));
    // Sizes run from 1000 to 1703 bytes in steps of 37, so most are not multiples of 4. Together
    // with the two large records each part carries 641427 bytes of this media.
    for (uint32_t i = 0; i < 20; ++i)
      EXPECT_TRUE(a.add_raw_media_record(large.data(), 1000 + 37 * i));
    EXPECT_TRUE(a.add_raw_media_record(large.data(), static_cast<uint32_t>(large.size() - 3)));
  };
  // Must be set before the first database is written, as both parts and the joined file take their
  // times from it.
  PDBFile::set_clock(fixed_clock);
  for (const Case& c : {Case{false, "1300720 6d2b1387ffa4197befe16d428b6dcd6f"},
                        Case{true, "1300772 071791c68bb4245b9edd34bfcf034a3b"}}) {
    SCOPED_TRACE(c.container);
    ScratchDir dir;
    const std::string front = dir.file("front.pdb");
    const std::string v8 = dir.file("v8.pdb");
    ASSERT_TRUE(write_version(front, false, 2, media));
    ASSERT_TRUE(write_version(v8, true, 1, media));
    ASSERT_TRUE(f_join_versions(String(front.c_str(), String::ENC_UTF8),
                                String(v8.c_str(), String::ENC_UTF8)));
    String container;
    // Stays empty in the run without a container, which tells the call below that there is none to
    // add.
    if (c.container) {
      const std::string path = dir.file("container.pdb");
      write_container(path, 3);
      container = String(path.c_str(), String::ENC_UTF8);
    }
    ASSERT_TRUE(f_append_resource_container(String(front.c_str(), String::ENC_UTF8), container,
                                            String("info", String::ENC_UTF8)));
    // Without a container the call above already ends the file with the end-of-file record, as
    // JoinedLayout shows, so only the container run appends one here.
    if (c.container) {
      ASSERT_TRUE(f_append_eof_record(String(front.c_str(), String::ENC_UTF8)));
    }
    EXPECT_EQ(file_md5(front), c.expected);
  }
  // The clock is shared by the whole process; without this, later tests would go on writing the
  // fixed time.
  PDBFile::set_clock(nullptr);
}

}  // namespace
