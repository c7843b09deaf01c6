// The position table: sampled and fragment tables from the position map,
// written as "DATP" records and read back by the framework's reader, by
// bookdump datp and by tests/oracles/datp.py.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Foundation/OpenFlags.h"
#include "Foundation/PalmDatabase.h"
#include "TavoFormat/DirectAccessTables.h"
#include "converter/importers/PositionMap.h"
#include "converter/pipeline/PositionTable.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using testsupport::run_command;

class PositionTable : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/position-table-XXXXXX";
    const int fd = ::mkstemp(pattern);
    ASSERT_GE(fd, 0);
    ::close(fd);
    path_ = pattern;
    PositionMap::instance().restart(true);
  }
  void TearDown() override {
    PositionMap::instance().restart(false);
    ::unlink(path_.c_str());
  }

  // Writes the table behind one record of its own; the table's records
  // and the result of f_write_position_table.
  std::pair<uint32_t, bool> write() {
    std::unique_ptr<PalmDatabase> db = PalmDatabase::access_database(
        path_.c_str(), OPEN_NEW_FILE, f_four_char_code("TAVO"), f_four_char_code("BOOK"), nullptr);
    EXPECT_TRUE(db);
    PalmRecord* r = db->NewRecord(0xFFFF, 4);
    EXPECT_TRUE(r->Write(0, "HEAD", 4));
    db->ReleaseRecord(r, true);
    const bool written = f_write_position_table(*db);
    uint32_t count = 0;
    uint32_t size = 0;
    while (db->RecordSize(static_cast<uint16_t>(count), size)) ++count;
    EXPECT_TRUE(db->save());
    return {count - 1, written};
  }

  // The entries as bookdump datp prints them, and the same from the oracle.
  std::string dump() {
    const testsupport::CommandRun tool =
        run_command(testsupport::quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") +
                    " datp " + testsupport::quoted(path_) + " 1");
    const testsupport::CommandRun oracle =
        run_command(testsupport::quoted(PYTHON3_EXECUTABLE) + " " +
                    testsupport::quoted(std::string(ORACLES_DIR) + "/datp.py") + " " +
                    testsupport::quoted(path_) + " 1");
    EXPECT_EQ(tool.status, 0) << tool.out;
    EXPECT_EQ(oracle.status, 0) << oracle.out;
    EXPECT_EQ(tool.out, oracle.out);
    return tool.out;
  }

  static void bind(std::initializer_list<std::pair<uint32_t, uint32_t>> points) {
    for (const auto& p : points) PositionMap::instance().add_offset_pair(p.first, p.second);
  }

  std::string path_;
};

TEST_F(PositionTable, SamplesEvery150BytesOfVersion7Text) {
  struct Case {
    const char* what;
    std::initializer_list<std::pair<uint32_t, uint32_t>> points;
    std::string dump;
  };
  const Case cases[] = {
      {"moved by nothing at the first point",
       {{0, 0}, {1000, 1200}},
       "records 1 shift 4 width 2 entries 7\n0 0 0\n1 150 150\n2 150 300\n3 150 450\n"
       "4 150 600\n5 150 750\n6 150 900\n"},
      {"moved through the second point",
       {{0, 0}, {100, 400}, {400, 700}},
       "records 1 shift 4 width 2 entries 3\n0 0 0\n1 450 450\n2 150 600\n"},
      {"held one byte before the next point",
       {{0, 0}, {100, 1000}, {1000, 1001}},
       "records 1 shift 4 width 2 entries 7\n0 0 0\n1 1000 1000\n2 0 1000\n3 0 1000\n"
       "4 0 1000\n5 0 1000\n6 0 1000\n"},
      {"never backwards",
       {{0, 500}, {200, 0}, {400, 800}},
       "records 1 shift 4 width 2 entries 3\n0 500 500\n1 0 500\n2 0 500\n"},
      {"a value of 65536 or more makes every entry 4 bytes",
       {{0, 100000}, {300, 100300}},
       "records 1 shift 4 width 4 entries 2\n0 100000 100000\n1 150 100150\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PositionMap::instance().restart(true);
    bind(c.points);
    const std::pair<uint32_t, bool> written = write();
    EXPECT_TRUE(written.second);
    EXPECT_EQ(written.first, 1u);
    EXPECT_EQ(dump(), c.dump);
  }
}

TEST_F(PositionTable, ThirtyThousandEntriesTakeTwoRecords) {
  bind({{0, 0}, {4500000, 4500000}});
  const std::pair<uint32_t, bool> written = write();
  ASSERT_TRUE(written.second);
  EXPECT_EQ(written.first, 2u);
  const std::string out = dump();
  EXPECT_EQ(out.substr(0, out.find('\n')), "records 2 shift 4 width 2 entries 30000");
  EXPECT_NE(out.find("\n27312 150 4096800\n"), std::string::npos);
  EXPECT_NE(out.find("\n29999 150 4499850\n"), std::string::npos);

  std::unique_ptr<PalmDatabase> db =
      PalmDatabase::access_database(path_.c_str(), OPEN_READ_EXISTING, 0, 0, nullptr);
  ASSERT_TRUE(db);
  DirectAccessTable table(db.get());
  ASSERT_TRUE(table.is_location_dat_present(1));
  ASSERT_TRUE(table.get_datp_record(1, 0));
  EXPECT_EQ(table.get_total_entries(), 30000u);
  for (const uint32_t location : {1u, 16u, 17u, 27312u, 27313u, 30000u})
    EXPECT_EQ(table.get_position_for_index(location), (location - 1) * 150) << location;
  // The entry covering a position: values 0, 150, 150, ...: location
  // position / 150 + 2, across the record boundary too.
  for (const uint32_t position : {300u, 2400u, 4096800u, 4200000u})
    EXPECT_EQ(table.get_index_for_position(position), position / 150 + 2) << position;
}

TEST_F(PositionTable, FragmentStartsWhenTheMapRecordsThem) {
  PositionMap& map = PositionMap::instance();
  map.set_track_fragments(true);
  map.add_fragment_position(0, 10);
  map.add_fragment_position(1, 50);
  map.add_fragment_position(2, 40);
  // Without binding points the table starts at the first fragment.
  EXPECT_TRUE(write().second);
  EXPECT_EQ(dump(), "records 1 shift 4 width 2 entries 3\n0 10 10\n1 40 50\n2 0 50\n");
  // A first version-8 binding offset before it comes first.
  bind({{0, 5}, {300, 400}});
  EXPECT_TRUE(write().second);
  EXPECT_EQ(dump(), "records 1 shift 4 width 2 entries 4\n0 5 5\n1 5 10\n2 40 50\n3 0 50\n");
}

TEST_F(PositionTable, NothingToWriteOrTooBigAppendsNothing) {
  std::pair<uint32_t, bool> written = write();
  EXPECT_FALSE(written.second);
  EXPECT_EQ(written.first, 0u);
  // 7,000,000 entries at width 2 would need 257 records.
  bind({{0, 0}, {1050000000u, 1050000000u}});
  written = write();
  EXPECT_FALSE(written.second);
  EXPECT_EQ(written.first, 0u);
  EXPECT_EQ(PositionMap::instance().get_warning(), 21001);
}

TEST(DatpTool, RefusesWhatIsNoTable) {
  const std::string tool = testsupport::quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump");
  EXPECT_EQ(run_command(tool + " datp 2>&1").status, 2);
  EXPECT_EQ(run_command(tool + " datp /nonexistent x 2>&1").status, 2);
  EXPECT_EQ(run_command(tool + " datp /nonexistent 1 2>&1").status, 1);
}

}  // namespace
