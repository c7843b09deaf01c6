// PDBFileStream: a database put together from source files and memory
// gives the bytes PDBFile gives for the same edits; damaged sources are
// refused; limits and failed saves leave nothing changed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Foundation/Memory.h"
#include "PdbTestSupport.h"
#include "System/PDBFile.h"
#include "System/PDBFileStream.h"

using namespace pdbtest;

namespace {

constexpr uint32_t kReadWrite = 3;

class PDBFileStreamTest : public PdbTest {
 protected:
  std::string put(const std::string& name, const PdbImage& image) {
    const std::string p = path(name);
    write_file(p, image.bytes());
    return p;
  }
};

// Appends a new record holding text.
void add_record(PalmDatabase& db, const std::string& text) {
  PalmRecord* r = db.NewRecord(0xFFFF, static_cast<uint32_t>(text.size()));
  ASSERT_NE(r, nullptr);
  if (!text.empty()) {
    ASSERT_TRUE(r->Write(0, text.data(), static_cast<uint32_t>(text.size())));
  }
  db.ReleaseRecord(r, true);
}

// The same edits through PDBFile (the records loaded, then saved) and
// through the stream: records kept with their entries, deleted, replaced
// by a larger one, new records from memory and from a second file.
TEST_F(PDBFileStreamTest, SameBytesAsPDBFileForTheSameEdits) {
  struct Case {
    const char* what;
    size_t front_records;
    uint32_t seed;  // the front file's stored seed
  };
  for (const Case& c : {Case{"seed below the largest id", 6, 2}, Case{"seed above", 6, 900},
                        Case{"one record, deleted", 1, 0}}) {
    SCOPED_TRACE(c.what);
    PdbImage front_image = sample_image(c.front_records);
    front_image.seed = c.seed;
    front_image.attributes = 0x18;
    front_image.backup = 77;
    const std::string front = put("front.pdb", front_image);
    const std::string other = put("other.pdb", sample_image(4));
    const std::string expected_path = path("expected.pdb");
    write_file(expected_path, front_image.bytes());
    const std::string large(5000, 'L');
    {
      auto db = PDBFile::OpenDatabase(expected_path.c_str(), kReadWrite, PDB_RECORDS_IN_MEMORY);
      auto second = PDBFile::OpenDatabase(other.c_str(), 1, PDB_RECORDS_ON_DEMAND);
      ASSERT_TRUE(db && second);
      ASSERT_TRUE(db->DeleteRecord(static_cast<uint16_t>(db->RecordsCount() - 1)));
      add_record(*db, "BOUNDARY");
      // Out of file order: runs of one file are copied whole only when they
      // follow one another in it.
      for (const uint16_t i : {1, 3, 2, 0}) add_record(*db, record_bytes(*second, i));
      add_record(*db, "");
      if (db->RecordsCount() > 5) {
        ASSERT_TRUE(db->ResizeRecord(2, static_cast<uint32_t>(large.size())));
        PalmRecord* r = db->GetRecord(2, true);
        ASSERT_TRUE(r->Write(0, large.data(), static_cast<uint32_t>(large.size())));
        db->ReleaseRecord(r, true);
      }
      ASSERT_TRUE(db->Save());
    }
    PDBFileStream stream;
    const int32_t a = stream.open_source(front.c_str());
    const int32_t b = stream.open_source(other.c_str());
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_TRUE(stream.header_of(a, stream.header()));
    ASSERT_TRUE(stream.append_records(a, 0, stream.source_count(a), false));
    ASSERT_TRUE(stream.delete_record(static_cast<uint16_t>(stream.count() - 1)));
    ASSERT_TRUE(stream.append_bytes("BOUNDARY", 8));
    for (const uint16_t i : {1, 3, 2, 0}) ASSERT_TRUE(stream.append_records(b, i, 1, true));
    ASSERT_TRUE(stream.append_bytes("", 0));
    if (stream.count() > 5) {
      ASSERT_TRUE(stream.replace_bytes(2, large.data(), static_cast<uint32_t>(large.size())));
    }
    EXPECT_EQ(stream.file_size(), read_file(expected_path).size());
    ASSERT_TRUE(stream.save(front.c_str()));
    EXPECT_EQ(read_file(front), read_file(expected_path));
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"expected.pdb", "front.pdb", "other.pdb"}));
    for (const char* name : {"front.pdb", "other.pdb", "expected.pdb"}) unlink(path(name).c_str());
  }
}

