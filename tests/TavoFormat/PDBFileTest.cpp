// PDBFile: writing, reading back in both record modes, record editing,
// sorting, saving by replacement, and the memory-failure paths.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/OpenFlags.h"
#include "PdbTestSupport.h"
#include "System/PDBFile.h"

using namespace pdbtest;

namespace {

// Exercises PDBFile from creation to saving, mostly by comparing whole files with images built
// independently by PdbImage. Tests that need a file write or create one in the fixture's folder,
// open it through a database object, and often let that object go out of scope before reading the
// file back, because destruction can save. Tests of pure record handling use a PDBFile without a
// raw file, made writable by hand. Byte-for-byte comparison works because saves stamp the fixed
// date kFixedNow, and folder listings show whether a save left extra files behind.
constexpr uint32_t kRead = 1;
constexpr uint32_t kReadWrite = OPEN_READ_WRITE;

class PDBFileTest : public PdbTest {
 protected:
  // Writes image to name and returns the path.
  std::string put(const std::string& name, const PdbImage& image) {
    const std::string p = path(name);
    write_file(p, image.bytes());
    return p;
  }
};

// Fills a new record with text.
void add_record(PDBFile& db, uint16_t at, const std::string& text) {
  PalmRecord* r = db.NewRecord(at, static_cast<uint32_t>(text.size()));
  // A fatal assertion leaves only this helper. The calling test goes on with the failure recorded.
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->Write(0, text.data(), static_cast<uint32_t>(text.size())));
  db.ReleaseRecord(r, true);
}

TEST_F(PDBFileTest, EmptyDatabaseSavesEightyBytes) {
  const std::string p = path("empty.pdb");
  {
    auto db = PDBFile::CreateDatabase(p.c_str(), kCreateNew, code("crea"), code("TYPE"),
                                      PDB_RECORDS_IN_MEMORY);
    ASSERT_TRUE(db);
    db->SetDatabaseName("Empty");
    ASSERT_TRUE(db->Save());
  }
  // Fields not named here keep PdbImage's defaults. With both dates fixed, the whole file can be
  // compared instead of single fields.
  PdbImage expected;
  expected.name = "Empty";
  expected.type = "TYPE";
  expected.creator = "crea";
  expected.creation = expected.modification = kFixedNow;
  EXPECT_EQ(read_file(p), expected.bytes());
  // 78 bytes of header and 2 of padding, with no list entries between them.
  EXPECT_EQ(read_file(p).size(), 80u);
}

TEST_F(PDBFileTest, OneFiveByteRecordGivesNinetyThreeBytes) {
  const std::string p = path("one.pdb");
  {
    auto db = PDBFile::CreateDatabase(p.c_str(), kCreateNew, code("crea"), code("TYPE"),
                                      PDB_RECORDS_IN_MEMORY);
    ASSERT_TRUE(db);
    add_record(*db, 0, "hello");
  }  // saved on destruction
  const std::string bytes = read_file(p);
  // 78 bytes of header, 8 for one list entry, 2 of padding and 5 of text make 93, so the padding
  // is at 86 and the data starts at 88.
  ASSERT_EQ(bytes.size(), 93u);
  EXPECT_EQ(get_be(bytes, 76, 2), 1u);
  EXPECT_EQ(get_be(bytes, 78, 4), 88u);
  EXPECT_EQ(bytes.substr(86, 2), std::string(2, '\0'));
  EXPECT_EQ(bytes.substr(88), "hello");
}

TEST_F(PDBFileTest, LongNameIsCutToThirtyOneCharacters) {
  // A null raw file gives a database with no file behind it, which is enough when only the header
  // is touched.
  PDBFile db(nullptr, PDB_RECORDS_IN_MEMORY);
  db.SetDatabaseName("0123456789012345678901234567890123456789");
  // The name field of a PDB header has 32 bytes, one of them for the terminating zero, so 31 of
  // the 40 characters remain.
  EXPECT_STREQ(db.GetDatabaseName(), "0123456789012345678901234567890");
}

