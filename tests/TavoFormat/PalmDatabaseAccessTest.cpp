// PalmDatabase::access_database: open, create, start anew, scratch, and the
// reported reasons.
#include <gtest/gtest.h>

#include "Foundation/Memory.h"
#include "Foundation/OpenFlags.h"
#include "PdbTestSupport.h"
#include "System/PDBFile.h"

using namespace pdbtest;

namespace {

class AccessDatabaseTest : public PdbTest {
 protected:
  std::unique_ptr<PalmDatabase> access(const std::string& p, uint32_t flags, const char* creator,
                                       const char* type, EOpenError& error) {
    error = static_cast<EOpenError>(-1);
    return PalmDatabase::access_database(p.empty() ? nullptr : p.c_str(), flags,
                                         creator ? code(creator) : 0, type ? code(type) : 0,
                                         &error);
  }
  static PDBFile* file_of(const std::unique_ptr<PalmDatabase>& db) {
    return dynamic_cast<PDBFile*>(db.get());
  }
};

TEST_F(AccessDatabaseTest, CreatorAndTypeMustMatchWhenGiven) {
  const std::string p = path("a.pdb");
  write_file(p, sample_image(2).bytes());  // type "TEST", creator "tstC"
  EOpenError error;
  EXPECT_FALSE(access(p, OPEN_READ_BOOK, "othr", "TEST", error));
  EXPECT_EQ(error, OPEN_NOT_A_DATABASE);
  EXPECT_FALSE(access(p, OPEN_READ_BOOK, "tstC", "BOOK", error));
  EXPECT_EQ(error, OPEN_NOT_A_DATABASE);
  auto any = access(p, OPEN_READ_BOOK, nullptr, nullptr, error);
  ASSERT_TRUE(any);
  EXPECT_EQ(error, OPEN_OK);
  EXPECT_EQ(any->RecordsCount(), 2);
  auto match = access(p, OPEN_READ_BOOK, "tstC", "TEST", error);
  ASSERT_TRUE(match);
  // Only one of the two given: not compared.
  EXPECT_TRUE(access(p, OPEN_READ_BOOK, "othr", nullptr, error));
}

TEST_F(AccessDatabaseTest, UnreadableFileFailsOrStartsAnew) {
  const std::string p = path("junk.pdb");
  write_file(p, "this is not a record database");
  EOpenError error;
  EXPECT_FALSE(access(p, OPEN_READ_BOOK, nullptr, nullptr, error));
  EXPECT_EQ(error, OPEN_NOT_A_DATABASE);
  EXPECT_EQ(read_file(p), "this is not a record database");
  {
    auto db = access(p, OPEN_UPDATE_OR_START, "tstC", "TEST", error);
    ASSERT_TRUE(db);
    EXPECT_EQ(error, OPEN_OK);
    EXPECT_EQ(db->RecordsCount(), 0);
    uint32_t type = 0, creator = 0;
    db->DatabaseInfo(nullptr, nullptr, nullptr, &type, &creator);
    EXPECT_EQ(type, code("TEST"));
    EXPECT_EQ(creator, code("tstC"));
    PalmRecord* r = db->NewRecord(0, 3);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->Write(0, "new", 3));
    db->ReleaseRecord(r, true);
  }  // writable: saved on destruction
  auto db = access(p, OPEN_READ_EXISTING, "tstC", "TEST", error);
  ASSERT_TRUE(db);
  EXPECT_EQ(record_bytes(*db, 0), "new");
}

TEST_F(AccessDatabaseTest, MissingFileCannotBeOpened) {
  EOpenError error;
  EXPECT_FALSE(access(path("missing.pdb"), OPEN_READ_EXISTING, nullptr, nullptr, error));
  EXPECT_EQ(error, OPEN_CANNOT_OPEN_FILE);
  EXPECT_FALSE(access("", OPEN_READ_EXISTING, nullptr, nullptr, error));
  EXPECT_EQ(error, OPEN_CANNOT_OPEN_FILE);
  EXPECT_FALSE(fs::exists(path("missing.pdb")));
}

TEST_F(AccessDatabaseTest, NewFileIsWrittenWhenTheDatabaseCloses) {
  const std::string p = path("new.pdb");
  EOpenError error;
  {
    auto db = access(p, OPEN_NEW_FILE, "tstC", "TEST", error);
    ASSERT_TRUE(db);
    EXPECT_FALSE(file_of(db)->is_read_only());
    db->SetDatabaseName("Fresh");
  }
  PdbImage expected;
  expected.name = "Fresh";
  expected.creation = expected.modification = kFixedNow;
  EXPECT_EQ(read_file(p), expected.bytes());
}

