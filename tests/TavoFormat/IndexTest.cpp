// Index: opening and closing, entries and pool strings written by the test
// writer read back, numbering across data records, the lock table, key
// links, text conversion, and damaged records that must fail cleanly.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/PalmDatabase.h"
#include "TavoFormat/Index.h"
#include "support/IndexWriter.h"

using namespace indextest;

namespace {

// A database that forwards to another and counts record fetches and
// releases, so that tests can see what the index keeps.
class CountingDb : public PalmDatabase {
 public:
  // Takes ownership of the inner database. The forwarding methods use it without a check, so it
  // must not be null.
  explicit CountingDb(std::unique_ptr<PalmDatabase> inner) : inner_(std::move(inner)) {}
  int gets = 0;
  int releases = 0;
  // The balance of fetched and returned records. Tests compare it before and after a step: an
  // unchanged balance means that whatever the step fetched was also given back.
  int outstanding() const { return gets - releases; }

  PalmRecord* GetRecord(uint16_t i) override { return count(inner_->GetRecord(i)); }
  PalmRecord* GetRecord(uint16_t i, bool w) override { return count(inner_->GetRecord(i, w)); }
  // A new record counts as a fetch as well, because its caller holds it and has to release it just
  // like one from GetRecord.
  PalmRecord* NewRecord(uint16_t i, uint32_t size) override {
    return count(inner_->NewRecord(i, size));
  }
  void ReleaseRecord(PalmRecord* r, bool f) override {
    // Counted before forwarding and without looking at the pointer, so a release without a
    // matching fetch shows up as a balance that is too low.
    ++releases;
    inner_->ReleaseRecord(r, f);
  }
  bool DeleteRecord(uint16_t i) override { return inner_->DeleteRecord(i); }
  bool ResizeRecord(uint16_t i, uint32_t s) override { return inner_->ResizeRecord(i, s); }
  bool RecordSize(uint16_t i, uint32_t& s) override { return inner_->RecordSize(i, s); }
  bool RecordInfo(uint16_t i, uint32_t* a, uint32_t* u) override {
    return inner_->RecordInfo(i, a, u);
  }
  bool SetRecordInfo(uint16_t i, const uint32_t* a, const uint32_t* u) override {
    return inner_->SetRecordInfo(i, a, u);
  }
  bool InsertionSortDatabase(PDBRecordCompareFunction c, void* x) override {
    return inner_->InsertionSortDatabase(c, x);
  }
  bool QuickSortDatabase(PDBRecordCompareFunction c, void* x) override {
    return inner_->QuickSortDatabase(c, x);
  }
  bool FindSortPosition(PDBRecordCompareFunction c, const uint8_t* d, const PDBSortInfo& s,
                        uint16_t& i, void* x) const override {
    return inner_->FindSortPosition(c, d, s, i, x);
  }
  bool FindRecordByKey(uint32_t id, uint16_t& i) override { return inner_->FindRecordByKey(id, i); }
  bool do_records_use_main_memory() const override { return inner_->do_records_use_main_memory(); }
  bool do_records_load_slowly() const override { return inner_->do_records_load_slowly(); }
  void SetDatabaseName(const char* n) override { inner_->SetDatabaseName(n); }
  const char* GetDatabaseName() override { return inner_->GetDatabaseName(); }
  bool SetDatabaseInfo(const uint16_t* a, const uint16_t* v, const uint32_t* m, const uint32_t* t,
                       const uint32_t* c) override {
    return inner_->SetDatabaseInfo(a, v, m, t, c);
  }
  bool DatabaseInfo(uint16_t* a, uint16_t* v, uint32_t* m, uint32_t* t,
                    uint32_t* c) const override {
    return inner_->DatabaseInfo(a, v, m, t, c);
  }
  bool SetDates(const uint32_t* c, const uint32_t* m, const uint32_t* b) override {
    return inner_->SetDates(c, m, b);
  }
  bool GetDates(uint32_t* c, uint32_t* m, uint32_t* b) const override {
    return inner_->GetDates(c, m, b);
  }
  uint16_t RecordsCount() const override { return inner_->RecordsCount(); }

