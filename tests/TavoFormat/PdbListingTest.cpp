// `bookdump pdb` against the independent reader tests/oracles/pdb_list.py:
// the same listing for databases written by PDBFile, and both refuse
// broken files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "PdbTestSupport.h"
#include "System/PDBFile.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

using namespace pdbtest;

namespace {

const std::string kBookdump = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";
const std::string kOracle = std::string(ORACLES_DIR) + "/pdb_list.py";

using ToolRun = testsupport::CommandRun;

// Runs a command with the file as its last argument; stderr is dropped.
ToolRun run(const std::string& command, const std::string& file) {
  return testsupport::run_command(command + " '" + file + "' 2>/dev/null");
}

ToolRun bookdump(const std::string& file) {
  return run("'" + kBookdump + "' pdb", file);
}
ToolRun oracle(const std::string& file) {
  return run("'" + std::string(PYTHON3_EXECUTABLE) + "' '" + kOracle + "'", file);
}

class PdbListingTest : public PdbTest {};

TEST_F(PdbListingTest, ThousandRecordDatabaseListsTheSame) {
  const std::string p = path("big.pdb");
  const PdbImage image = sample_image(1000);
  {
    auto db = PDBFile::CreateDatabase(p.c_str(), kCreateNew, code("tstC"), code("TEST"),
                                      PDB_RECORDS_IN_MEMORY);
    ASSERT_TRUE(db);
    db->SetDatabaseName("A thousand records");
    for (uint16_t i = 0; i < 1000; ++i) {
      const ImageRecord& r = image.records[i];
      PalmRecord* record = db->NewRecord(i, static_cast<uint32_t>(r.bytes.size()));
      ASSERT_NE(record, nullptr);
      ASSERT_TRUE(record->Write(0, r.bytes.data(), static_cast<uint32_t>(r.bytes.size())));
      db->ReleaseRecord(record, true);
      const uint32_t attributes = r.attributes;
      const uint32_t id = 0xFFFFFF - i * 1000;
      ASSERT_TRUE(db->SetRecordInfo(i, &attributes, &id));
    }
  }
  const ToolRun dumped = bookdump(p);
  const ToolRun listed = oracle(p);
  ASSERT_EQ(dumped.status, 0);
  ASSERT_EQ(listed.status, 0);
  EXPECT_EQ(dumped.out, listed.out);
  EXPECT_EQ(dumped.out.substr(0, dumped.out.find('\n')),
            "name=A thousand records type=TEST creator=tstC records=1000");
  // Record 1: 37 bytes, attributes 13, id 0xFFFFFF - 1000.
  EXPECT_NE(dumped.out.find("\n1 37 0d 16776215\n"), std::string::npos);
}

TEST_F(PdbListingTest, OddNamesAndCodesListTheSame) {
  struct Case {
    std::string name, type, creator;
    const char* first_line;
  } cases[] = {
      {"", "TEST", "tstC", "name= type=TEST creator=tstC records=3"},
      {"back\\slash \x01 caf\xC3\xA9", std::string("a\0bc", 4), "\x7F\x80zz",
       "name=back\\x5cslash \\x01 caf\\xc3\\xa9 type=a creator=\\x7f\\x80zz records=3"},
      {std::string(32, 'N'), "    ", "1234", nullptr},  // a name without its terminating zero
  };
  for (const Case& c : cases) {
    PdbImage image = sample_image(3);
    image.name = c.name;
    image.type = c.type;
    image.creator = c.creator;
    const std::string p = path("odd.pdb");
    write_file(p, image.bytes());
    const ToolRun dumped = bookdump(p);
    const ToolRun listed = oracle(p);
    ASSERT_EQ(dumped.status, 0) << c.name;
    ASSERT_EQ(listed.status, 0) << c.name;
    EXPECT_EQ(dumped.out, listed.out);
    if (c.first_line) {
      EXPECT_EQ(dumped.out.substr(0, dumped.out.find('\n')), c.first_line);
    }
  }
}

TEST_F(PdbListingTest, BrokenFilesFailInBoth) {
  for (const BrokenFile& f : broken_files()) {
    const std::string p = path("broken.pdb");
    write_broken(p, f);
    const ToolRun dumped = bookdump(p);
    const ToolRun listed = oracle(p);
    EXPECT_EQ(dumped.status, 1) << f.what;
    EXPECT_EQ(listed.status, 1) << f.what;
    EXPECT_EQ(dumped.out, "") << f.what;
  }
  EXPECT_EQ(bookdump(path("missing.pdb")).status, 1);
}

}  // namespace
