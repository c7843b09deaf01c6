// PDBModify and PDBBookModify: one record edited in place, type and
// creator rewritten, and nothing else in the file touched.
#include <gtest/gtest.h>

#include <cstring>

#include "Foundation/OpenFlags.h"
#include "PdbTestSupport.h"
#include "System/PDBFile.h"
#include "TavoFormat/PDBModify.h"

using namespace pdbtest;

namespace {

class PDBModifyTest : public PdbTest {
 protected:
  std::string put(const std::string& name, const PdbImage& image) {
    const std::string p = path(name);
    write_file(p, image.bytes());
    return p;
  }
};

TEST_F(PDBModifyTest, RecordSizesComeFromTheList) {
  const PdbImage image = sample_image(6);
  const std::string p = put("s.pdb", image);
  PDBModify m;
  uint32_t creator = 0, type = 0;
  ASSERT_TRUE(m.open(p.c_str(), creator, type, true).ok());
  EXPECT_EQ(creator, code("tstC"));
  EXPECT_EQ(type, code("TEST"));
  for (uint16_t i = 0; i < 6; ++i)
    EXPECT_EQ(m.get_record_size(i), static_cast<int32_t>(image.records[i].bytes.size()));
  // The last record runs to the end of the file.
  const std::string bytes = image.bytes();
  EXPECT_EQ(m.get_record_size(5), static_cast<int32_t>(bytes.size() - get_be(bytes, 78 + 40, 4)));
  EXPECT_EQ(m.get_record_size(6), -1);
  uint32_t size = 0;
  uint8_t* r = m.load_record(3, size);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r), size), image.records[3].bytes);
  EXPECT_EQ(m.load_record(6, size), nullptr);
  EXPECT_TRUE(m.save().failed());  // opened for reading only
  EXPECT_EQ(read_file(p), bytes);
}

TEST_F(PDBModifyTest, SaveRewritesTheRecordAndTypeCreatorOnly) {
  const PdbImage image = sample_image(5);
  const std::string p = put("e.pdb", image);
  std::string expected = image.bytes();
  {
    PDBModify m;
    uint32_t creator = 0, type = 0;
    ASSERT_TRUE(m.open(p.c_str(), creator, type, false).ok());
    uint32_t size = 0;
    uint8_t* r = m.load_record(2, size);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(size, image.records[2].bytes.size());
    std::memset(r, 'Z', size);
    m.set_type_creator(code("BOOK"), code("TAVO"));
    EXPECT_EQ(m.load_record(9, size), nullptr);  // a failed load keeps the loaded record
    EXPECT_TRUE(m.save().ok());
    expected.replace(60, 8, "BOOKTAVO");
    expected.replace(get_be(expected, 78 + 16, 4), size, std::string(size, 'Z'));
    EXPECT_EQ(read_file(p), expected);
    // Still open after the save: another record, another save.
    r = m.load_record(4, size);
    ASSERT_NE(r, nullptr);
    r[0] = '!';
    EXPECT_TRUE(m.save().ok());
    expected[get_be(expected, 78 + 32, 4)] = '!';
  }
  EXPECT_EQ(read_file(p), expected);
  EXPECT_EQ(folder_names(), std::vector<std::string>{"e.pdb"});
  // The result is a sound database with the new bytes.
  auto db = PDBFile::OpenDatabase(p.c_str(), OPEN_READ, PDB_RECORDS_IN_MEMORY);
  ASSERT_TRUE(db);
  EXPECT_EQ(record_bytes(*db, 2), std::string(image.records[2].bytes.size(), 'Z'));
  uint32_t type = 0;
  db->DatabaseInfo(nullptr, nullptr, nullptr, &type, nullptr);
  EXPECT_EQ(type, code("BOOK"));
}

TEST_F(PDBModifyTest, SaveWithoutLoadedRecordFailsButWritesTypeCreator) {
  const PdbImage image = sample_image(2);
  const std::string p = put("t.pdb", image);
  PDBModify m;
  uint32_t creator = 0, type = 0;
  ASSERT_TRUE(m.open(p.c_str(), creator, type, false).ok());
  EXPECT_TRUE(m.save().failed());  // nothing to write
  EXPECT_EQ(read_file(p), image.bytes());
  m.set_type_creator(code("ABCD"), code("EFGH"));
  EXPECT_TRUE(m.save().failed());
  std::string expected = image.bytes();
  expected.replace(60, 8, "ABCDEFGH");
  EXPECT_EQ(read_file(p), expected);
}

TEST_F(PDBModifyTest, MissingFileIsNotCreated) {
  PDBModify m;
  uint32_t creator = 7, type = 7;
  EXPECT_TRUE(m.open(path("none.pdb").c_str(), creator, type, false).failed());
  EXPECT_FALSE(fs::exists(path("none.pdb")));
  EXPECT_TRUE(m.open(nullptr, creator, type, false).failed());
}

TEST_F(PDBModifyTest, NonAsciiPath) {
  const PdbImage image = sample_image(3);
  const std::string p =
      put("\xC3\xBC"
          "ber-\xE2\x82\xAC.pdb",
          image);
  PDBModify m;
  uint32_t creator = 0, type = 0;
  ASSERT_TRUE(m.open(p.c_str(), creator, type, false).ok());
  uint32_t size = 0;
  uint8_t* r = m.load_record(1, size);
  ASSERT_NE(r, nullptr);
  r[0] ^= 0xFF;
  EXPECT_TRUE(m.save().ok());
  std::string expected = image.bytes();
  expected[get_be(expected, 78 + 8, 4)] ^= static_cast<char>(0xFF);
  EXPECT_EQ(read_file(p), expected);
}

TEST_F(PDBModifyTest, BookModifyAcceptsBookCreatorsOnly) {
  struct Case {
    const char* creator;
    bool accepted;
  } cases[] = {{"TAVO", true}, {"REAd", true}, {"tstC", false}, {"read", false}};
  for (const Case& c : cases) {
    PdbImage image = sample_image(2);
    image.creator = c.creator;
    const std::string p = put("b.pdb", image);
    PDBBookModify m;
    uint32_t creator = 0, type = 0;
    EXPECT_EQ(m.open(p.c_str(), creator, type, false).failed(), !c.accepted) << c.creator;
    EXPECT_EQ(creator, code(c.creator));
    uint32_t size = 0;
    EXPECT_EQ(m.load_record(1, size) != nullptr, c.accepted) << c.creator;
    EXPECT_EQ(m.get_record_size(1) >= 0, c.accepted) << c.creator;
  }
  PDBBookModify m;
  uint32_t creator = 9, type = 9;
  write_file(path("short.pdb"), "tiny");
  EXPECT_TRUE(m.open(path("short.pdb").c_str(), creator, type, true).failed());
  EXPECT_EQ(creator, 0u);
  EXPECT_EQ(type, 0u);
}

TEST_F(PDBModifyTest, FileChangedUnderneathIsNotOverwritten) {
  const PdbImage image = sample_image(3);
  const std::string p = put("c.pdb", image);
  PDBModify m;
  uint32_t creator = 0, type = 0;
  ASSERT_TRUE(m.open(p.c_str(), creator, type, false).ok());
  uint32_t size = 0;
  ASSERT_NE(m.load_record(2, size), nullptr);
  const std::string other = sample_image(4).bytes();
  write_file(p, other);
  EXPECT_TRUE(m.save().failed());
  EXPECT_EQ(read_file(p), other);
}

}  // namespace