 private:
  PalmRecord* count(PalmRecord* r) {
    // A failed fetch returns null and leaves nothing to release. Counting it would make the
    // balance look like a leak.
    if (r) ++gets;
    return r;
  }
  std::unique_ptr<PalmDatabase> inner_;
};

// Gives a missing text a visible value, so that a null result can't pass for an empty string in a
// comparison.
std::string text(const uint8_t* bytes, uint32_t length) {
  return bytes ? std::string(reinterpret_cast<const char*>(bytes), length) : std::string("<null>");
}

// The stored key and the raw text of an entry ("<null>" when missing).
std::string key_of(Index& index, const IndexState& state) {
  uint32_t length = 0;
  const uint8_t* bytes = index.get_entry_string(state, length);
  return text(bytes, length);
}

std::string raw_text_of(Index& index, const IndexState& state) {
  uint32_t length = 0;
  const uint8_t* bytes = index.get_entry_text(state, length);
  return text(bytes, length);
}

std::string pool_of(Index& index, uint32_t ref) {
  uint32_t length = 0;
  const uint8_t* bytes = index.string_and_length_from_pool(ref, length);
  return text(bytes, length);
}

// Keys k00..k{n-1}, entries_per_record per data record, and pool strings.
IndexLayout keyed_layout(uint32_t n, uint32_t per_record) {
  IndexLayout layout;
  layout.tagx = {TagDef{1, 1, 0x01, 0}, separator()};
  for (uint32_t i = 0; i < n; ++i) {
    // Two digits keep the keys in bytewise order up to k99. From 100 on, "k100" would sort between
    // "k10" and "k11".
    std::string key = "k" + std::to_string(i / 10) + std::to_string(i % 10);
    // The entry's own number is stored as the value of tag 1. A test can thus tell from the body
    // bytes which entry it was given.
    layout.entries.push_back(Entry{key, {TagValues{1, {i}}}, {}});
  }
  layout.entries_per_record = per_record;
  return layout;
}

// Tests declare this before the Index that uses it. Locals are destroyed in reverse order, so the
// index can still release its records into the database when it goes away.
struct Opened {
  std::unique_ptr<CountingDb> db;
  uint16_t header = 0;
};

Opened make_db(const IndexLayout& layout, uint16_t before = 1) {
  Opened o;
  // The index is written before the counting wrapper exists, so its writes don't appear in the
  // counts, which start at 0.
  std::unique_ptr<PalmDatabase> inner = index_db(layout, o.header, before);
  o.db = std::make_unique<CountingDb>(std::move(inner));
  return o;
}

Opened make_db(const std::vector<std::string>& records) {
  Opened o;
  // The wrapper is in place before the records are appended, so the appending is counted too.
  // Tests should therefore look at the balance or at differences, not at the raw number of
  // fetches. The filler puts a record that is no index at number 0.
  o.db = std::make_unique<CountingDb>(scratch_db({"filler"}));
  o.header = append_records(*o.db, records);
  return o;
}

}  // namespace

// ---- Opening ---------------------------------------------------------------------

TEST(Index, OpensOnlyIndexHeaders) {
  // Four entries at two per record give a header and two data records, h to h + 2. The two records
  // appended below become h + 3 and h + 4.
  std::vector<std::string> records = build_index(keyed_layout(4, 2));
  records.push_back("INDX");  // too short
  records.push_back("zero");
  Opened o = make_db(records);
  const uint16_t h = o.header;
  Index index;
  EXPECT_FALSE(index.is_open());
  EXPECT_EQ(index.get_object_id(), 0xFFFFFFFFu);
  EXPECT_TRUE(index.open(nullptr, h).failed());
  EXPECT_TRUE(index.open(o.db.get(), h + 1).failed());  // a data record: kind 1
  EXPECT_TRUE(index.open(o.db.get(), h + 3).failed());
  EXPECT_TRUE(index.open(o.db.get(), h + 4).failed());
  // Record 0 is the filler, and 999 lies past the end of the database.
  EXPECT_TRUE(index.open(o.db.get(), 0).failed());
  EXPECT_TRUE(index.open(o.db.get(), 999).failed());
  EXPECT_FALSE(index.is_open());
  // The refused opens had to fetch a record before they could judge it. The balance of 0 shows
  // that they gave it back.
  EXPECT_EQ(o.db->outstanding(), 0);
  ASSERT_TRUE(index.open(o.db.get(), h).ok());
  EXPECT_EQ(index.get_object_id(), h);
  EXPECT_EQ(index.get_nb_records(), 2u);
  EXPECT_EQ(index.get_total_entries(), 4u);
  // An open index holds its header record until it is closed. Data records are fetched later, when
  // an entry is asked for.
  EXPECT_EQ(o.db->outstanding(), 1);
  // A second open closes the first.
  ASSERT_TRUE(index.open(o.db.get(), h).ok());
  EXPECT_EQ(o.db->outstanding(), 1);
  index.close();
  EXPECT_FALSE(index.is_open());
  EXPECT_EQ(index.get_object_id(), 0xFFFFFFFFu);
  EXPECT_EQ(index.get_language(), 0);
  EXPECT_EQ(o.db->outstanding(), 0);
}

TEST(Index, HeaderOfKindOtherThanZeroIsRefused) {
  std::vector<std::string> records = build_index(keyed_layout(2, 0));
  // The word at offset 12 is the record's kind, 0 for a header and 1 for a data record. The rest
  // of the header stays intact, so the refusal can come from this word alone.
  set_be32(records[0], 12, 1);
  Opened o = make_db(records);
  Index index;
  EXPECT_TRUE(index.open(o.db.get(), o.header).failed());
  EXPECT_EQ(o.db->outstanding(), 0);
}

TEST(Index, OpenFailsCleanlyWhenTheLockTableCannotBeAllocated) {
  Opened o = make_db(keyed_layout(4, 2));
  Index index;
  // The database may allocate while fetching too: fail each allocation in
  // turn until the open goes through.
  bool opened = false;
  // The same Index object is used for each attempt, so a failed open must also leave it fit for
  // the next one. The limit of 20 keeps the loop finite if open never succeeds.
  for (long n = 0; n < 20 && !opened; ++n) {
    AllocationFailureScope fail(n);
    opened = index.open(o.db.get(), o.header).ok();
    if (!opened) {
      EXPECT_EQ(o.db->outstanding(), 0);
    }
  }
  EXPECT_TRUE(opened);
}