TEST_F(PDBFileStreamTest, DamagedSourcesAreRefused) {
  for (const BrokenFile& f : broken_files()) {
    SCOPED_TRACE(f.what);
    const std::string p = path("broken.pdb");
    write_broken(p, f);
    PDBFileStream stream;
    EXPECT_EQ(stream.open_source(p.c_str()), -1);
    EXPECT_EQ(stream.source_count(0), 0u);
    uint32_t size = 0;
    EXPECT_EQ(stream.read_record(0, 0, size), nullptr);
  }
  PDBFileStream stream;
  EXPECT_EQ(stream.open_source(path("missing.pdb").c_str()), -1);
  EXPECT_EQ(stream.open_source(nullptr), -1);
}

TEST_F(PDBFileStreamTest, RangesAndLimits) {
  const std::string p = put("s.pdb", sample_image(3));
  PDBFileStream stream;
  int32_t source = -1;
  for (int32_t i = 0; i < PDBFileStream::kMaxSources; ++i) {
    source = stream.open_source(p.c_str());
    ASSERT_EQ(source, i);
  }
  EXPECT_EQ(stream.open_source(p.c_str()), -1) << "no more sources than the limit";
  uint32_t size = 0;
  EXPECT_EQ(stream.read_record(source, 3, size), nullptr);
  EXPECT_EQ(stream.read_record(source + 1, 0, size), nullptr);
  EXPECT_FALSE(stream.append_records(source, 2, 2, true)) << "past the source's records";
  EXPECT_FALSE(stream.append_records(source + 1, 0, 1, true));
  EXPECT_EQ(stream.count(), 0u);
  // Up to 65535 records, and not one more.
  for (uint32_t i = 0; i < 21845; ++i) ASSERT_TRUE(stream.append_records(source, 0, 3, true));
  EXPECT_EQ(stream.count(), 65535u);
  const uint32_t seed = stream.header().unique_id_seed;
  EXPECT_FALSE(stream.append_bytes("x", 1));
  EXPECT_FALSE(stream.append_records(source, 0, 1, false));
  EXPECT_EQ(stream.count(), 65535u);
  EXPECT_EQ(stream.header().unique_id_seed, seed) << "a refused record takes no id";
  stream.truncate(2);
  EXPECT_EQ(stream.count(), 2u);
  EXPECT_FALSE(stream.delete_record(2));
  EXPECT_FALSE(stream.replace_bytes(2, "x", 1));
}

// Runs of records larger than the replacement's writeback step are copied
// in steps: every record arrives whole at its place, in a run that starts
// after a record from memory and crosses a step, and in records taken
// again out of order. One save, as each waits for the disk.
TEST_F(PDBFileStreamTest, RunsLongerThanTheWritebackStep) {
  PdbImage image;
  const uint32_t step = PDBFileReplacement::kWritebackStep;
  for (const size_t size :
       {size_t{step} / 2 + 3, size_t{step} / 2 + 1000, size_t{7}, size_t{4099}}) {
    ImageRecord r;
    r.bytes.resize(size);
    for (size_t k = 0; k < size; ++k) r.bytes[k] = static_cast<char>((k * 131 + size) >> 3);
    image.records.push_back(std::move(r));
  }
  const std::string source_path = put("big.pdb", image);
  const std::string memory = "memory";
  PDBFileStream stream;
  const int32_t s = stream.open_source(source_path.c_str());
  ASSERT_GE(s, 0);
  ASSERT_TRUE(stream.header_of(s, stream.header()));
  std::vector<const std::string*> expected;
  // Source records; -1 a record from memory.
  for (const int i : {-1, 0, 1, 2, -1, 3, 1, 0}) {
    if (i < 0) {
      ASSERT_TRUE(stream.append_bytes(memory.data(), static_cast<uint32_t>(memory.size())));
      expected.push_back(&memory);
    } else {
      ASSERT_TRUE(stream.append_records(s, static_cast<uint16_t>(i), 1, false));
      expected.push_back(&image.records[i].bytes);
    }
  }
  const std::string target = path("joined.pdb");
  ASSERT_TRUE(stream.save(target.c_str()));
  EXPECT_EQ(fs::file_size(target), stream.file_size());
  PDBFileStream saved;
  const int32_t t = saved.open_source(target.c_str());
  ASSERT_GE(t, 0);
  ASSERT_EQ(saved.source_count(t), expected.size());
  for (uint16_t i = 0; i < expected.size(); ++i) {
    uint32_t size = 0;
    uint8_t* bytes = saved.read_record(t, i, size);
    ASSERT_NE(bytes, nullptr);
    const bool same =
        size == expected[i]->size() && std::memcmp(bytes, expected[i]->data(), size) == 0;
    f_free(bytes);
    EXPECT_TRUE(same) << "record " << i;
  }
}