TEST_F(PDBFileTest, HeaderFieldsRoundTripAndAppInfoBytesStay) {
  PdbImage image = sample_image(3);
  // Each field set here gets its own nonzero value, so one that is lost or swapped with another
  // shows up in the comparison of the saved file.
  image.attributes = 0x8001;
  image.version = 7;
  image.creation = 1000;
  image.modification = 2000;
  image.backup = 3000;
  image.modification_number = 42;
  image.app_info = "\xDE\xAD\xBE\xEF";
  image.sort_info = 0x01020304;
  image.seed = 0x500;
  const std::string p = put("h.pdb", image);
  {
    auto db = PDBFile::OpenDatabase(p.c_str(), kReadWrite, PDB_RECORDS_IN_MEMORY);
    ASSERT_TRUE(db);
    uint16_t attributes = 0, version = 0;
    uint32_t number = 0, type = 0, creator = 0, c = 0, m = 0, b = 0;
    db->DatabaseInfo(&attributes, &version, &number, &type, &creator);
    db->GetDates(&c, &m, &b);
    EXPECT_EQ(attributes, 0x8001);
    EXPECT_EQ(version, 7);
    EXPECT_EQ(number, 42u);
    EXPECT_EQ(type, code("TEST"));
    EXPECT_EQ(creator, code("tstC"));
    EXPECT_EQ(c, 1000u);
    EXPECT_EQ(m, 2000u);
    EXPECT_EQ(b, 3000u);
    EXPECT_STREQ(db->GetDatabaseName(), "Sample database");
    // Nothing was edited, yet the save still writes the file, as the new modification date in the
    // expected image shows.
    ASSERT_TRUE(db->Save());
  }
  // Only the modification date changes: the number stays, the app-info
  // bytes come back as they were.
  image.modification = kFixedNow;
  EXPECT_EQ(read_file(p), image.bytes());
}

TEST_F(PDBFileTest, ThousandRecordsRoundTripInBothModesAndSaveAgainIdentically) {
  const std::string p = path("big.pdb");
  PdbImage image = sample_image(1000);
  // The ids a new database gives: 0 for the first record, then 2, 4, ...
  // with the seed one above the last.
  for (uint32_t i = 0; i < 1000; ++i) image.records[i].id = 2 * i;
  image.seed = 1999;
  {
    auto db = PDBFile::CreateDatabase(p.c_str(), kCreateNew, code("tstC"), code("TEST"),
                                      PDB_RECORDS_IN_MEMORY);
    ASSERT_TRUE(db);
    db->SetDatabaseName(image.name.c_str());
    for (uint16_t i = 0; i < 1000; ++i) {
      add_record(*db, i, image.records[i].bytes);
      const uint32_t attributes = image.records[i].attributes;
      // The null pointer leaves the record's id as NewRecord gave it, which the comparison with
      // the ids 2 * i relies on.
      ASSERT_TRUE(db->SetRecordInfo(i, &attributes, nullptr));
    }
    // Saving explicitly gives a result to check. A save made by the destructor cannot return one.
    ASSERT_TRUE(db->Save());
  }
  const std::string first = read_file(p);
  PdbImage expected = image;
  expected.creation = expected.modification = kFixedNow;
  EXPECT_EQ(first, expected.bytes());

  {
    auto db = PDBFile::OpenDatabase(p.c_str(), kRead, PDB_RECORDS_ON_DEMAND);
    ASSERT_TRUE(db);
    ASSERT_EQ(db->RecordsCount(), 1000);
    for (uint16_t i = 0; i < 1000; ++i) {
      ASSERT_EQ(record_bytes(*db, i), image.records[i].bytes) << i;
      uint32_t attributes = 0, id = 0;
      ASSERT_TRUE(db->RecordInfo(i, &attributes, &id));
      EXPECT_EQ(attributes, image.records[i].attributes);
      EXPECT_EQ(id, image.records[i].id);
    }
  }
  {
    auto db = PDBFile::OpenDatabase(p.c_str(), kReadWrite, PDB_RECORDS_IN_MEMORY);
    ASSERT_TRUE(db);
    ASSERT_EQ(db->RecordsCount(), 1000);
    for (uint16_t i = 0; i < 1000; ++i) ASSERT_EQ(record_bytes(*db, i), image.records[i].bytes);
    ASSERT_TRUE(db->Save());
  }
  // Both saves stamp the same fixed date, so loading and saving without an edit has to reproduce
  // every byte, ids and seed included.
  EXPECT_EQ(read_file(p), first);
  // Saving works by replacement, so a temporary file left over from it would appear in this
  // listing.
  EXPECT_EQ(folder_names(), std::vector<std::string>{"big.pdb"});
}