TEST(Index, LanguageAndName) {
  IndexLayout layout = keyed_layout(1, 0);
  layout.language = 0x00010407;
  layout.code_page = 65001;  // the name views the record's bytes
  layout.name = "Names";
  Opened o = make_db(layout);
  Index index;
  ASSERT_TRUE(index.open(o.db.get(), o.header).ok());
  // The header word is 0x00010407, and just its low 16 bits come back as the language.
  EXPECT_EQ(index.get_language(), 0x0407);
  StrDescriptor name;
  EXPECT_TRUE(index.get_index_name(name).ok());
  index.close();
  ASSERT_TRUE(o.db->DeleteRecord(o.header));
  EXPECT_EQ(name.cpp_str(), "Names");  // the copy outlives the record
  layout.name.clear();
  Opened unnamed = make_db(layout);
  Index other;
  ASSERT_TRUE(other.open(unnamed.db.get(), unnamed.header).ok());
  // The descriptor still holds "Names" from the first index, so this also shows that a failed call
  // empties its output.
  EXPECT_TRUE(other.get_index_name(name).failed());
  EXPECT_TRUE(name.is_empty());
}

// ---- Entries -------------------------------------------------------------------

TEST(Index, EveryEntryReadsBackAcrossDataRecords) {
  const IndexLayout layout = keyed_layout(10, 3);
  Opened o = make_db(layout, 5);
  Index index;
  ASSERT_TRUE(index.open(o.db.get(), o.header).ok());
  ASSERT_EQ(index.get_nb_records(), 4u);
  uint32_t absolute = 0;
  // Data records are numbered from 1, since 0 is the header, while entries are numbered from 0.
  // Ten entries at three per record fill records of 3, 3, 3 and 1.
  for (int32_t record = 1; record <= 4; ++record) {
    const int32_t count = record == 4 ? 1 : 3;
    for (int32_t entry = 0; entry < count; ++entry, ++absolute) {
      const IndexState state{record, entry};
      const std::string& key = layout.entries[absolute].key;
      EXPECT_EQ(key_of(index, state), key);
      // Reading an entry makes its data record the current one, as a side effect of
      // get_entry_string.
      EXPECT_EQ(index.get_current_record_number(), static_cast<uint32_t>(record));
      EXPECT_EQ(raw_text_of(index, state), key);
      StrDescriptor out;
      EXPECT_TRUE(index.get_entry_text(state, out, false).ok());
      EXPECT_EQ(out.cpp_str(), key);
      uint32_t available = 0;
      const uint8_t* body = index.get_entry_data(state, &available);
      ASSERT_NE(body, nullptr);
      ASSERT_GE(available, 2u);
      EXPECT_EQ(body[0], 0x01);             // control byte: tag 1 present
      // The high bit marks the last byte of a number and leaves seven bits for the value, so entry
      // 4 is stored as 0x84. One byte is enough because the values here stay below 128.
      EXPECT_EQ(body[1], 0x80 | absolute);  // its value
      // The absolute number is the count of entries in the earlier records plus the entry's place
      // in its own: record 2, entry 1 gives 3 + 1 = 4. A cross link is the same number, and
      // follow_xlink must lead back to the same state.
      EXPECT_EQ(index.get_absolute_entry_number(state), absolute);
      EXPECT_EQ(index.make_xlink(state), absolute);
      EXPECT_TRUE(index.follow_xlink(absolute) == state);
    }
  }
  // Only the header and one data record are held.
  EXPECT_EQ(o.db->outstanding(), 2);
}

