// Word-break maps: the writer's run codes, maps written into a book
// database and read back, positioning, record 0's fields, and hostile maps
// that must be refused or end the walk cleanly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/BookBytes.h"
#include "Foundation/ZlibCompression.h"
#include "TavoFormat/BookTestSupport.h"
#include "tavo8sdk/WordBreakMapReader.h"
#include "tavo8sdk/WordBreakMapWriter.h"

using namespace Tavo8SDK;

namespace {

using Entry = WordBreakMapWriter::PositionEntry;
using MapWord = WordBreakMapReader::Word;

struct Span {
  uint32_t start, length;
};

// Gives exactly four bytes, zeros included, so fields can be joined with + and none is lost to a
// terminator.
std::string be32(uint32_t v) {
  std::string s(4, '\0');
  BookBytes::put32(reinterpret_cast<uint8_t*>(s.data()), v);
  return s;
}

// Record 0 of a plain book: main header 264 bytes, no map, the map to go
// at record 3 (offset 208), the first image at 2 (108) and FDST at 4 (192).
std::string record0(uint32_t insertAt = 3, uint32_t headerLength = 264, uint32_t map = ~0u) {
  std::string r(280, '\0');
  auto put = [&](uint32_t at, uint32_t v) { r.replace(at, 4, be32(v)); };
  put(20, headerLength);
  put(108, 2);
  put(192, 4);
  // ~0u is an index that names no record; moving the record numbers must leave it alone.
  put(168, ~0u);
  put(208, insertAt);
  put(264, map);
  return r;
}

std::unique_ptr<PalmDatabase> book(const std::string& r0 = record0()) {
  return booktest::memory_db("BOOK", "TAVO", {r0, "text", "image", "flis", "fdst"});
}

// The entries of one batch of words.
std::vector<Entry> batch(const std::vector<Span>& words, uint32_t base) {
  // Each word gives two entries, its start and the position just behind its end, both relative to
  // base: {10, 2} with base 10 gives 0 and 2. A word starting before base would wrap the unsigned
  // subtraction.
  std::vector<Entry> entries;
  for (const Span& w : words) {
    entries.push_back({w.start - base, false, true});
    entries.push_back({w.start + w.length - base, true, true});
  }
  return entries;
}

// Every entry of the map from position 0 on.
std::vector<MapWord> walk(WordBreakMapReader& reader) {
  // A failed jump and a map without words both give an empty list, so a test that cares which it
  // was must check the load itself.
  std::vector<MapWord> out;
  if (!reader.go_to_map_position(0)) return out;
  MapWord w;
  while (reader.get_next_word_entry(w)) out.push_back(w);
  return out;
}

std::string codes(void (*fill)(WordBreakMapWriter&)) {
  auto db = book();
  WordBreakMapWriter writer(*db);
  fill(writer);
  const auto& c = writer.current_chunk_codes();
  return std::string(c.begin(), c.end());
}

// Writes batches (each a list of words) and returns the database.
std::unique_ptr<PalmDatabase> mapped(const std::vector<std::vector<Span>>& batches,
                                     uint32_t recordChop = 32768, uint32_t chunkChop = 1024,
                                     bool compress = true) {
  auto db = book();
  WordBreakMapWriter writer(*db);
  // Each batch needs at least one word, since its first start is the base. EXPECT is used because
  // gtest's ASSERT macros do not work in a function that returns a value.
  EXPECT_EQ(writer.initialize(), 0);
  writer.set_record_chop_off_length(recordChop);
  writer.set_chunk_chop_off_length(chunkChop);
  writer.set_compression(compress);
  for (const auto& words : batches)
    EXPECT_EQ(writer.push_to_map(words.front().start, batch(words, words.front().start)), 0);
  EXPECT_EQ(writer.write_final_map_records(), 0);
  return db;
}

uint32_t field(PalmDatabase& db, uint32_t at) {
  PalmRecord* r = db.GetRecord(0);
  const uint32_t v = BookBytes(r->Lock(), r->GetSize()).u32(at);
  db.ReleaseRecord(r, false);
  return v;
}

TEST(WordBreakMapWriter, RunCodesAreExact) {
  // One code carries at most 63 positions in its low six bits, so 130 becomes 63 + 63 + 4. In a
  // visual code 0x40 says that the word goes on: true ends the word with 0x04, false leaves it
  // open with 0x44.
  EXPECT_EQ(codes([](WordBreakMapWriter& w) { w.add_visual_content_to_map(130, true); }),
            "\x7F\x7F\x04");
  EXPECT_EQ(codes([](WordBreakMapWriter& w) { w.add_visual_content_to_map(130, false); }),
            "\x7F\x7F\x44");
  EXPECT_EQ(codes([](WordBreakMapWriter& w) { w.add_visual_content_to_map(63, true); }), "\x3F");
  // Gap codes have 0x80 set, and here the flag puts 0x40 into all three codes, not just the last:
  // 0x80 + 0x40 + 63 is 0xFF, 0x80 + 63 is 0xBF.
  EXPECT_EQ(codes([](WordBreakMapWriter& w) { w.add_non_visual_content_to_map(130, true); }),
            "\xFF\xFF\xC4");
  EXPECT_EQ(codes([](WordBreakMapWriter& w) { w.add_non_visual_content_to_map(130, false); }),
            "\xBF\xBF\x84");
}

TEST(WordBreakMapWriter, InitializeReadsRecord0) {
  // The last case is a record of 104 bytes. It ends before offset 208, so there is no insertion
  // index to read, and the code is the same as for ~0u and 0.
  struct Case {
    std::string r0;
    int code;
  } cases[] = {
      {record0(), 0},
      {record0(3, 264, 7), WORD_MAP_ALREADY_PRESENT},
      {record0(3, 232, 7), 0},  // a short header has no map field
      {record0(~0u), WORD_MAP_NO_INSERTION_INDEX},
      {record0(0), WORD_MAP_NO_INSERTION_INDEX},  // would move record 0
      {std::string(100, '\0') + be32(0), WORD_MAP_NO_INSERTION_INDEX},
  };
  for (const Case& c : cases) {
    auto db = book(c.r0);
    WordBreakMapWriter writer(*db);
    EXPECT_EQ(writer.initialize(), c.code);
  }
}

TEST(WordBreakMapWriter, FinalRecordsNameTheMapAndMoveRecordNumbers) {
  auto db = mapped({{{0, 4}, {5, 3}}, {{10, 2}}});
  // One data record and the header at 3; FLIS and FDST moved on by 2.
  EXPECT_EQ(db->RecordsCount(), 7);
  // 264 names the map's header record and 268 counts the map's records, the header included.
  EXPECT_EQ(field(*db, 264), 3u);
  EXPECT_EQ(field(*db, 268), 2u);
  // Index 2 lies before the insertion point and stays. 4 becomes 6, and the insertion index itself
  // moves from 3 to 5, behind the map.
  EXPECT_EQ(field(*db, 108), 2u);
  EXPECT_EQ(field(*db, 192), 6u);
  EXPECT_EQ(field(*db, 208), 5u);
  EXPECT_EQ(field(*db, 168), ~0u);
  // A second writer finds the map there.
  WordBreakMapWriter again(*db);
  EXPECT_EQ(again.initialize(), WORD_MAP_ALREADY_PRESENT);
}

TEST(WordBreakMapWriter, ShortHeaderGrowsByEightBytes) {
  std::string r0 = record0(3, 232);
  // The growth must show in three places: the length at 20 goes from 232 to 240, the value at 84
  // from 270 to 278 and the record from 280 to 288 bytes.
  r0.replace(84, 4, be32(270));
  auto db = book(r0);
  WordBreakMapWriter writer(*db);
  ASSERT_EQ(writer.initialize(), 0);
  ASSERT_EQ(writer.push_to_map(0, batch({{0, 3}}, 0)), 0);
  ASSERT_EQ(writer.write_final_map_records(), 0);
  EXPECT_EQ(field(*db, 20), 240u);
  EXPECT_EQ(field(*db, 84), 278u);
  EXPECT_EQ(field(*db, 168), ~0u);
  EXPECT_EQ(field(*db, 264), 3u);
  uint32_t size = 0;
  ASSERT_TRUE(db->RecordSize(0, size));
  EXPECT_EQ(size, 288u);
}

TEST(WordBreakMapWriter, NothingPushedIsNothingToWrite) {
  auto db = book();
  WordBreakMapWriter writer(*db);
  ASSERT_EQ(writer.initialize(), 0);
  EXPECT_EQ(writer.write_final_map_records(), WORD_MAP_NOTHING_TO_WRITE);
  EXPECT_EQ(db->RecordsCount(), 5);
}

TEST(WordBreakMapReader, RoundTripsWordsAndPieces) {
  for (bool compress : {true, false}) {
    // A word of 130 positions, one of exactly 63, and words after a space.
    auto db = mapped({{{0, 130}, {131, 63}}, {{200, 2}, {203, 1}}}, 32768, 1024, compress);
    WordBreakMapReader reader(*db, 3);
    ASSERT_TRUE(reader.load_word_map_store());
    EXPECT_EQ(reader.getFlags(), compress ? 1u : 0u);
    const std::vector<MapWord> words = walk(reader);
    // Ends are inclusive. The 130 positions come back as 0-62, 63-125 and 126-129, with lastPiece
    // set on the third only, while the word of exactly 63 is one piece and its own last.
    const std::vector<MapWord> want = {{0, 62, false, true},    {63, 125, false, false},
                                       {126, 129, true, false}, {131, 193, true, false},
                                       {200, 201, true, true},  {203, 203, true, false}};
    ASSERT_EQ(words.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(words[i].startPosition, want[i].startPosition) << i;
      EXPECT_EQ(words[i].endPosition, want[i].endPosition) << i;
      EXPECT_EQ(words[i].lastPiece, want[i].lastPiece) << i;
      EXPECT_EQ(words[i].leadingSpace, want[i].leadingSpace) << i;
    }
  }
}

TEST(WordBreakMapReader, PositionsOverChunksAndRecords) {
  // Many small records and chunks, a long gap that opens a chunk, and
  // every position checked against the words written.
  std::vector<std::vector<Span>> batches;
  std::vector<Span> all;
  uint32_t at = 0;
  for (int b = 0; b < 40; ++b) {
    std::vector<Span> words;
    for (int i = 0; i < 5; ++i) {
      words.push_back({at, 3u + i});
      // The step is one more than the word's length, which leaves a gap of one position. In
      // batches 3, 10, 17 and so on the gap after the third word is 401 positions, more than six
      // codes of 63 can hold.
      at += 4 + i + (i == 2 && b % 7 == 3 ? 400 : 0);
    }
    batches.push_back(words);
    all.insert(all.end(), words.begin(), words.end());
    at += 2;
  }
  auto db = mapped(batches, 24, 8);
  WordBreakMapReader reader(*db, 3);
  ASSERT_TRUE(reader.load_word_map_store());
  EXPECT_GT(reader.getRecordCount(), 5u);
  // The longest word has 7 positions, so none is split into pieces and the counts must agree.
  ASSERT_EQ(walk(reader).size(), all.size());
  for (bool same : {false, true}) {
    // Without the mode a jump lands on the first word that starts at or after p, with it on the
    // first word that ends at or after p. The second word covers 4-7: position 5 gives the word at
    // 9 without the mode and the word at 4 with it.
    reader.set_return_same_word_mode(same);
    size_t k = 0;
    // Stopping at the last word's start keeps k inside the list in both modes.
    for (uint32_t p = 0; p <= all.back().start; ++p) {
      while (all[k].start + (same ? all[k].length - 1 : 0) < p) ++k;
      MapWord w;
      ASSERT_TRUE(reader.go_to_map_position(p)) << p;
      ASSERT_TRUE(reader.get_current_word_entry(w));
      EXPECT_EQ(w.startPosition, all[k].start) << p << " same " << same;
      MapWord next;
      // After a jump the next word is the one landed on, not the one behind it; walk relies on
      // this to get the first word.
      ASSERT_TRUE(reader.get_next_word_entry(next));
      EXPECT_EQ(next.startPosition, w.startPosition);
    }
  }
}

// ---- hostile maps --------------------------------------------------------

std::string header(uint32_t n, uint32_t flags, uint32_t tableEntries) {
  // The fixed part is 4 + 8 * 4 = 36 bytes, the number in its third field. n and tableEntries are
  // separate so that a case can claim more records than the table lists.
  std::string h = "GESW" + be32(1) + be32(36) + be32(12) + be32(12) + be32(4) + be32(n) + be32(63) +
                  be32(flags);
  for (uint32_t i = 0; i < tableEntries; ++i) h += be32(i * 100);
  return h;
}

std::string chunkHeader(uint32_t start, uint32_t skip, uint32_t count) {
  return be32(start) + be32(skip) + be32(count);
}

std::string deflate(const std::string& s) {
  ZlibBuffer out;
  uint32_t n = 0;
  EXPECT_TRUE(zlibcompress2(out, n, reinterpret_cast<const unsigned char*>(s.data()),
                            static_cast<uint32_t>(s.size())));
  return std::string(reinterpret_cast<const char*>(out.get()), n);
}

std::string dataRecord(const std::string& payload, uint32_t chunks, bool compress,
                       uint32_t declared = ~0u) {
  // The declared size is that of the payload before compression. ~0u means the true size, so a
  // case that wants a huge wrong one has to pass another value, such as 0xFFFFFFF0.
  return "GESW" + be32(declared == ~0u ? static_cast<uint32_t>(payload.size()) : declared) +
         be32(chunks) + (compress ? deflate(payload) : payload);
}

std::vector<MapWord> walkRecords(const std::vector<std::string>& records, bool* loaded = nullptr) {
  auto db = booktest::memory_db("BOOK", "TAVO", records);
  WordBreakMapReader reader(*db, 0);
  const bool ok = reader.load_word_map_store();
  if (loaded) *loaded = ok;
  return ok ? walk(reader) : std::vector<MapWord>{};
}

TEST(WordBreakMapReader, HostileMapsFailCleanly) {
  // 12 bytes of chunk header and two codes, 14 bytes in all. Both codes lack 0x40 and 0x80, so
  // each ends a word: 0-2 and 3-6.
  const std::string good = chunkHeader(0, 0, 2) + "\x03\x04";
  const std::string bomb = std::string(64u << 20, 'a');
  struct Case {
    const char* what;
    std::vector<std::string> records;
    // Faults in the header or in its record count make the load fail. Faults in a data record
    // still load and show only in the walk.
    bool loads;
    // The code count is bounded by the payload, so 9000 still gives the two codes present. The
    // expected 0 words for 65536 and 2 for 65538 show that only its low 16 bits count.
    size_t words;
  } cases[] = {
      {"good", {header(1, 1, 1), dataRecord(good, 1, true)}, true, 2},
      {"bad magic", {"GESX" + header(1, 1, 1).substr(4), dataRecord(good, 1, true)}, false, 0},
      {"version 2", {header(1, 1, 1).replace(4, 4, be32(2)), dataRecord(good, 1, true)}, false, 0},
      {"truncated header", {header(1, 1, 1).substr(0, 30), dataRecord(good, 1, true)}, false, 0},
      {"N past the table", {header(3, 1, 1), dataRecord(good, 1, true)}, false, 0},
      {"N past the records", {header(2, 1, 2), dataRecord(good, 1, true)}, false, 0},
      {"N huge", {header(0xFFFFFFFF, 1, 1), dataRecord(good, 1, true)}, false, 0},
      {"payload bomb", {header(1, 1, 1), dataRecord(bomb, 0, true)}, true, 0},
      {"declared too small", {header(1, 1, 1), dataRecord(good, 1, true, 4)}, true, 0},
      {"declared huge", {header(1, 1, 1), dataRecord(good, 1, true, 0xFFFFFFF0)}, true, 0},
      {"corrupt stream", {header(1, 1, 1), "GESW" + be32(14) + be32(1) + "xxxxxxxx"}, true, 0},
      {"chunks past the payload", {header(1, 0, 1), dataRecord(good, 70000, false)}, true, 0},
      {"codes past the payload",
       {header(1, 0, 1), dataRecord(chunkHeader(0, 0, 9000) + "\x03\x04", 1, false)},
       true,
       2},
      {"code count 65536",
       {header(1, 0, 1), dataRecord(chunkHeader(0, 0, 65536) + "\x03\x04", 1, false)},
       true,
       0},
      {"code count 65538",
       {header(1, 0, 1), dataRecord(chunkHeader(0, 0, 65538) + "\x03\x04", 1, false)},
       true,
       2},
      {"empty chunk passed over",
       {header(1, 0, 1), dataRecord(chunkHeader(0, 0, 1) + chunkHeader(5, 0, 1) +
                                        chunkHeader(9, 0, 1) + "\x85\x85\x02",
                                    3, false)},
       true,
       1},
      {"data record missing", {header(1, 1, 1), "GES"}, true, 0},
  };
  for (const Case& c : cases) {
    bool loaded = false;
    const std::vector<MapWord> words = walkRecords(c.records, &loaded);
    EXPECT_EQ(loaded, c.loads) << c.what;
    EXPECT_EQ(words.size(), c.words) << c.what;
  }
}

TEST(WordBreakMapReader, HeaderIndexOutsideTheDatabase) {
  auto db = book();
  WordBreakMapReader reader(*db, 99);
  // The database has five records, so 99 names none. The calls after the failed load must return
  // false as well.
  EXPECT_FALSE(reader.load_word_map_store());
  EXPECT_FALSE(reader.go_to_map_position(0));
  MapWord w;
  EXPECT_FALSE(reader.get_next_word_entry(w));
  EXPECT_FALSE(reader.get_current_word_entry(w));
}

}  // namespace
