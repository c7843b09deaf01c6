// MappedMMPDBFile: record n of the view is record n + recordBase of the
// file; a rebased number past 65535 names no record.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "System/PDBFile.h"
#include "support/ScratchFolder.h"
#include "tavo8sdk/MappedMMPDBFile.h"

namespace {

// A database of count records; record i holds the byte i, i + 1 times.
std::string make_database(const std::string& folder, uint16_t count) {
  const std::string path = folder + "/view.pdb";
  std::unique_ptr<PDBFile> db = PDBFile::CreateDatabase(
      path.c_str(), 0, f_four_char_code("TAVO"), f_four_char_code("BOOK"), PDB_RECORDS_IN_MEMORY);
  // This helper returns a value, and the ASSERT macros work in void functions only, so its checks
  // are EXPECTs.
  EXPECT_TRUE(db);
  for (uint16_t i = 0; i < count; ++i) {
    PalmRecord* record = db->NewRecord(i, i + 1u);
    EXPECT_NE(record, nullptr);
    // Size and content both follow from the record number, so a test can tell from either which
    // record it was given.
    const std::string bytes(i + 1u, static_cast<char>(i));
    EXPECT_TRUE(record->Write(0, bytes.data(), i + 1u));
    // Ids start at 100 to keep them distinct from record numbers.
    const uint32_t id = 100u + i;
    EXPECT_TRUE(db->SetRecordInfo(i, nullptr, &id));
    db->ReleaseRecord(record, true);
  }
  EXPECT_TRUE(db->Save());
  return path;
}

// The first byte of view record n, or -1 when it is absent.
int first_byte(MappedMMPDBFile& view, uint16_t n) {
  // The byte is copied out before the release, as the locked data belongs to the record. An empty
  // record gives -2, which keeps it apart from an absent one.
  PalmRecord* record = view.GetRecord(n);
  if (!record) return -1;
  const int byte = record->GetSize() ? record->Lock()[0] : -2;
  view.ReleaseRecord(record, false);
  return byte;
}

TEST(MappedMMPDBFile, RebasesEveryRecordNumber) {
  testsupport::ScratchFolder scratch("sdk-view");
  const std::string path = make_database(scratch.path(), 6);
  std::unique_ptr<MappedMMPDBFile> view =
      MappedMMPDBFile::access_database(path.c_str(), 41, 0, 0, nullptr);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->recordBase, 0);
  EXPECT_EQ(first_byte(*view, 0), 0);
  EXPECT_EQ(first_byte(*view, 5), 5);

  // With a base of 2, view records 0 to 3 are file records 2 to 5, and view record 4 would be file
  // record 6, one past the end.
  view->recordBase = 2;
  EXPECT_EQ(first_byte(*view, 0), 2);
  EXPECT_EQ(first_byte(*view, 3), 5);
  EXPECT_EQ(first_byte(*view, 4), -1);
  uint32_t size = 0;
  // View record 1 is file record 3, hence 4 bytes and id 103.
  ASSERT_TRUE(view->RecordSize(1, size));
  EXPECT_EQ(size, 4u);
  uint32_t id = 0;
  ASSERT_TRUE(view->RecordInfo(1, nullptr, &id));
  EXPECT_EQ(id, 103u);
  EXPECT_EQ(view->RecordsCount(), 6);  // the whole file's count
  uint8_t copied[7] = {};
  // The copy starts one byte into file record 2 and runs across record borders: two bytes of 2,
  // four of 3 and one of 4 make the seven.
  ASSERT_TRUE(view->RecordsCopy(0, 1, 7, copied));  // records 2 and 3 of the file
  EXPECT_EQ(std::memcmp(copied, "\2\2\3\3\3\3\4", 7), 0);
  PalmRecord* records[2] = {};
  // File records 4 and 5, with 5 and 6 bytes. Both are held separately and need their own release.
  ASSERT_TRUE(view->MultiGetRecord(2, 2, false, records));
  EXPECT_EQ(records[0]->GetSize(), 5u);
  EXPECT_EQ(records[1]->GetSize(), 6u);
  view->ReleaseRecord(records[0], false);
  view->ReleaseRecord(records[1], false);
  uint32_t total = 0;
  ASSERT_TRUE(view->RecordsSizes(0, 3, total));
  EXPECT_EQ(total, 3u + 4u + 5u);
  EXPECT_FALSE(view->save());
}

TEST(MappedMMPDBFile, ANumberPast65535IsAbsentNotWrapped) {
  testsupport::ScratchFolder scratch("sdk-view");
  const std::string path = make_database(scratch.path(), 6);
  std::unique_ptr<MappedMMPDBFile> view =
      MappedMMPDBFile::access_database(path.c_str(), 41, 0, 0, nullptr);
  ASSERT_TRUE(view);
  // The sum has to be checked in more than 16 bits. A wrapped 65537 would find record 1, which
  // exists in this file, and first_byte would return 1 instead of -1.
  view->recordBase = 0xFFFE;
  EXPECT_EQ(first_byte(*view, 1), -1);  // 65535: past the file
  EXPECT_EQ(first_byte(*view, 3), -1);  // 65537 would wrap to record 1
  uint32_t size = 0;
  EXPECT_FALSE(view->RecordSize(3, size));
  EXPECT_FALSE(view->RecordInfo(3, nullptr, nullptr));
  uint8_t byte = 0;
  EXPECT_FALSE(view->RecordsCopy(3, 0, 1, &byte));
}

TEST(MappedMMPDBFile, SaveWritesTheWrappedFile) {
  testsupport::ScratchFolder scratch("sdk-view");
  const std::string path = make_database(scratch.path(), 2);
  std::unique_ptr<PDBFile> file = PDBFile::OpenDatabase(path.c_str(), 11, PDB_RECORDS_IN_MEMORY);
  ASSERT_TRUE(file);
  MappedMMPDBFile view(std::move(file));
  view.recordBase = 1;
  // View number 1 becomes file number 2, which equals the current count.
  PalmRecord* record = view.NewRecord(1, 3);  // before the file's record 2: appended
  ASSERT_NE(record, nullptr);
  ASSERT_TRUE(record->Write(0, "abc", 3));
  view.ReleaseRecord(record, true);
  // save and Save are different methods: the lower-case one refuses, the other writes the file.
  EXPECT_FALSE(view.save());
  ASSERT_TRUE(view.Save());
  // view is still open here, so the new record must have reached the disk through Save and not
  // through a destructor.
  std::unique_ptr<MappedMMPDBFile> reopened =
      MappedMMPDBFile::access_database(path.c_str(), 41, 0, 0, nullptr);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->RecordsCount(), 3);
  // The reopened view starts with base 0, so the new record is found under its file number, 2.
  EXPECT_EQ(first_byte(*reopened, 2), 'a');
  EXPECT_EQ(MappedMMPDBFile::access_database((path + ".none").c_str(), 41, 0, 0, nullptr), nullptr);
}

}  // namespace
