// Truncated and corrupted databases: every way in refuses them with an
// error, and files that are odd but sound still open.
#include <gtest/gtest.h>

#include "Foundation/OpenFlags.h"
#include "PdbTestSupport.h"
#include "System/PDBFile.h"
#include "TavoFormat/PDBModify.h"

using namespace pdbtest;

namespace {

// Feeds malformed database files, and sound but unusual ones, to the ways of opening a database
// and checks what comes back. The first test puts each broken image through PDBFile in two record
// modes, through PalmDatabase::access_database and through PDBModify, then compares the file's
// size. The second builds odd images by editing a regular one. The last cuts a file underneath a
// database that is already open, where what was checked at opening no longer holds.
class PDBFileCorruptTest : public PdbTest {};

TEST_F(PDBFileCorruptTest, BrokenFilesAreRefusedEverywhere) {
  for (const BrokenFile& f : broken_files()) {
    SCOPED_TRACE(f.what);
    const std::string p = path("broken.pdb");
    write_broken(p, f);
    for (PDBMemoryManagement mode : {PDB_RECORDS_IN_MEMORY, PDB_RECORDS_ON_DEMAND})
      EXPECT_FALSE(PDBFile::OpenDatabase(p.c_str(), OPEN_READ, mode)) << "mode " << mode;

    // OpenDatabase gives just a null pointer on failure. Building the object by hand keeps it
    // alive after the failed load, so its error and record count can be read.
    PDBFile db(std::unique_ptr<RawFile>(new RawFile(p.c_str(), OPEN_READ, 0)),
               PDB_RECORDS_IN_MEMORY);
    EXPECT_FALSE(db.initialize_opened());
    EXPECT_EQ(db.open_error(), OPEN_NOT_A_DATABASE);
    EXPECT_EQ(db.RecordsCount(), 0);

    for (uint32_t flags : {OPEN_READ_EXISTING, OPEN_READ_BOOK, OPEN_UPDATE_EXISTING}) {
      EOpenError error = OPEN_OK;
      EXPECT_FALSE(PalmDatabase::access_database(p.c_str(), flags, 0, 0, &error));
      EXPECT_EQ(error, OPEN_NOT_A_DATABASE) << "flags " << flags;
    }

    PDBModify modify;
    uint32_t creator = 0, type = 0;
    EXPECT_TRUE(modify.open(p.c_str(), creator, type, false).failed());
    EXPECT_EQ(modify.get_record_size(0), -1);
    const uint64_t size = f.size ? f.size : f.bytes.size();
    EXPECT_EQ(fs::file_size(p), size);  // nothing was written
  }
}

TEST_F(PDBFileCorruptTest, OddButSoundFilesOpen) {
  struct Case {
    const char* what;
    std::vector<std::string> records;
    bool pad;
  } cases[] = {
      {"no records, no padding", {}, false},
      {"records right after the list, no padding", {"ab", "c"}, false},
      {"empty records between others", {"", "x", "", "", "yz"}, true},
      {"empty last record", {"abc", ""}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PdbImage image;
    for (const std::string& r : c.records) image.records.push_back({r, 0, 0});
    std::string bytes = image.bytes();
    if (!c.pad) {
      // The two padding bytes follow the 78-byte header and the 8-byte list entries, so with two
      // records they sit at 94. Erasing them moves the data down by two, and each entry's offset
      // has to drop with it: the first record goes from 96 to 94.
      bytes.erase(78 + 8 * c.records.size(), 2);
      for (size_t i = 0; i < c.records.size(); ++i)
        put_be(bytes, 78 + 8 * i, get_be(bytes, 78 + 8 * i, 4) - 2, 4);
    }
    const std::string p = path("odd.pdb");
    write_file(p, bytes);
    for (PDBMemoryManagement mode : {PDB_RECORDS_IN_MEMORY, PDB_RECORDS_ON_DEMAND}) {
      auto db = PDBFile::OpenDatabase(p.c_str(), OPEN_READ, mode);
      ASSERT_TRUE(db) << "mode " << mode;
      ASSERT_EQ(db->RecordsCount(), c.records.size());
      for (size_t i = 0; i < c.records.size(); ++i)
        EXPECT_EQ(record_bytes(*db, static_cast<uint16_t>(i)), c.records[i]);
    }
  }
}

TEST_F(PDBFileCorruptTest, OnDemandReadsCheckAFileThatShrankAfterOpening) {
  const PdbImage image = sample_image(5);
  const std::string p = path("shrink.pdb");
  write_file(p, image.bytes());
  auto db = PDBFile::OpenDatabase(p.c_str(), OPEN_READ, PDB_RECORDS_ON_DEMAND);
  ASSERT_TRUE(db);
  const size_t cut = image.bytes().size() - image.records[4].bytes.size() - 10;
  fs::resize_file(p, cut);  // record 3 loses its last 10 bytes, record 4 is gone
  EXPECT_EQ(record_bytes(*db, 1), image.records[1].bytes);
  EXPECT_EQ(db->GetRecord(4), nullptr);
  uint32_t size = 0;
  EXPECT_FALSE(db->RecordSize(4, size));
  uint32_t sizes[5];
  // One unreadable record fails the whole range, although records 0 to 2 are still intact.
  EXPECT_FALSE(db->RecordsSizes(0, 5, sizes));
  std::string buffer(200, '\0');
  EXPECT_FALSE(db->RecordsCopy(3, 0, 200, reinterpret_cast<uint8_t*>(buffer.data())));
}

}  // namespace