TEST_F(AccessDatabaseTest, ScratchDatabaseLivesInMemory) {
  EOpenError error;
  auto db = access("", OPEN_SCRATCH_DATABASE, "tstC", "TEST", error);
  ASSERT_TRUE(db);
  EXPECT_EQ(error, OPEN_OK);
  EXPECT_TRUE(file_of(db)->is_temporary());
  EXPECT_FALSE(file_of(db)->is_read_only());
  uint32_t type = 0;
  db->DatabaseInfo(nullptr, nullptr, nullptr, &type, nullptr);
  EXPECT_EQ(type, code("TEST"));
  uint32_t created = 0;
  db->GetDates(&created, nullptr, nullptr);
  EXPECT_EQ(created, kFixedNow);
  PalmRecord* r = db->NewRecord(0, 4);
  ASSERT_NE(r, nullptr);
  db->ReleaseRecord(r, false);
  EXPECT_FALSE(db->save());  // nowhere to save to
  EXPECT_TRUE(folder_names().empty());
}

TEST_F(AccessDatabaseTest, RecordModeFollowsFlagsAndType) {
  const std::string p = path("m.pdb");
  PdbImage image = sample_image(2);
  write_file(p, image.bytes());
  image.type = "BPAR";
  write_file(path("bpar.pdb"), image.bytes());
  EOpenError error;
  auto read_only = access(p, 9 | 0x400, nullptr, nullptr, error);
  ASSERT_TRUE(read_only);
  EXPECT_EQ(file_of(read_only)->open_flags(), 9u);  // 0x400 removed
  EXPECT_TRUE(file_of(read_only)->is_read_only());
  auto writable = access(p, OPEN_UPDATE_EXISTING, nullptr, nullptr, error);
  ASSERT_TRUE(writable);
  EXPECT_EQ(file_of(writable)->memory_management(), PDB_RECORDS_IN_MEMORY);
  writable->dont_save();
  auto side_file = access(path("bpar.pdb"), OPEN_READ_EXISTING, nullptr, "BPAR", error);
  ASSERT_TRUE(side_file);
  EXPECT_EQ(file_of(side_file)->memory_management(), PDB_RECORDS_IN_MEMORY);
#ifdef FRAMEWORK_CONVERTER
  EXPECT_EQ(file_of(read_only)->memory_management(), PDB_RECORDS_IN_MEMORY);
#else
  EXPECT_EQ(file_of(read_only)->memory_management(), PDB_RECORDS_ON_DEMAND);
#endif
}

TEST_F(AccessDatabaseTest, RunningOutOfMemoryIsReportedAndNeverStartsAnew) {
  const std::string p = path("mem.pdb");
  const std::string bytes = sample_image(10).bytes();
  write_file(p, bytes);
  for (uint32_t flags : {OPEN_UPDATE_EXISTING, OPEN_UPDATE_OR_START}) {
    for (long n = 0;; ++n) {
      EOpenError error;
      std::unique_ptr<PalmDatabase> db;
      {
        AllocationFailureScope fail(n);
        db = access(p, flags, nullptr, nullptr, error);
      }
      if (db) {
        EXPECT_EQ(db->RecordsCount(), 10);
        db->dont_save();
        break;
      }
      EXPECT_EQ(error, OPEN_NO_MEMORY) << "flags " << flags << " failure " << n;
      ASSERT_LT(n, 100);
    }
    EXPECT_EQ(read_file(p), bytes);
  }
}

}  // namespace

// The named flags keep the values that stored callers and peers pass.
TEST(OpenFlags, NamedCombinationsKeepTheirValues) {
  static_assert(OPEN_READ_EXISTING == 9 && OPEN_READ_BOOK == 41);
  static_assert(OPEN_UPDATE_EXISTING == 11 && OPEN_UPDATE_OR_START == 15);
  static_assert(OPEN_NEW_FILE == 23 && OPEN_NEW_FILE_INERT == 55);
  static_assert(OPEN_SCRATCH_WRITABLE == 0x82 && OPEN_SCRATCH_DATABASE == 151);
  static_assert(OPEN_KEEP_CLOSED == 0x400 && OPEN_DELETE_ON_CLOSE == 0x80);
  SUCCEED();
}