TEST_F(PDBFileTest, MemoryModeFollowsFlags) {
  const std::string p = put("m.pdb", sample_image(2));
  // On-demand reading cannot be combined with write access. When the choice is left to the flags,
  // a writable database gets its records in memory and a read-only one reads them on demand.
  EXPECT_FALSE(PDBFile::OpenDatabase(p.c_str(), kReadWrite, PDB_RECORDS_ON_DEMAND));
  auto db = PDBFile::OpenDatabase(p.c_str(), kReadWrite, PDB_RECORDS_FROM_FLAGS);
  ASSERT_TRUE(db);
  EXPECT_EQ(db->memory_management(), PDB_RECORDS_IN_MEMORY);
  EXPECT_FALSE(db->is_read_only());
  db->dont_save();
  auto ro = PDBFile::OpenDatabase(p.c_str(), kRead, PDB_RECORDS_FROM_FLAGS);
  ASSERT_TRUE(ro);
  EXPECT_EQ(ro->memory_management(), PDB_RECORDS_ON_DEMAND);
  EXPECT_TRUE(ro->is_read_only());
  EXPECT_FALSE(
      PDBFile::CreateDatabase(path("n.pdb").c_str(), kCreateNew, 0, 0, PDB_RECORDS_ON_DEMAND));
}

TEST(PDBFileModes, VerifySetMemoryManagement) {
  // Flags 1 mean reading, 3 reading and writing. Request 3 leaves the choice to the flags: {1, 3}
  // gives mode 1, on demand, and {3, 3} gives mode 0, in memory. The initial 9 is no mode at all,
  // so finding it again after the unknown request 7 shows that the output was left alone, while
  // the refused {3, 1} sets it to 3.
  struct Case {
    uint32_t flags, requested, initial;
    bool result;
    uint32_t mode;
  } cases[] = {
      {1, 0, 9, true, 0}, {1, 1, 9, true, 1}, {3, 1, 9, false, 3}, {1, 3, 9, true, 1},
      {3, 3, 9, true, 0}, {1, 2, 9, true, 2}, {3, 7, 9, true, 9},
  };
  for (const Case& c : cases) {
    uint32_t mode = c.initial;
    EXPECT_EQ(PDBFile::verify_set_memory_management(c.flags, c.requested, mode), c.result)
        << c.flags << " " << c.requested;
    EXPECT_EQ(mode, c.mode) << c.flags << " " << c.requested;
  }
}

TEST_F(PDBFileTest, NewRecordIdsAndPositions) {
  PDBFile db(nullptr, PDB_RECORDS_IN_MEMORY);
  // NewRecord refuses a read-only database, and with no file there are no open flags to grant
  // write access.
  db.set_read_only(false);
  db.set_temporary(true);
  add_record(db, 0, "b");
  add_record(db, 0, "a");   // before "b"
  add_record(db, 99, "c");  // past the end: appended
  ASSERT_EQ(db.RecordsCount(), 3);
  EXPECT_EQ(record_bytes(db, 0), "a");
  EXPECT_EQ(record_bytes(db, 1), "b");
  EXPECT_EQ(record_bytes(db, 2), "c");
  uint32_t id = 9, attributes = 9;
  // Ids follow the order of creation, not the position: "b" was made first and has 0, "a" second
  // with 2, "c" third with 4, although "a" now stands in front.
  ASSERT_TRUE(db.RecordInfo(1, &attributes, &id));
  EXPECT_EQ(id, 0u);  // the first record of an empty database
  EXPECT_EQ(attributes, 0u);
  ASSERT_TRUE(db.RecordInfo(0, nullptr, &id));
  EXPECT_EQ(id, 2u);  // seed 1 -> 2 (id) -> 3
  ASSERT_TRUE(db.RecordInfo(2, nullptr, &id));
  EXPECT_EQ(id, 4u);
  uint16_t found = 0;
  ASSERT_TRUE(db.FindRecordByKey(4, found));
  EXPECT_EQ(found, 2);
  // The seed passes through the odd numbers between the ids, so no record here has id 3.
  EXPECT_FALSE(db.FindRecordByKey(3, found));

  ASSERT_TRUE(db.DeleteRecord(0));
  EXPECT_EQ(record_bytes(db, 0), "b");
  EXPECT_EQ(db.RecordsCount(), 2);
  // Two records are left, which makes 2 the first position past the end.
  EXPECT_FALSE(db.DeleteRecord(2));

  ASSERT_TRUE(db.ResizeRecord(0, 4));
  PalmRecord* r = db.GetRecord(0, true);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Lock()[0], 'b');  // the common prefix stays
  EXPECT_TRUE(r->Write(1, "xyz", 3));
  EXPECT_FALSE(r->Write(2, "xyz", 3));  // would pass the record's end
  // An offset beyond the end is refused even when there are no bytes to write.
  EXPECT_FALSE(r->Write(5, "", 0));
  db.ReleaseRecord(r, true);
  // The two refused writes changed nothing, not even the part that would have fitted: a partial
  // write at 2 would have given "bxxy".
  EXPECT_EQ(record_bytes(db, 0), "bxyz");
  EXPECT_FALSE(db.ResizeRecord(0, PDBLayout::kMaxRecordSize + 1));
  EXPECT_EQ(db.NewRecord(0, PDBLayout::kMaxRecordSize + 1), nullptr);
}