TEST(Index, MissingEntriesAndRecordsReadAsNull) {
  Opened o = make_db(keyed_layout(4, 2));
  Index index;
  uint32_t length = 9;
  EXPECT_EQ(index.get_entry_string(IndexState{1, 0}, length), nullptr);  // not open
  ASSERT_TRUE(index.open(o.db.get(), o.header).ok());
  // Valid here are records 1 and 2 with entries 0 and 1. The list goes one past each limit, takes
  // the header as a data record, and includes the two special states that follow_xlink gives for
  // 0xFFFFFFFF and for a number without an entry.
  const IndexState missing[] = {{0, 0}, {3, 0}, {1, 2}, {-1, -1}, {-1, -2}, {1, -1}, {2, 5}};
  for (const IndexState& state : missing) {
    SCOPED_TRACE(std::to_string(state.record) + "/" + std::to_string(state.entry));
    // Set to a wrong value before the call, so that the 0 checked below must have been written by
    // the failing call itself. The descriptor below starts as "x" for the same reason.
    length = 9;
    EXPECT_EQ(index.get_entry_string(state, length), nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(index.get_entry_data(state), nullptr);
    EXPECT_EQ(index.get_entry_text(state, length), nullptr);
    StrDescriptor out("x", 1);
    EXPECT_TRUE(index.get_entry_text(state, out, false).failed());
    EXPECT_TRUE(out.is_empty());
  }
  EXPECT_TRUE(index.set_current_rec(0).failed());
  EXPECT_TRUE(index.set_current_rec(3).failed());  // N + 1
  EXPECT_TRUE(index.set_current_rec(2).ok());
  // Asking again for the record that is already current is a success, not an error.
  EXPECT_TRUE(index.set_current_rec(2).ok());
}

TEST(Index, DataRecordsThatAreNotDataRecordsAreRefused) {
  std::vector<std::string> records = build_index(keyed_layout(4, 2));
  set_be32(records[2], 12, 0);  // record 2 claims to be a header
  records[1][0] = 'X';          // record 1 is not an INDX record
  Opened o = make_db(records);
  Index index;
  // Opening still succeeds, because the damage lies in the data records and those are checked when
  // they are loaded.
  ASSERT_TRUE(index.open(o.db.get(), o.header).ok());
  EXPECT_TRUE(index.set_current_rec(1).failed());
  EXPECT_TRUE(index.set_current_rec(2).failed());
  uint32_t length = 0;
  EXPECT_EQ(index.get_entry_string(IndexState{2, 0}, length), nullptr);
  // Just the header is held, so a data record that fails the check is released and doesn't stay
  // behind as the current one.
  EXPECT_EQ(o.db->outstanding(), 1);
}

TEST(Index, TwoByteKeyLengths) {
  IndexLayout layout;
  layout.index_type = 3;
  // A length of 400 doesn't fit into one byte, which ends at 255. The long key is the second
  // entry, so its start must be found past the short one.
  const std::string long_key(400, 'z');
  layout.entries = {Entry{"a", {}, {}}, Entry{long_key, {}, {}}};
  Opened o = make_db(layout);
  Index index;
  ASSERT_TRUE(index.open(o.db.get(), o.header).ok());
  EXPECT_EQ(key_of(index, IndexState{1, 1}), long_key);
  StrDescriptor out;
  EXPECT_TRUE(index.get_entry_text(IndexState{1, 1}, out, true).ok());
  EXPECT_EQ(out.get_length(), 400u);
}

TEST(Index, EntryTextThroughLigaturesAndUnicodeCodes) {
  IndexLayout lig;
  // The byte 0xE6 stands for the pair "ae". Reading the entry's text expands it, which makes six
  // characters out of the five stored bytes.
  lig.ligt = {LigEntry{'a', 'e', 0xE6, 0}};
  lig.entries = {Entry{"\xE6rial", {}, {}}};
  Opened o = make_db(lig);
  Index index;
  ASSERT_TRUE(index.open(o.db.get(), o.header).ok());
  EXPECT_EQ(raw_text_of(index, IndexState{1, 0}), "aerial");
  // The stored key is unchanged.
  EXPECT_EQ(key_of(index, IndexState{1, 0}), "\xE6rial");

  IndexLayout uni;
  uni.code_page = 65002;
  uni.ordt1 = {1, 2, 3};
  uni.ordt2 = {'x', 'y', 'z'};
  // The codes are positions in the second ORDT table: 2, 0, 1 pick 'z', 'x', 'y', which gives the
  // "zxy" expected below.
  uni.entries = {Entry{codes_key({2, 0, 1}, false), {}, {}}};
  Opened u = make_db(uni);
  Index unicode;
  ASSERT_TRUE(unicode.open(u.db.get(), u.header).ok());
  StrDescriptor out;
  EXPECT_TRUE(unicode.get_entry_text(IndexState{1, 0}, out, false).ok());
  EXPECT_EQ(out.cpp_str(), "zxy");
}

// ---- String pool ----------------------------------------------------------------

TEST(Index, PoolStringsReadBack) {
  // The small limit spreads the twelve strings over several pool records, so that references with
  // different record numbers are tested. The size check below makes sure that this happened.
  PoolBuilder pool(64);
  std::vector<uint32_t> refs;
  std::vector<std::string> strings;
  for (int i = 0; i < 12; ++i) {
    strings.push_back("string number " + std::to_string(i));
    refs.push_back(pool.add(strings.back()));
  }
  const std::string long_string(300, 'L');  // a two-byte length
  IndexLayout layout = keyed_layout(3, 0);
  layout.pool_records = pool.records();
  ASSERT_GT(layout.pool_records.size(), 2u);
  // A reference holds the pool record number in its high 16 bits and the offset in the low 16. The
  // number of the record about to be added equals the present count, so this must be computed
  // before the push_back: with four records present it is 4 << 16, offset 0.
  const uint32_t long_ref = static_cast<uint32_t>(layout.pool_records.size()) << 16;
  layout.pool_records.push_back(stop_bit(long_string.size()) + long_string);
  Opened o = make_db(layout);
  Index index;
  ASSERT_TRUE(index.open(o.db.get(), o.header).ok());
  for (size_t i = 0; i < refs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pool_of(index, refs[i]), strings[i]);
    StrDescriptor out;
    EXPECT_TRUE(index.get_pool_string(refs[i], out, false).ok());
    EXPECT_EQ(out.cpp_str(), strings[i]);
    // With an explicit length the reference points at the text itself. Adding 1 steps over the
    // length byte, which is a single byte because these strings are shorter than 128.
    EXPECT_TRUE(index.get_pool_string(refs[i] + 1, 6, out, true).ok());
    EXPECT_EQ(out.cpp_str(), "string");
  }
  StrDescriptor out;
  EXPECT_TRUE(index.get_pool_string(long_ref, out, false).ok());
  EXPECT_EQ(out.cpp_str(), long_string);
  // Length 0: an empty text and success, wherever it points.
  EXPECT_TRUE(index.get_pool_string(0xFFFF0000, 0, out, false).ok());
  EXPECT_TRUE(out.is_empty());
}

