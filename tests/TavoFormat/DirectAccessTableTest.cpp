// Direct access tables: the writer's layout, lookups checked against a
// plain running sum, the record cache, and damaged sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "BookTestSupport.h"
#include "Foundation/PalmDatabase.h"
#include "TavoFormat/DirectAccessTables.h"

namespace {

using booktest::be32;
using booktest::get32;

// The filler records come first, so a table set appended afterwards starts at the record number
// equal to filler_records.
std::unique_ptr<PalmDatabase> empty_db(uint32_t filler_records = 1) {
  return booktest::memory_db("TEST", "test",
                             std::vector<std::string>(filler_records, std::string("x")));
}

// Copies the bytes while the record is locked, since the pointer must not be used after Unlock. A
// missing record gives an empty string.
std::string record_bytes(PalmDatabase& db, uint16_t index) {
  PalmRecord* record = db.GetRecord(index, false);
  if (!record) return {};
  const uint8_t* bytes = record->Lock();
  std::string s(reinterpret_cast<const char*>(bytes), record->GetSize());
  record->Unlock();
  db.ReleaseRecord(record, false);
  return s;
}

// High byte first. The casts to uint8_t matter where char is signed: a byte such as 0xFF would
// otherwise extend its sign into the high byte.
uint16_t get16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) << 8 | static_cast<uint8_t>(s[at + 1]));
}

TEST(DirectAccessTableTest, WriterLayoutOfOneRecord) {
  auto db = empty_db();
  std::vector<uint32_t> values(100);
  for (uint32_t i = 0; i < 100; ++i) values[i] = i + 1;
  // The 4 is the group shift, so a group has 1 << 4 = 16 entries, and the 2 is the bytes per
  // entry. The result is the number of records written.
  ASSERT_EQ(DirectAccessTable::append_abspostab(db.get(), values.data(), 100, 4, 2, false), 1u);
  ASSERT_EQ(db->RecordsCount(), 2);
  const std::string r = record_bytes(*db, 1);
  // 12 header bytes, 4 for the one first-level sum, 7 groups of 4 bytes and 100 entries of 2
  // bytes: 12 + 4 + 28 + 200 = 244.
  ASSERT_EQ(r.size(), 244u);
  EXPECT_EQ(r.substr(0, 4), "DATP");
  EXPECT_EQ(get32(r, 4), 12u);
  EXPECT_EQ(r[8], 1);
  EXPECT_EQ(r[9], 4);
  EXPECT_EQ(get16(r, 10), 100);
  EXPECT_EQ(get32(r, 12), 5050u);  // first-level sum
  // A group's number is the sum of everything before it: 0 for group 0, then 1 + 2 + ... + 16 =
  // 136 for group 1. The last group holds just 4 entries.
  uint32_t running = 0;
  for (uint32_t g = 0; g < 7; ++g) {
    EXPECT_EQ(get32(r, 16 + 4 * g), running) << g;
    for (uint32_t i = 16 * g; i < 16 * g + 16 && i < 100; ++i) running += values[i];
  }
  for (uint32_t i = 0; i < 100; ++i) EXPECT_EQ(get16(r, 44 + 2 * i), values[i]) << i;
}

TEST(DirectAccessTableTest, WriterSplitsLongListsIntoRecords) {
  // (61428 * 16) / 36 = 27301 entries, raised to 27312.
  auto db = empty_db();
  // Five more than one record holds, so the second record gets a single short group.
  std::vector<uint32_t> values(27312 + 5, 1);
  ASSERT_EQ(DirectAccessTable::append_abspostab(db.get(), values.data(),
                                                static_cast<uint32_t>(values.size()), 4, 2, false),
            2u);
  const std::string first = record_bytes(*db, 1);
  const std::string second = record_bytes(*db, 2);
  EXPECT_EQ(get16(first, 10), 27312);
  EXPECT_EQ(get16(second, 10), 5);
  EXPECT_EQ(second[8], 2);
  // The first record alone holds the first-level table, with the running total at the end of each
  // record: 27312 and 27317.
  EXPECT_EQ(get32(first, 12), 27312u);
  EXPECT_EQ(get32(first, 16), 27317u);
  EXPECT_EQ(get32(second, 12), 27312u);  // its group table starts at H
  // 10 + 12 + 4 + 8 + 3 = 37, rounded down to a multiple of four, gives 36.
  EXPECT_EQ(second.size(), (5 * 2 + 12 + 4 + 2 * 4 + 3) & ~size_t{3});
}