TEST_F(PDBFileTest, RecordCountStopsAtSixteenBits) {
  PDBFile db(nullptr, PDB_RECORDS_IN_MEMORY);
  db.set_read_only(false);
  db.set_temporary(true);
  // The count is stored in 16 bits, so 65535 is the most it can hold and one more would wrap to 0.
  // Empty records reach the limit without needing memory for data.
  for (uint32_t i = 0; i < 65535; ++i) {
    PalmRecord* r = db.NewRecord(static_cast<uint16_t>(i), 0);
    ASSERT_NE(r, nullptr) << i;
    db.ReleaseRecord(r, false);
  }
  EXPECT_EQ(db.RecordsCount(), 65535);
  EXPECT_EQ(db.NewRecord(0, 1), nullptr);
  EXPECT_EQ(db.RecordsCount(), 65535);
}

TEST_F(PDBFileTest, ReadOnlyAndOnDemandDatabasesRefuseChanges) {
  const std::string p = put("ro.pdb", sample_image(3));
  const std::string before = read_file(p);
  for (PDBMemoryManagement mode : {PDB_RECORDS_IN_MEMORY, PDB_RECORDS_ON_DEMAND}) {
    auto db = PDBFile::OpenDatabase(p.c_str(), kRead, mode);
    ASSERT_TRUE(db);
    const uint32_t one = 1;
    EXPECT_EQ(db->NewRecord(0, 1), nullptr);
    EXPECT_FALSE(db->DeleteRecord(0));
    EXPECT_FALSE(db->ResizeRecord(0, 1));
    EXPECT_FALSE(db->SetRecordInfo(0, &one, &one));
    EXPECT_FALSE(db->Save());
    EXPECT_EQ(db->RecordsCount(), 3);
  }
  // Each pass destroys its database, so this comparison also covers anything written on
  // destruction.
  EXPECT_EQ(read_file(p), before);
}

TEST_F(PDBFileTest, OnDemandReads) {
  const PdbImage image = sample_image(6);
  const std::string p = put("od.pdb", image);
  auto db = PDBFile::OpenDatabase(p.c_str(), kRead, PDB_RECORDS_ON_DEMAND);
  ASSERT_TRUE(db);
  // The records joined in order are the reference for the reads below, which treat a range of
  // records as one continuous run of bytes.
  std::string all;
  for (const ImageRecord& r : image.records) all += r.bytes;
  uint32_t sizes[6] = {};
  ASSERT_TRUE(db->RecordsSizes(0, 6, sizes));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(sizes[i], image.records[i].bytes.size());
  // Sizes are stored from the start of the array, not at the record's own number, so sizes[0] now
  // belongs to record 2.
  ASSERT_TRUE(db->RecordsSizes(2, 3, sizes));
  EXPECT_EQ(sizes[0], image.records[2].bytes.size());
  uint32_t total = 0;
  // Given a single number instead of an array, the call adds up the sizes of the range.
  ASSERT_TRUE(db->RecordsSizes(0, 6, total));
  EXPECT_EQ(total, all.size());
  // Records 4 to 6 are asked for, but the last one is 5.
  EXPECT_FALSE(db->RecordsSizes(4, 3, total));
  std::string copy(100, '\0');
  // The copy starts 5 bytes into record 1 and runs on through as many records as 100 bytes take.
  // In the joined text that is the size of record 0 plus 5.
  ASSERT_TRUE(db->RecordsCopy(1, 5, 100, reinterpret_cast<uint8_t*>(copy.data())));
  EXPECT_EQ(copy, all.substr(image.records[0].bytes.size() + 5, 100));
  // The length of all six records is asked for from the last one on, so the range runs out of
  // data.
  EXPECT_FALSE(db->RecordsCopy(5, 0, static_cast<uint32_t>(all.size()),
                               reinterpret_cast<uint8_t*>(copy.data())));
  uint16_t index = 0;
  ASSERT_TRUE(db->FindRecordByKey(image.records[4].id, index));
  EXPECT_EQ(index, 4);
  EXPECT_EQ(db->GetRecord(6), nullptr);

  uint32_t length = 0;
  // With a null buffer the call only reports the length needed, here 80 + 48 = 128. The second
  // call fills a buffer of that size with the header, the record list and the padding.
  ASSERT_TRUE(db->GetHeader(nullptr, length));
  EXPECT_EQ(length, 80u + 8 * 6);
  std::string header(length, '\0');
  ASSERT_TRUE(db->GetHeader(reinterpret_cast<uint8_t*>(header.data()), length));
  EXPECT_EQ(header, image.bytes().substr(0, length));
}