TEST(Index, PoolRecordIsFetchedOncePerRecord) {
  PoolBuilder pool(20);
  const uint32_t a = pool.add("first");
  const uint32_t b = pool.add("second");
  const uint32_t c = pool.add("in the next record");
  // The fetch counts below depend on this layout: a and b in one pool record, c in another. If the
  // builder packed them differently, the test would stop here.
  ASSERT_EQ(a >> 16, b >> 16);
  ASSERT_NE(a >> 16, c >> 16);
  IndexLayout layout = keyed_layout(2, 0);
  layout.pool_records = pool.records();
  Opened o = make_db(layout);
  Index index;
  ASSERT_TRUE(index.open(o.db.get(), o.header).ok());
  // Opening the index has already fetched records, so the counts below are taken relative to this
  // point.
  const int before = o.db->gets;
  uint32_t length = 0;
  ASSERT_NE(index.string_and_length_from_pool(a, length), nullptr);
  ASSERT_NE(index.string_and_length_from_pool(b, length), nullptr);
  EXPECT_EQ(o.db->gets, before + 1);
  ASSERT_NE(index.string_and_length_from_pool(c, length), nullptr);
  EXPECT_EQ(o.db->gets, before + 2);
  // Two pool records were fetched but one is held: loading the second gave back the first.
  // Pointers into the earlier pool record must therefore not be used after a string from another
  // one is read.
  EXPECT_EQ(o.db->outstanding(), 2);  // header + one pool record
  index.close();
  EXPECT_EQ(o.db->outstanding(), 0);
}

TEST(Index, DamagedPoolReferencesFailCleanly) {
  IndexLayout layout = keyed_layout(2, 0);
  // The pieces are 4, 4, 6 and 1 bytes long, which gives the offsets noted beside them and a
  // record of 15 bytes. The cases below rely on these offsets, so a changed piece means changing
  // them too.
  std::string record;
  record += stop_bit(3) + "abc";                 // 0: good
  record += std::string("\x01\x02\x03\x04", 4);  // 4: length without end in 4 bytes
  record += stop_bit(100) + "short";             // 8: length past the record
  record += std::string("\x7F", 1);              // 14: length cut by the record end
  layout.pool_records = {record};
  Opened o = make_db(layout);
  Index index;
  ASSERT_TRUE(index.open(o.db.get(), o.header).ok());
  struct Case {
    const char* what;
    uint32_t ref;
  } cases[] = {
      {"pool record P", 1u << 16},          {"pool record far away", 0xFFFF0000},
      {"offset at the record end", 15},     {"offset past the record", 0xFFFF},
      {"length without end marker", 4},     {"length past the record", 8},
      {"length cut by the record end", 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint32_t length = 9;
    EXPECT_EQ(index.string_and_length_from_pool(c.ref, length), nullptr);
    EXPECT_EQ(length, 0u);
    StrDescriptor out("x", 1);
    EXPECT_TRUE(index.get_pool_string(c.ref, out, false).failed());
    EXPECT_TRUE(out.is_empty());
  }
  StrDescriptor out;
  EXPECT_TRUE(index.get_pool_string(0, out, false).ok());
  EXPECT_EQ(out.cpp_str(), "abc");
  // Explicit lengths must stay inside the record too.
  EXPECT_TRUE(index.get_pool_string(11, 4, out, false).ok());
  // The record has 15 bytes. From offset 11, four bytes end exactly at the record end and are
  // allowed, while a fifth would reach 16.
  EXPECT_TRUE(index.get_pool_string(11, 5, out, false).failed());
  EXPECT_TRUE(out.is_empty());
  EXPECT_TRUE(index.get_pool_string(0, 0xFFFFFFFF, out, false).failed());
  EXPECT_TRUE(index.get_pool_string(1u << 16, 1, out, false).failed());
  index.close();
  uint32_t length = 0;
  // Reference 0 was good a moment ago, so the null comes from the index being closed.
  EXPECT_EQ(index.string_and_length_from_pool(0, length), nullptr);
}

TEST(Index, PoolRecordMissingFromTheDatabase) {
  IndexLayout layout = keyed_layout(2, 0);
  // The header promises three pool records, so reference 2 << 16 is within the stated count and
  // the failure has to be caught when the database has no such record.
  layout.pool_count = 3;  // only one is written
  layout.pool_records = {stop_bit(2) + "ok"};
  Opened o = make_db(layout);
  Index index;
  ASSERT_TRUE(index.open(o.db.get(), o.header).ok());
  uint32_t length = 0;
  EXPECT_NE(index.string_and_length_from_pool(0, length), nullptr);
  EXPECT_EQ(index.string_and_length_from_pool(2u << 16, length), nullptr);
  // Just the header remains: pool record 0 was given up when the other one was asked for, and the
  // failed fetch left nothing to hold.
  EXPECT_EQ(o.db->outstanding(), 1);
}

// ---- Text conversion -------------------------------------------------------------

TEST(Index, ToStrDescriptorByCodePage) {
  struct Case {
    const char* what;
    std::string bytes;
    uint32_t code_page;
    // Marks the bytes as a pool string. With code page 65002 this decides the encoding: pool
    // strings are read as UTF-8, other text as UTF-16.
    bool pool;
    bool fails;
    std::string utf8;
  } cases[] = {
      {"1252 with euro and e-acute", "\x80 caf\xE9", 1252, false, false,
       "\xE2\x82\xAC caf\xC3\xA9"},
      {"1252 all 0x80", std::string(50, '\x80'), 1252, false, false, ""},
      {"UTF-8", "caf\xC3\xA9", 65001, false, false, "caf\xC3\xA9"},
      {"Unicode index pool string is UTF-8", "\xC3\xA9", 65002, true, false, "\xC3\xA9"},
      {"other code page", "abc", 1250, false, true, ""},
      {"odd UTF-16", "abc", 65002, false, true, ""},
      {"empty", "", 1250, false, false, ""},
  };
  std::string euros;
  // Byte 0x80 is the euro sign in code page 1252 and takes three bytes in UTF-8, so 50 bytes of
  // input become 150 of output. A buffer sized by the input length would be too small.
  for (int i = 0; i < 50; ++i) euros += "\xE2\x82\xAC";
  // Filled in by position, so the case with the 0x80 bytes must stay second in the table.
  cases[1].utf8 = euros;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StrDescriptor out("x", 1);
    const bool failed = Index::to_strdescriptor(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                                static_cast<uint32_t>(c.bytes.size()), out,
                                                c.code_page, false, c.pool)
                            .failed();
    EXPECT_EQ(failed, c.fails);
    // The descriptor started as "x", so the failing cases, which expect an empty text, also check
    // that the old content is gone. The empty input succeeds even with code page 1250, which is
    // refused for "abc".
    EXPECT_EQ(out.cpp_str(), c.utf8);
  }
  // UTF-16 is taken in the machine's own byte order, as the array lies in memory. The length
  // passed is in bytes, 6 for the three units, which become 1, 2 and 3 bytes of UTF-8.
  const uint16_t units[] = {'h', 0xE9, 0x20AC};
  StrDescriptor out;
  EXPECT_TRUE(Index::to_strdescriptor(reinterpret_cast<const uint8_t*>(units), sizeof units, out,
                                      65002, false, false)
                  .ok());
  EXPECT_EQ(out.cpp_str(), "h\xC3\xA9\xE2\x82\xAC");
  // No bytes: success only for length 0.
  EXPECT_TRUE(Index::to_strdescriptor(nullptr, 0, out, 1252, false, false).ok());
  EXPECT_TRUE(Index::to_strdescriptor(nullptr, 3, out, 1252, false, false).failed());
  // Attach views the bytes; copy does not.
  const std::string bytes = "view";
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  ASSERT_TRUE(Index::to_strdescriptor(data, 4, out, 65001, true, false).ok());
  // The same address proves that nothing was copied, so the source must stay alive as long as the
  // descriptor views it. The last call replaces the view by a copy.
  EXPECT_EQ(out.get_data(), data);
  ASSERT_TRUE(Index::to_strdescriptor(data, 4, out, 65001, false, false).ok());
  EXPECT_NE(out.get_data(), data);
  EXPECT_EQ(out.cpp_str(), "view");
}