TEST(DirectAccessTableTest, WriterRefusesWhatItCannotWrite) {
  auto db = empty_db();
  // 0x10000 is one more than two bytes can hold.
  const uint32_t big[] = {1, 0x10000};
  // Each value fits four bytes, but their sum overflows 32 bits.
  const uint32_t huge[] = {0xFFFFFFFFu, 1};
  const uint32_t fine[] = {1, 2};
  EXPECT_EQ(DirectAccessTable::append_abspostab(db.get(), big, 2, 4, 2, true), 0u);
  EXPECT_EQ(DirectAccessTable::append_abspostab(db.get(), huge, 2, 4, 4, true), 0u);
  EXPECT_EQ(DirectAccessTable::append_abspostab(db.get(), fine, 0, 4, 2, true), 0u);
  EXPECT_EQ(DirectAccessTable::append_abspostab(db.get(), fine, 2, 4, 3, true), 0u);
  EXPECT_EQ(DirectAccessTable::append_abspostab(db.get(), fine, 2, 16, 2, true), 0u);
  EXPECT_EQ(DirectAccessTable::append_abspostab(nullptr, fine, 2, 4, 2, true), 0u);
  // A refused call must leave the database as it was, with just the filler record.
  EXPECT_EQ(db->RecordsCount(), 1);
}

// Lookups of a written set against plain running sums.
void check_lookups(const std::vector<uint32_t>& values, uint32_t width, uint32_t records) {
  auto db = empty_db(3);
  const auto count = static_cast<uint32_t>(values.size());
  ASSERT_EQ(DirectAccessTable::append_abspostab(db.get(), values.data(), count, 4, width, true),
            records);
  // 64-bit sums keep the reference free of overflow; expected values are narrowed afterwards.
  std::vector<uint64_t> sums(count + 1, 0);  // sums[i]: up to entry i - 1
  for (uint32_t i = 0; i < count; ++i) sums[i + 1] = sums[i] + values[i];
  DirectAccessTable table(db.get());
  ASSERT_TRUE(table.is_location_dat_present(3));
  ASSERT_TRUE(table.get_datp_record(3, 0));
  EXPECT_EQ(table.get_total_entries(), count);
  // A fixed seed makes a failing lookup repeatable.
  std::mt19937 random(width * 1000 + count);
  for (int k = 0; k < 3000; ++k) {
    // Locations count from 1 and run up to 20 past the end, where the table must return the total.
    const uint32_t location = 1 + random() % (count + 20);
    const uint32_t expected = static_cast<uint32_t>(sums[std::min(location, count)]);
    ASSERT_EQ(table.get_position_for_index(location), expected) << location;
  }
  for (int k = 0; k < 3000; ++k) {
    // Positions up to 49 past the total are included; they must give count + 1. Entries of zero
    // are skipped: with 2, 0, 5 the sums are 2, 2, 7, so position 2 gives location 3.
    const uint32_t position = static_cast<uint32_t>(random() % (sums[count] + 50));
    // The first location whose running sum passes the position.
    const uint32_t expected = static_cast<uint32_t>(
        std::upper_bound(sums.begin() + 1, sums.end(), uint64_t{position}) - sums.begin());
    ASSERT_EQ(table.get_index_for_position(position), std::min(expected, count + 1)) << position;
  }
}

TEST(DirectAccessTableTest, LookupsMatchRunningSums) {
  std::mt19937 random(7);
  std::vector<uint32_t> small(100);
  for (uint32_t& v : small) v = random() % 5;  // zeros included
  check_lookups(small, 2, 1);
  // Values above 65535 need width 4. A group then takes 16 * 4 + 4 = 68 bytes instead of 36, so
  // 30000 entries already fill three records. Their total stays below 2.1 billion and fits 32
  // bits.
  std::vector<uint32_t> wide(30000);
  for (uint32_t& v : wide) v = random() % 70000;
  check_lookups(wide, 4, 3);
  std::vector<uint32_t> narrow(60000);
  for (uint32_t& v : narrow) v = 1 + random() % 300;
  check_lookups(narrow, 2, 3);
}

TEST(DirectAccessTableTest, PresenceNeedsMoreThanTheHeader) {
  // Record 0 is the bare 12-byte header, record 1 has one byte more, and record 2 is long enough
  // but starts with other letters. Index 3 lies past the end.
  auto db = booktest::memory_db("TEST", "test",
                                {"DATP" + std::string(8, '\0'), "DATP" + std::string(9, '\0'),
                                 "DATX" + std::string(20, '\0')});
  DirectAccessTable table(db.get());
  EXPECT_FALSE(table.is_location_dat_present(0));
  EXPECT_TRUE(table.is_location_dat_present(1));
  EXPECT_FALSE(table.is_location_dat_present(2));
  EXPECT_FALSE(table.is_location_dat_present(3));
  // With no set to load the call still returns true, so its result alone does not mean that
  // lookups will work.
  EXPECT_TRUE(table.get_datp_record(0xFFFF, 5));
  EXPECT_EQ(table.get_position_for_index(1), DirectAccessTable::kNone);
}