TEST_F(PDBFileTest, ModeTwoHasNoRecordAccess) {
  const std::string p = put("two.pdb", sample_image(3));
  auto db = PDBFile::OpenDatabase(p.c_str(), kRead, PDB_RECORDS_NONE);
  ASSERT_TRUE(db);
  // The file holds three records, but this mode reports none, and the calls below that ask for
  // record 0 fail.
  EXPECT_EQ(db->RecordsCount(), 0);
  EXPECT_EQ(db->GetRecord(0), nullptr);
  uint8_t byte = 0;
  EXPECT_FALSE(db->RecordsCopy(0, 0, 1, &byte));
  uint32_t size = 0;
  EXPECT_FALSE(db->RecordSize(0, size));
}

// Orders records by their first byte alone, so neither may be empty, and counts its calls through
// context, which must point to an int. The difference of two bytes lies between -255 and 255 and
// fits the result type. The sort infos are ignored.
int16_t by_bytes(const uint8_t* a, const uint8_t* b, const PDBSortInfo*, const PDBSortInfo*,
                 void* context) {
  ++*static_cast<int*>(context);
  return static_cast<int16_t>(static_cast<int>(a[0]) - static_cast<int>(b[0]));
}

TEST_F(PDBFileTest, SortsRenumberRecordsAndSearchFindsPositions) {
  for (bool quick : {false, true}) {
    PDBFile db(nullptr, PDB_RECORDS_IN_MEMORY);
    db.set_read_only(false);
    db.set_temporary(true);
    const std::string letters = "qwertyuiopasdfghjklzxcvbnm";
    // Position 999 is past the end for each of the 26 records, so they are appended in the order
    // of the string.
    for (char c : letters) add_record(db, 999, std::string(1, c));
    int calls = 0;
    ASSERT_TRUE(quick ? db.QuickSortDatabase(by_bytes, &calls)
                      : db.InsertionSortDatabase(by_bytes, &calls));
    // A count above zero shows that the context pointer reached the comparison function.
    EXPECT_GT(calls, 0);
    for (uint16_t i = 0; i < 26; ++i) EXPECT_EQ(record_bytes(db, i), std::string(1, 'a' + i));
    uint32_t id = 0;
    ASSERT_TRUE(db.RecordInfo(0, nullptr, &id));  // "a" came tenth: its id came with it
    // "a" stands at index 10 of the string and ids go up by 2, so it was created with id 20.
    // Sorting moves the whole entry, not just the bytes.
    EXPECT_EQ(id, 20u);
    const uint8_t probe[] = {'m'};
    const uint8_t missing[] = {'M'};
    uint16_t index = 99;
    EXPECT_TRUE(db.FindSortPosition(by_bytes, probe, PDBSortInfo(), index, &calls));
    EXPECT_EQ(index, 12);
    // 'M' is 77 and 'a' is 97, so the missing key belongs in front of all the records. The call
    // reports false and still sets index to that place, replacing the 12 from the search before.
    EXPECT_FALSE(db.FindSortPosition(by_bytes, missing, PDBSortInfo(), index, &calls));
    EXPECT_EQ(index, 0);
  }
}

TEST_F(PDBFileTest, BaseDefaultsOverLoadedRecords) {
  PdbImage image;
  // Joined, these give the nine bytes "abcdefghi". The empty second record makes copies cross, or
  // start at, a record that adds nothing.
  for (const char* text : {"abc", "", "defg", "hi"}) image.records.push_back({text, 0, 0});
  const std::string p = put("base.pdb", image);
  auto db = PDBFile::OpenDatabase(p.c_str(), kRead, PDB_RECORDS_IN_MEMORY);
  ASSERT_TRUE(db);
  // The skip counts bytes from the start of the first record and may pass record boundaries. {0,
  // 2, 3} takes "c" from record 0, nothing from the empty record 1 and "de" from record 2. In {3,
  // 2, 1} the skip uses up all of "hi", so no byte is left to copy.
  struct Case {
    uint16_t first;
    uint32_t skip, length;
    bool ok;
    const char* bytes;
  } cases[] = {
      {0, 0, 9, true, "abcdefghi"}, {0, 3, 4, true, "defg"},  // skip ends at a boundary
      {0, 2, 3, true, "cde"},       {2, 1, 4, true, "efgh"},
      {1, 0, 6, true, "defghi"},    {0, 0, 10, false, ""},  // runs past the last record
      {3, 2, 1, false, ""},
  };
  for (const Case& c : cases) {
    std::string out(c.length, '\0');
    EXPECT_EQ(db->RecordsCopy(c.first, c.skip, c.length, reinterpret_cast<uint8_t*>(out.data())),
              c.ok)
        << c.first << " " << c.skip;
    // Nothing is expected of the buffer after a refused copy, so its content is compared only on
    // success.
    if (c.ok) {
      EXPECT_EQ(out, c.bytes);
    }
  }
  PalmRecord* records[4] = {};
  ASSERT_TRUE(db->MultiGetRecord(1, 3, false, records));
  // Results are stored from the start of the array, so records[2] is record 3, "hi".
  EXPECT_EQ(records[2]->GetSize(), 2u);
  // Only three records were requested, so the fourth pointer is still null and ReleaseRecord is
  // called with it too.
  for (PalmRecord* r : records) db->ReleaseRecord(r, false);
  PalmRecord* more[3] = {};
  // Three records from 2 on would need a record 4, which does not exist. The request fails as a
  // whole and hands out no pointer, not even for records 2 and 3, so there is nothing to release.
  EXPECT_FALSE(db->MultiGetRecord(2, 3, false, more));
  for (PalmRecord* r : more) EXPECT_EQ(r, nullptr);
  uint32_t total = 0;
  ASSERT_TRUE(db->RecordsSizes(0, 4, total));
  EXPECT_EQ(total, 9u);
}