// ---- Numbering --------------------------------------------------------------------

TEST(Index, CanonizeMovesAcrossRecords) {
  IndexLayout layout = keyed_layout(10, 0);
  // The records begin at absolute numbers 0, 3 and 6, and the last entry is 9. The expected values
  // below follow from these.
  layout.record_sizes = {3, 3, 4};
  Opened o = make_db(layout);
  Index index;
  IndexState state{1, 0};
  EXPECT_EQ(index.canonize(state, 1), -1);  // no header
  ASSERT_TRUE(index.open(o.db.get(), o.header).ok());
  struct Case {
    IndexState from;
    // From {-1, -1} a forward move counts from just before the first entry and a backward move
    // from just after the last, so 1 reaches {1, 0} and -1 reaches {3, 3}. A record past the last
    // one, such as 9, counts as position 10.
    int32_t delta;
    // 0 when the move lands on an entry, otherwise how far it overshoots: positive past the end,
    // negative before the start. From {3, 3}, which is number 9, a move by 3 gives 12 and thus 12
    // - 9 = 3. A move by 0 from {-1, -1} gives 0x7FFFFFFF.
    int32_t result;
    IndexState to;  // the state afterwards (unchanged on failure)
  } cases[] = {
      {{-1, -1}, 1, 0, {1, 0}},
      {{-1, -1}, -1, 0, {3, 3}},
      {{-1, -1}, 0, 0x7FFFFFFF, {-1, -1}},
      {{-1, -2}, 3, 0, {1, 2}},
      {{-1, -1}, 11, 1, {-1, -1}},
      {{-1, -1}, -11, -1, {-1, -1}},
      {{1, 0}, 10, 1, {1, 0}},
      {{1, 0}, 9, 0, {3, 3}},
      {{1, 0}, -1, -1, {1, 0}},
      {{1, 2}, 1, 0, {2, 0}},
      {{2, 1}, -2, 0, {1, 2}},
      {{2, 0}, -4, -1, {2, 0}},
      {{3, 3}, 1, 1, {3, 3}},
      {{3, 3}, 3, 3, {3, 3}},
      {{2, 2}, 1, 0, {3, 0}},
      {{3, 0}, -6, 0, {1, 0}},
      {{3, 0}, -7, -1, {3, 0}},
      {{9, 0}, -1, 0, {3, 3}},
      {{9, 0}, 1, 2, {9, 0}},
      {{1, 0}, INT32_MAX, INT32_MAX - 9, {1, 0}},
      {{3, 0}, INT32_MIN, INT32_MIN + 6, {3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from.record) + "/" + std::to_string(c.from.entry) + " by " +
                 std::to_string(c.delta));
    // canonize changes the state it is given, so it works on a copy and the start stays available.
    IndexState s = c.from;
    EXPECT_EQ(index.canonize(s, c.delta), c.result);
    EXPECT_EQ(s.record, c.to.record);
    EXPECT_EQ(s.entry, c.to.entry);
  }
}