// A source marked to go with the save: the saved bytes are those of a
// save without the mark, the source's file is gone afterwards and its
// records can no longer be saved; a save that cannot write every record
// leaves it in place; an unknown source cannot be marked.
TEST_F(PDBFileStreamTest, SourceRemovedBySave) {
  const auto build = [&](PDBFileStream& stream, bool mark) {
    const int32_t a = stream.open_source(path("front.pdb").c_str());
    const int32_t b = stream.open_source(path("used.pdb").c_str());
    ASSERT_TRUE(a >= 0 && b >= 0);
    ASSERT_TRUE(stream.header_of(a, stream.header()));
    ASSERT_TRUE(stream.append_records(a, 0, 3, false));
    ASSERT_TRUE(stream.append_bytes("BOUNDARY", 8));
    ASSERT_TRUE(stream.append_records(b, 0, 4, true));
    if (mark) {
      ASSERT_TRUE(stream.remove_on_save(b));
    }
  };
  put("front.pdb", sample_image(3));
  put("used.pdb", sample_image(4));
  {
    PDBFileStream plain;
    build(plain, false);
    ASSERT_TRUE(plain.save(path("expected.pdb").c_str()));
  }
  PDBFileStream stream;
  build(stream, true);
  EXPECT_FALSE(stream.remove_on_save(2));
  EXPECT_FALSE(stream.remove_on_save(-1));
  ASSERT_TRUE(stream.save(path("front.pdb").c_str()));
  EXPECT_EQ(read_file(path("front.pdb")), read_file(path("expected.pdb")));
  EXPECT_EQ(folder_names(), (std::vector<std::string>{"expected.pdb", "front.pdb"}));
  uint32_t size = 0;
  EXPECT_EQ(stream.read_record(1, 0, size), nullptr);
  EXPECT_FALSE(stream.save(path("again.pdb").c_str())) << "the removed source's records are gone";
  EXPECT_EQ(folder_names(), (std::vector<std::string>{"expected.pdb", "front.pdb"}));

  // Not every record could be written: the source stays.
  put("front.pdb", sample_image(3));
  put("used.pdb", sample_image(4));
  PDBFileStream cut;
  build(cut, true);
  ASSERT_EQ(truncate(path("used.pdb").c_str(), 100), 0);
  EXPECT_FALSE(cut.save(path("front.pdb").c_str()));
  EXPECT_EQ(folder_names(), (std::vector<std::string>{"expected.pdb", "front.pdb", "used.pdb"}));
}

// A save that cannot read what it refers to fails and leaves the target
// and the folder as they were.
TEST_F(PDBFileStreamTest, SourceCutBeforeTheSave) {
  const std::string source_path = put("s.pdb", sample_image(8));
  const std::string target = put("t.pdb", sample_image(2));
  const std::string before = read_file(target);
  PDBFileStream stream;
  const int32_t s = stream.open_source(source_path.c_str());
  ASSERT_TRUE(stream.header_of(s, stream.header()));
  ASSERT_TRUE(stream.append_records(s, 0, 8, false));
  ASSERT_EQ(truncate(source_path.c_str(), 300), 0);
  EXPECT_FALSE(stream.save(target.c_str()));
  EXPECT_EQ(read_file(target), before);
  EXPECT_EQ(folder_names(), (std::vector<std::string>{"s.pdb", "t.pdb"}));
  EXPECT_FALSE(stream.save(path("no-such-folder/t.pdb").c_str()));
}

}  // namespace