TEST_F(PDBFileTest, FailedSaveLeavesTheFileAsItWas) {
  const std::string p = put("keep.pdb", sample_image(40));
  const std::string before = read_file(p);
  auto db = PDBFile::OpenDatabase(p.c_str(), kReadWrite, PDB_RECORDS_IN_MEMORY);
  ASSERT_TRUE(db);
  // This record alone is far larger than the 1000-byte limit set below, so the save cannot succeed
  // by staying under it.
  add_record(*db, 0, std::string(20000, 'x'));
  // The file system refuses to let the new file grow past 1000 bytes.
  struct sigaction ignore {
  }, old_action{};
  // Writing past the file size limit raises SIGXFSZ, which ends the process by default. With the
  // signal ignored the write fails with an error instead, and Save can report it.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old_action);
  rlimit old_limit{};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit limit = old_limit;
  // Only the soft limit is lowered. The hard limit stays, so the old value can be restored without
  // special rights.
  limit.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const bool saved = db->Save();
  // Limit and signal handler apply to the whole process, so both are put back before any check can
  // write output.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  sigaction(SIGXFSZ, &old_action, nullptr);
  EXPECT_FALSE(saved);
  EXPECT_EQ(read_file(p), before);
  EXPECT_EQ(folder_names(), std::vector<std::string>{"keep.pdb"});
  // Out of memory for the file image: the same.
  {
    AllocationFailureScope fail(0);
    EXPECT_FALSE(db->Save());
  }
  EXPECT_EQ(read_file(p), before);
  // The added record is still pending after two failed saves, so the same object can write it once
  // nothing stands in the way.
  EXPECT_TRUE(db->Save());
  EXPECT_NE(read_file(p), before);
}

TEST_F(PDBFileTest, SaveKeepsPermissionsAndFollowsLinks) {
  const std::string p = put("perm.pdb", sample_image(2));
  // An explicit set of permissions, so that a replacement file created with other ones is noticed.
  fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(p, path("link.pdb"));
  {
    auto db = PDBFile::OpenDatabase(path("link.pdb").c_str(), kReadWrite, PDB_RECORDS_IN_MEMORY);
    ASSERT_TRUE(db);
    add_record(*db, 0, "new");
  }
  // Renaming a new file over the link's own name would leave a regular file in its place. The save
  // has to replace the file that the link points to, which is why the record is read back through
  // p below.
  EXPECT_TRUE(fs::is_symlink(path("link.pdb")));
  EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  auto db = PDBFile::OpenDatabase(p.c_str(), kRead, PDB_RECORDS_ON_DEMAND);
  ASSERT_TRUE(db);
  EXPECT_EQ(record_bytes(*db, 0), "new");
}