// One DATP record with the given header fields and body.
std::string datp(uint32_t header, uint8_t k, uint8_t s, uint16_t n, const std::string& body) {
  // The fields are written as given, without checks, so that damaged headers can be built. The
  // body starts at offset 12; a header length of 13 leaves one byte in front of the tables for the
  // width.
  std::string r = "DATP" + be32(header);
  r += static_cast<char>(k);
  r += static_cast<char>(s);
  r += static_cast<char>(n >> 8);
  r += static_cast<char>(n);
  return r + body;
}

TEST(DirectAccessTableTest, DamagedSetsAreRefused) {
  // Width byte 2, first-level sum, one group, two entries.
  const std::string good =
      datp(13, 1, 4, 2, std::string(1, 2) + be32(7) + be32(0) + std::string("\0\3\0\4", 4));
  // Bodies are cut from the sound record: substr(12) keeps the width byte, substr(13) drops it so
  // that another can be put in front.
  struct Case {
    const char* what;
    std::vector<std::string> records;
    bool loads;
  } cases[] = {
      {"sound", {good}, true},
      {"no records in the set", {datp(13, 0, 4, 2, good.substr(12))}, false},
      {"width 3", {datp(13, 1, 4, 2, std::string(1, 3) + good.substr(13))}, false},
      {"group shift 40", {datp(13, 1, 40, 2, good.substr(12))}, false},
      {"entries past the record", {datp(13, 1, 4, 200, good.substr(12))}, false},
      {"header past the record", {datp(4000, 1, 4, 2, good.substr(12))}, false},
      {"second record missing",
       {datp(13, 2, 4, 2,
             std::string(1, 2) + be32(7) + be32(9) + be32(0) + std::string("\0\3\0\4", 4))},
       false},
      {"second record damaged",
       {datp(13, 2, 4, 2,
             std::string(1, 2) + be32(7) + be32(9) + be32(0) + std::string("\0\3\0\4", 4)),
        "DATP" + std::string(4, '\0')},
       false},
  };
  for (const Case& c : cases) {
    auto db = booktest::memory_db("TEST", "test", c.records);
    DirectAccessTable table(db.get());
    // The result is not checked: thirteen bytes starting with DATP already count as present, so
    // damage has to show in the load below.
    table.is_location_dat_present(0);
    EXPECT_EQ(table.get_datp_record(0, 0), c.loads) << c.what;
    if (c.loads) {
      // The entries are 3 and 4, so the sums are 3 and 7. Position 3 is no longer inside the first
      // entry and gives 2; position 99 is past the total and gives 2 + 1.
      EXPECT_EQ(table.get_position_for_index(2), 7u) << c.what;
      EXPECT_EQ(table.get_index_for_position(3), 2u) << c.what;
      EXPECT_EQ(table.get_index_for_position(99), 3u) << c.what;
    } else {
      // After a failed load lookups must return kNone and not numbers from a half-read set.
      EXPECT_EQ(table.get_position_for_index(1), DirectAccessTable::kNone) << c.what;
      EXPECT_EQ(table.get_index_for_position(1), DirectAccessTable::kNone) << c.what;
    }
  }
}

TEST(DirectAccessTableTest, CacheKeepsOneRecordPerSlot) {
  auto db = booktest::memory_db("TEST", "test", {"a", "b", "c", "d"});
  // With three slots, indexes 0 and 3 fall on the same one, as 3 % 3 is 0.
  DATCache cache(db.get(), 3);
  // The entry counts serve as marks that show which table a slot holds.
  SDATPSubTable t0, t3;
  t0.entry_count = 10;
  t3.entry_count = 30;
  EXPECT_EQ(cache.getDatB(0), nullptr);
  cache.putDatB(0, db->GetRecord(0, false), t0);
  ASSERT_NE(cache.getDatB(0), nullptr);
  EXPECT_EQ(cache.getDatB(0)->entry_count, 10u);
  // The same index again keeps the cached one.
  t0.entry_count = 11;
  cache.putDatB(0, db->GetRecord(0, false), t0);
  EXPECT_EQ(cache.getDatB(0)->entry_count, 10u);
  // Index 3 takes slot 0 and gives back record 0.
  cache.putDatB(3, db->GetRecord(3, false), t3);
  EXPECT_EQ(cache.getDatB(0), nullptr);
  EXPECT_EQ(cache.getDatB(3)->entry_count, 30u);
}

}  // namespace