TEST(Index, CrossLinksAndAbsoluteNumbers) {
  IndexLayout layout = keyed_layout(10, 0);
  layout.record_sizes = {3, 3, 4};
  Opened o = make_db(layout);
  Index index;
  EXPECT_TRUE(index.follow_xlink(0) == (IndexState{-1, -2}));  // closed
  ASSERT_TRUE(index.open(o.db.get(), o.header).ok());
  EXPECT_TRUE(index.follow_xlink(0xFFFFFFFF) == (IndexState{-1, -1}));
  EXPECT_TRUE(index.follow_xlink(0xFFFFFFFE) == (IndexState{-1, -2}));
  // Ten entries have the numbers 0 to 9, so 10 is the first without an entry. The next check uses
  // a number that would be negative as a signed value.
  EXPECT_TRUE(index.follow_xlink(10) == (IndexState{-1, -2}));
  EXPECT_TRUE(index.follow_xlink(0x80000000) == (IndexState{-1, -2}));
  EXPECT_TRUE(index.follow_xlink(4) == (IndexState{2, 1}));
  EXPECT_EQ(index.make_xlink(IndexState{-1, -1}), 0xFFFFFFFFu);
  EXPECT_EQ(index.make_xlink(IndexState{-1, -2}), 0xFFFFFFFEu);
  // The entry isn't checked against the size of its record: record 1 has three entries, yet 0 + 7
  // gives 7, the same link as {3, 1} with 6 + 1.
  EXPECT_EQ(index.make_xlink(IndexState{1, 7}), 7u);
  EXPECT_EQ(index.make_xlink(IndexState{3, 1}), 7u);
  EXPECT_EQ(index.get_absolute_entry_number(IndexState{3, 2}), 8u);
  EXPECT_EQ(index.get_absolute_entry_number(IndexState{4, 0}), 0xFFFFFFFFu);
  EXPECT_EQ(index.get_absolute_entry_number(IndexState{-1, -1}), 0xFFFFFFFFu);
}

TEST(Index, DamagedHeaderEntriesCountNothing) {
  IndexLayout layout = keyed_layout(6, 2);
  std::vector<std::string> records = build_index(layout);
  // Header entry 1 (data record 2): its key runs past the header record.
  std::string& header = records[0];
  // The header has one entry for each data record, starting with a length byte. 0xFF claims a key
  // of 255 bytes, which runs out of the record, so the entry count stored behind it can't be read.
  header[entry_offset(header, 1)] = static_cast<char>(0xFF);
  Opened o = make_db(records);
  Index index;
  ASSERT_TRUE(index.open(o.db.get(), o.header).ok());
  // Record 2 counts no entries: absolute numbers skip it.
  EXPECT_EQ(index.get_absolute_entry_number(IndexState{3, 1}), 3u);
  // Records 1 and 3 count two entries each and record 2 none, so the numbers 0 and 1 lie in record
  // 1, and 2 and 3 in record 3.
  EXPECT_TRUE(index.follow_xlink(2) == (IndexState{3, 0}));
  IndexState state{-1, -1};
  EXPECT_EQ(index.canonize(state, -1), 0);
  EXPECT_TRUE(state == (IndexState{3, 1}));
}

// ---- Lock table and key links -----------------------------------------------------------

TEST(Index, LockedEntriesKeepTheirRecordUntilUnlocked) {
  Opened o = make_db(keyed_layout(6, 2));
  {
    // The inner block makes the index go away before the last check, so that the check sees what
    // the destructor released.
    Index index;
    EXPECT_EQ(index.lock_entry(IndexState{1, 0}), -1);  // not open
    ASSERT_TRUE(index.open(o.db.get(), o.header).ok());
    const int base = o.db->outstanding();
    EXPECT_EQ(index.lock_entry(IndexState{2, 0}), 2);
    // A second lock on the same record returns the same number and raises its count without
    // holding the record twice. It takes two unlocks to let the record go.
    EXPECT_EQ(index.lock_entry(IndexState{2, 1}), 2);
    EXPECT_EQ(o.db->outstanding(), base + 1);
    index.unlock_entry(2);
    EXPECT_EQ(o.db->outstanding(), base + 1);
    index.unlock_entry(2);
    EXPECT_EQ(o.db->outstanding(), base);
    index.unlock_entry(2);  // one too many: ignored
    index.unlock_entry(0xFFFFFFFF);
    index.unlock_entry(99);
    EXPECT_EQ(index.lock_entry(IndexState{0, 0}), -1);
    EXPECT_EQ(index.lock_entry(IndexState{4, 0}), -1);
    EXPECT_EQ(index.lock_entry(IndexState{-1, -1}), -1);
    // Close keeps the locks of lock_entry; destruction gives them back.
    EXPECT_EQ(index.lock_entry(IndexState{3, 0}), 3);
    index.close();
    // The header was released by close, so the one record still out is data record 3 with its
    // lock.
    EXPECT_EQ(o.db->outstanding(), 1);
  }
  EXPECT_EQ(o.db->outstanding(), 0);
}