// A work file's saves skip waiting for the disk only: the bytes, the
// replacement of the file and the clean-up are those of a durable save.
TEST_F(PDBFileTest, WorkFileSavesAsADurableFileDoes) {
  const struct {
    const char* name;
    uint32_t flags;
  } kCases[] = {{"durable.pdb", kCreateNew}, {"work.pdb", kCreateNew | PDBFile::kFlagWorkFile}};
  std::string saved[2];
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(kCases[i].name);
    const std::string p = path(kCases[i].name);
    {
      auto db = PDBFile::CreateDatabase(p.c_str(), kCases[i].flags, code("tstC"), code("TEST"),
                                        PDB_RECORDS_IN_MEMORY);
      ASSERT_TRUE(db);
      add_record(*db, 0, "first");
      ASSERT_TRUE(db->Save());
      // The second save has to replace the file left by the first, so each case covers more than a
      // first write.
      add_record(*db, 1, "second");
      ASSERT_TRUE(db->Save());
    }
    auto db = PDBFile::OpenDatabase(p.c_str(), kRead, PDB_RECORDS_ON_DEMAND);
    ASSERT_TRUE(db);
    EXPECT_EQ(record_bytes(*db, 1), "second");
    saved[i] = read_file(p);
  }
  // The two runs differ only in path and flags, and neither may show in the bytes.
  EXPECT_EQ(saved[0], saved[1]);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(path("")).parent_path()))
    names.push_back(entry.path().filename().string());
  // A directory iterator returns entries in no particular order, so they are sorted before the
  // comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"durable.pdb", "work.pdb"}));
}

TEST_F(PDBFileTest, NonAsciiPathIsOpenedTruncatedAndDeleted) {
  // The name contains two-byte and three-byte UTF-8 sequences. A hex escape takes in every hex
  // digit after it, so each one here must be followed by a character that is not a hex digit.
  const std::string p = path("r\xC3\xA9sum\xC3\xA9-\xE6\x9B\xB8.pdb");
  {
    auto db = PDBFile::CreateDatabase(p.c_str(), kCreateNew, code("tstC"), code("TEST"),
                                      PDB_RECORDS_IN_MEMORY);
    ASSERT_TRUE(db);
    add_record(*db, 0, std::string(500, 'a'));
  }
  ASSERT_EQ(fs::file_size(p), 80u + 8 + 500);
  {
    auto db = PDBFile::OpenDatabase(p.c_str(), kReadWrite, PDB_RECORDS_IN_MEMORY);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->ResizeRecord(0, 10));
  }
  // The file shrinks from 588 to 98 bytes, so no tail of the old content may remain behind the
  // shorter record.
  EXPECT_EQ(fs::file_size(p), 80u + 8 + 10);
  {
    // Raw-file bit 0x80: the file goes when the database is closed.
    auto db = PDBFile::OpenDatabase(p.c_str(), kRead | 0x80, PDB_RECORDS_ON_DEMAND);
    ASSERT_TRUE(db);
    EXPECT_EQ(record_bytes(*db, 0), std::string(10, 'a'));
  }
  EXPECT_FALSE(fs::exists(p));
  EXPECT_TRUE(folder_names().empty());
}

TEST_F(PDBFileTest, FailedOpenIsNotSavedEvenWhenWritable) {
  std::string bytes = sample_image(4).bytes();
  // The header still announces four records, but the file now ends after the second of their list
  // entries.
  bytes.resize(78 + 8 * 2);
  const std::string p = path("short.pdb");
  write_file(p, bytes);
  {
    PDBFile db(std::unique_ptr<RawFile>(new RawFile(p.c_str(), kReadWrite, 0)),
               PDB_RECORDS_IN_MEMORY);
    EXPECT_FALSE(db.initialize_opened());
    // With write access and a path the object has what a save on destruction needs. Only the
    // failed load holds it back, and a save here would replace the damaged file with a database
    // lacking its records.
    db.set_read_only(false);
    ASSERT_TRUE(db.keep_path(p.c_str(), kReadWrite));
  }
  EXPECT_EQ(read_file(p), bytes);
}

TEST_F(PDBFileTest, KeptClosedDatabaseReloadsWhenTheFileChanged) {
  const std::string p = put("shared.pdb", sample_image(3));
  auto db = PDBFile::OpenDatabase(p.c_str(), kReadWrite | PDBFile::kFlagKeepClosed,
                                  PDB_RECORDS_IN_MEMORY);
  ASSERT_TRUE(db);
  EXPECT_EQ(db->raw_file_size(), 0u);        // closed
  EXPECT_FALSE(db->reload_if_needed(true));  // same modification date: nothing to do
  ASSERT_TRUE(db->Save());                   // our own save: date now kFixedNow

  // Someone else writes the file.
  PdbImage other = sample_image(5);
  // A change by someone else is recognized by the modification date, so this one must differ from
  // the kFixedNow that the save above left in the file.
  other.modification = kFixedNow + 60;
  write_file(p, other.bytes());
  add_record(*db, 0, "unsaved");
  // The file's state wins, and the lost change is reported.
  EXPECT_FALSE(db->Save());
  // The four records in memory, "unsaved" among them, have given way to the five in the file.
  EXPECT_EQ(db->RecordsCount(), 5);
  EXPECT_EQ(read_file(p), other.bytes());
  EXPECT_EQ(db->raw_file_size(), 0u);
  // Now in step with the file: a change is saved.
  add_record(*db, 0, "saved");
  EXPECT_TRUE(db->Save());
  auto check = PDBFile::OpenDatabase(p.c_str(), kRead, PDB_RECORDS_ON_DEMAND);
  ASSERT_TRUE(check);
  EXPECT_EQ(record_bytes(*check, 0), "saved");
  // The five records of the other writer plus the one added after the reload.
  EXPECT_EQ(check->RecordsCount(), 6);
}