TEST(Index, KeyLinks) {
  Index index;
  EXPECT_EQ(index.get_key_link(1), 0xFFFFFFFFu);
  index.set_key_linking_nb(3);
  EXPECT_EQ(index.get_key_linking_nb(), 3u);
  index.set_key_link(0, 40, 7);
  index.set_key_link(1, 41, 8);
  index.set_key_link(2, 40, 9);  // the first pair with the key wins
  index.set_key_link(5, 1, 1);   // out of range: nothing
  EXPECT_EQ(index.get_key_link(40), 7u);
  EXPECT_EQ(index.get_key_link(41), 8u);
  EXPECT_EQ(index.get_key_link(1), 0xFFFFFFFFu);
  index.set_key_linking_nb(2);  // a new table of empty pairs
  EXPECT_EQ(index.get_key_link(40), 0xFFFFFFFFu);
  // Empty pairs consist of zeros, so key 0 matches the first of them and yields link 0 instead of
  // the 0xFFFFFFFF of a key that isn't found.
  EXPECT_EQ(index.get_key_link(0), 0u);
  {
    AllocationFailureScope fail(0);
    index.set_key_linking_nb(2);
  }
  // When the new table can't be allocated, the old one is gone and the count drops to 0, so later
  // calls see an empty table instead of a stale size.
  EXPECT_EQ(index.get_key_linking_nb(), 0u);
  index.set_key_link(0, 1, 1);
  EXPECT_EQ(index.get_key_link(1), 0xFFFFFFFFu);
}

TEST(Index, BasesAreKept) {
  Index index;
  // The two bases start differently: the column base at 0xFFFFFFFF, the record base at 0.
  EXPECT_EQ(index.get_column_base(), 0xFFFFFFFFu);
  EXPECT_EQ(index.get_record_base(), 0);
  index.set_column_base(12);
  index.set_record_base(30);
  EXPECT_EQ(index.get_column_base(), 12u);
  EXPECT_EQ(index.get_record_base(), 30);
}

// ---- Damaged records -------------------------------------------------------------------

TEST(Index, DamagedDataRecordsReadAsMissing) {
  const IndexLayout layout = keyed_layout(6, 3);
  const std::vector<std::string> good = build_index(layout);
  const std::string& data = good[1];
  // The IDXT table starts with its four-letter mark, followed by a 16-bit offset for each entry.
  // The offset of entry 0 is at +4 and that of entry 1 at +6, which the damages below overwrite.
  const uint32_t idxt = idxt_offset(data);
  struct Damage {
    const char* what;
    uint32_t offset;
    uint32_t value;
    // Chooses the width of the write: 32 bits for the header words, 16 bits for the rest. For the
    // key length, 0xFF00 sets the length byte to 255 and also overwrites the first byte of the
    // key.
    bool word;
  } damages[] = {
      {"IDXT offset of entry 1 past the record", idxt + 6, 0xFFFF, false},
      {"IDXT offset of entry 1 at the end", idxt + 6, static_cast<uint32_t>(data.size()), false},
      {"key length of entry 1 past the record", entry_offset(data, 1), 0xFF00, false},
      {"entry count past the IDXT", 24, 0x10000, true},
      {"IDXT moved out", 20, 0xFFFFFFF0, true},
      {"header length past the record", 4, 0x7FFFFFFF, true},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    std::vector<std::string> records = good;
    if (d.word) {
      set_be32(records[1], d.offset, d.value);
    } else {
      set_be16(records[1], d.offset, d.value);
    }
    Opened o = make_db(records);
    Index index;
    ASSERT_TRUE(index.open(o.db.get(), o.header).ok());
    uint32_t length = 9;
    EXPECT_EQ(index.get_entry_string(IndexState{1, 1}, length), nullptr);
    EXPECT_EQ(length, 0u);
    // The other data record is unharmed.
    EXPECT_EQ(key_of(index, IndexState{2, 0}), "k03");
  }
}

TEST(Index, TruncatedIndexRecordsFailCleanly) {
  IndexLayout layout = keyed_layout(6, 3);
  layout.name = "Truncated";
  PoolBuilder pool;
  pool.add("pool string");
  layout.pool_records = pool.records();
  const std::vector<std::string> good = build_index(layout);
  for (size_t r = 0; r < good.size(); ++r) {
    // Cuts the header, the data records and the pool record in turn, at steps of three bytes from
    // empty upwards. There are no expectations on the results: the test passes if the calls return
    // without touching memory outside the records.
    for (size_t cut = 0; cut < good[r].size(); cut += 3) {
      std::vector<std::string> records = good;
      records[r].resize(cut);
      Opened o = make_db(records);
      Index index;
      // A shortened header may be refused, which is a good outcome. Where the open succeeds, the
      // reads below have to cope with what is left.
      if (index.open(o.db.get(), o.header).failed()) continue;
      // The ranges go one step outside on both sides: data records are 1 and 2, entries 0 to 2.
      for (int32_t record = 0; record <= 3; ++record) {
        for (int32_t entry = -1; entry <= 3; ++entry) {
          uint32_t length = 0;
          const uint8_t* key = index.get_entry_string(IndexState{record, entry}, length);
          // Reads each byte of the returned key, so that a length reaching past the record would
          // lead to a real access. volatile keeps the compiler from dropping the loop.
          volatile uint32_t sum = 0;
          for (uint32_t i = 0; key && i < length; ++i) sum = sum + key[i];
          StrDescriptor out;
          static_cast<void>(index.get_entry_text(IndexState{record, entry}, out, false));
          index.get_absolute_entry_number(IndexState{record, entry});
        }
      }
      StrDescriptor out;
      static_cast<void>(index.get_pool_string(0, out, false));
      // Six entries have the numbers 0 to 5, so 6 and 7 also try links without an entry.
      for (uint32_t x = 0; x < 8; ++x) index.follow_xlink(x);
    }
  }
}