TEST_F(PDBFileTest, OpeningSurvivesEveryAllocationFailure) {
  const PdbImage image = sample_image(20);
  const std::string p = put("alloc.pdb", image);
  // Each pass lets the failure happen one allocation later, until the open gets through without
  // meeting it. The passes before that must end with a null pointer.
  for (long n = 0;; ++n) {
    std::unique_ptr<PDBFile> db;
    {
      // The scope covers the call alone, so the checks after it run with allocation working again.
      AllocationFailureScope fail(n);
      db = PDBFile::OpenDatabase(p.c_str(), kRead, PDB_RECORDS_IN_MEMORY);
    }
    if (db) {
      // Comparing all the bytes catches an open that met a failure and still reported success with
      // incomplete records.
      for (uint16_t i = 0; i < 20; ++i) ASSERT_EQ(record_bytes(*db, i), image.records[i].bytes);
      break;
    }
    ASSERT_LT(n, 200) << "never opened";
  }
}

TEST_F(PDBFileTest, NewRecordSurvivesEveryAllocationFailure) {
  PDBFile db(nullptr, PDB_RECORDS_IN_MEMORY);
  db.set_read_only(false);
  db.set_temporary(true);
  for (int i = 0; i < 5; ++i) add_record(db, 0, std::string(1, 'a' + i));  // fills 6 slots
  for (long n = 0;; ++n) {
    PalmRecord* r = nullptr;
    {
      AllocationFailureScope fail(n);
      r = db.NewRecord(2, 8);
    }
    if (r != nullptr) {
      db.ReleaseRecord(r, false);
      break;
    }
    // A failed insertion must leave the count as it was, or the next pass would start from a
    // different list.
    ASSERT_EQ(db.RecordsCount(), 5);
    ASSERT_LT(n, 20);
  }
  EXPECT_EQ(db.RecordsCount(), 6);
  // Inserting at the front gave the order e, d, c, b, a. The new record at position 2 pushes "c"
  // to 3 and "a" to 5, and the failed attempts have not disturbed that order.
  EXPECT_EQ(record_bytes(db, 3), "c");
  EXPECT_EQ(record_bytes(db, 5), "a");
}

TEST_F(PDBFileTest, ZeroPadWritesUpToTheBoundary) {
  uint8_t bytes[20];
  // The filler makes each cleared byte visible, and bytes 12 and 16, on either side of the
  // padding, show that nothing else was touched.
  std::memset(bytes, 0xFF, sizeof bytes);
  PalmRecordInFile record(0, bytes, sizeof bytes, nullptr, true);
  uint32_t offset = 13;
  // From 13 the next multiple of 4 is 16, so three bytes are cleared and the offset moves there.
  // The second call starts on a boundary and changes nothing.
  EXPECT_TRUE(record.ZeroPad(offset, 4));
  EXPECT_EQ(offset, 16u);
  EXPECT_EQ(bytes[12], 0xFF);
  EXPECT_EQ(bytes[13] | bytes[14] | bytes[15], 0);
  EXPECT_EQ(bytes[16], 0xFF);
  EXPECT_TRUE(record.ZeroPad(offset, 4));
  EXPECT_EQ(offset, 16u);
  offset = 17;
  EXPECT_FALSE(record.ZeroPad(offset, 8));  // 20 to 23 lie past the record
  // The offset moves to the next multiple of 8 even though the call reports failure, so a caller
  // cannot tell from the offset that the padding did not fit.
  EXPECT_EQ(offset, 24u);
}

TEST(PalmDatabaseIds, UniqueIdKeepsLowTwentyFourBits) {
  PDBSortInfo info;
  info.attributes = 0x5A;
  // The value needs 25 bits. The leading 1 is dropped and 0x234567 is stored with its highest byte
  // first, without spilling into the attributes kept in the same structure.
  PalmDatabase::set_unique_id(info, 0x1234567);
  EXPECT_EQ(info.unique_id[0], 0x23);
  EXPECT_EQ(info.unique_id[1], 0x45);
  EXPECT_EQ(info.unique_id[2], 0x67);
  EXPECT_EQ(info.attributes, 0x5A);
  EXPECT_EQ(PalmDatabase::get_unique_id(info), 0x234567u);
}

}  // namespace
