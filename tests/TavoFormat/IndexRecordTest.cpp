// IndexRecord: the fields of records written by the test writer read back,
// the header-length thresholds, tables that do not fit, and refused or
// damaged records that must fail without reading outside the record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TavoFormat/IndexRecord.h"
#include "support/IndexWriter.h"

using namespace indextest;

namespace {

// A view points into these bytes, as the get_data check in RefusedRecordsLeaveTheViewUnchanged
// shows, so the string has to outlive the view and must not be resized meanwhile.
const uint8_t* bytes_of(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

// Each byte weighs its own value, so ordt[0x41] being 0x41 shows that the table was found at the
// right place.
std::string weights_identity() {
  std::string ordt(256, '\0');
  for (int i = 0; i < 256; ++i) ordt[i] = static_cast<char>(i);
  return ordt;
}

IndexLayout sample_layout() {
  IndexLayout layout;
  layout.tagx = {TagDef{1, 1, 0x01, 0}, separator()};
  for (const char* key : {"apple", "banana", "cherry", "damson", "elder"}) {
    layout.entries.push_back(Entry{key, {TagValues{1, {7}}}, {}});
  }
  // Five keys at two per record make three data records; with the header and two pool records that
  // is six records in all.
  layout.entries_per_record = 2;
  layout.code_page = 65001;
  layout.language = 0x0409;
  layout.like_optim = 5;
  layout.exact_match = 1;
  layout.name = "Dict";
  layout.ordt = weights_identity();
  layout.ligt = {LigEntry{'a', 'e', 0xE6, 0}, LigEntry{'o', 'e', 0xF8, 0}};
  layout.pool_records = {"pool0", "pool1"};
  return layout;
}

// Reads everything a view offers; with ASan this proves the reads stay
// inside the record.
void read_all(const IndexRecord& view) {
  // Goes two past the count, so read_entry is also asked for entries that do not exist.
  for (uint32_t n = 0; n < view.get_entry_count() + 2; ++n) {
    const uint8_t* key = nullptr;
    const uint8_t* body = nullptr;
    uint32_t key_length = 0;
    uint32_t body_length = 0;
    if (view.read_entry(n, key, key_length, body, body_length).ok()) {
      // volatile keeps the compiler from dropping reads whose sum is not used.
      volatile uint32_t sum = 0;
      for (uint32_t i = 0; i < key_length; ++i) sum = sum + key[i];
      for (uint32_t i = 0; i < body_length; ++i) sum = sum + body[i];
    }
  }
  for (int32_t i = 0; i < view.get_ligature_count(); ++i) view.get_ligature(i);
  const SSortorderParams& p = view.get_sort_params();
  volatile uint32_t sum = 0;
  if (p.ordt) {
    for (int i = 0; i < 256; ++i) sum = sum + p.ordt[i];
  }
  // ordt1 has one or two bytes per weight, as byte_weights says, while ordt2 has two per character
  // in either case. Both tables share the length unicode_count.
  const uint32_t width = p.byte_weights ? 1 : 2;
  for (uint32_t i = 0; p.ordt1 && i < p.unicode_count * width; ++i) sum = sum + p.ordt1[i];
  for (uint32_t i = 0; p.ordt2 && i < p.unicode_count * 2; ++i) sum = sum + p.ordt2[i];
  const StrDescriptor& name = view.get_name();
  for (uint32_t i = 0; i < name.get_length(); ++i) sum = sum + name.get_data()[i];
  view.get_language();
  view.get_subsystem();
}

}  // namespace

TEST(IndexRecord, HeaderFieldsReadBack) {
  const std::vector<std::string> records = build_index(sample_layout());
  ASSERT_EQ(records.size(), 1u + 3u + 2u);
  IndexRecord view;
  EXPECT_EQ(view.get_index_type(), -1);
  EXPECT_EQ(view.get_subsystem(), -1);
  EXPECT_EQ(view.get_language(), 0);
  ASSERT_TRUE(view.attach(bytes_of(records[0]), records[0].size()).ok());
  EXPECT_EQ(view.get_subsystem(), IndexRecord::kHeaderKind);
  // The header has one entry for each data record, hence 3 here, while the total counts the five
  // keys themselves.
  EXPECT_EQ(view.get_entry_count(), 3u);
  EXPECT_EQ(view.get_total_entries(), 5u);
  EXPECT_EQ(view.get_pool_record_count(), 2u);
  EXPECT_EQ(view.get_like_optim(), 5u);
  EXPECT_EQ(view.get_index_type(), 0);
  EXPECT_EQ(view.get_code_page(), 65001u);
  EXPECT_EQ(view.get_language(), 0x0409);
  EXPECT_EQ(view.get_name().cpp_str(), "Dict");
  EXPECT_TRUE(view.get_exact_match());
  const SSortorderParams& params = view.get_sort_params();
  ASSERT_NE(params.ordt, nullptr);
  EXPECT_EQ(params.ordt[0x41], 0x41);
  EXPECT_FALSE(params.unicode_keys);
  EXPECT_EQ(params.ordt1, nullptr);
  EXPECT_EQ(params.unicode_count, 0u);
  ASSERT_EQ(view.get_ligature_count(), 2);
  const SLigTableEntry second = view.get_ligature(1);
  EXPECT_EQ(second.text1, 'o');
  EXPECT_EQ(second.text2, 'e');
  EXPECT_EQ(second.index1, 0xF8);
  EXPECT_EQ(second.index2, 0);
  // The header entries: the last key of each data record and its count.
  const char* last_keys[] = {"banana", "damson", "elder"};
  const uint32_t counts[] = {2, 2, 1};
  for (uint32_t n = 0; n < 3; ++n) {
    const uint8_t* key = nullptr;
    const uint8_t* body = nullptr;
    uint32_t key_length = 0;
    uint32_t body_length = 0;
    ASSERT_TRUE(view.read_entry(n, key, key_length, body, body_length).ok());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(key), key_length), last_keys[n]);
    ASSERT_GE(body_length, 2u);
    // The body of a header entry starts with the count as a 16-bit number, high byte first.
    EXPECT_EQ((uint32_t{body[0]} << 8) | body[1], counts[n]);
  }
  EXPECT_EQ(view.get_entry(3), nullptr);
}

TEST(IndexRecord, DataRecordKeysReadBackWithBothKeyLengthWidths) {
  for (int32_t type : {0, 3}) {
    SCOPED_TRACE(type);
    IndexLayout layout;
    layout.index_type = type;
    // Type 0 stores the key length in one byte, type 3 in two. 200 is above 127, so it would come
    // out negative if the byte were taken as signed; 300 is 0x012C and needs both bytes.
    const std::string long_key(type == 3 ? 300 : 200, 'k');
    layout.entries = {Entry{"", {}, {}}, Entry{"a", {}, {}}, Entry{long_key, {}, {}}};
    const std::vector<std::string> records = build_index(layout);
    IndexRecord view;
    ASSERT_TRUE(view.attach(bytes_of(records[1]), records[1].size()).ok());
    EXPECT_EQ(view.get_subsystem(), IndexRecord::kDataKind);
    ASSERT_EQ(view.get_entry_count(), 3u);
    for (uint32_t n = 0; n < 3; ++n) {
      const uint8_t* key = nullptr;
      uint32_t length = 0;
      ASSERT_TRUE(view.get_entry_key(n, key, length).ok());
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(key), length), layout.entries[n].key);
    }
  }
}

// A field counts only once the header length covers it to its last byte. The Unicode tables depend
// on the three words at 168, 172 and 176, so they appear at 180 and not at 179. The name length is
// the word at 184, so the name needs 188.
TEST(IndexRecord, HeaderLengthDecidesWhichFieldsAreRead) {
  struct Case {
    uint32_t header_length;
    bool pool_count;
    bool like;
    bool exact;
    bool unicode_tables;
    bool name;
  } cases[] = {
      {55, false, false, false, false, false},
      {56, true, false, false, false, false},
      {59, true, false, false, false, false},
      {60, true, true, false, false, false},
      {163, true, true, false, false, false},
      {164, true, true, true, false, false},
      {179, true, true, true, false, false},
      {180, true, true, true, true, false},
      {183, true, true, true, true, false},
      // At 184 the length word already lies in the TAGX block: its magic,
      // read as a length, runs past the record.
      {184, true, true, true, true, false},
      {188, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header_length);
    IndexLayout layout;
    layout.header_length = c.header_length;
    layout.code_page = 65002;
    layout.pool_records = {"p"};
    layout.like_optim = 3;
    layout.exact_match = 1;
    layout.name = "Name";
    layout.byte_weights = true;
    layout.ordt1 = {1, 2, 3};
    layout.ordt2 = {'x', 'y', 'z'};
    layout.entries = {Entry{"a", {}, {}}};
    const std::vector<std::string> records = build_index(layout);
    IndexRecord view;
    ASSERT_TRUE(view.attach(bytes_of(records[0]), records[0].size()).ok());
    EXPECT_EQ(view.get_pool_record_count(), c.pool_count ? 1u : 0u);
    EXPECT_EQ(view.get_like_optim(), c.like ? 3u : 0u);
    EXPECT_EQ(view.get_exact_match(), c.exact);
    const SSortorderParams& p = view.get_sort_params();
    // This follows from the code page and not from the tables, so it holds even at header length
    // 55, where the tables are not read.
    EXPECT_TRUE(p.unicode_keys);
    EXPECT_EQ(p.unicode_count, c.unicode_tables ? 3u : 0u);
    EXPECT_EQ(p.ordt1 != nullptr, c.unicode_tables);
    EXPECT_EQ(p.ordt2 != nullptr, c.unicode_tables);
    if (c.unicode_tables) {
      EXPECT_TRUE(p.byte_weights);
      EXPECT_EQ(p.ordt1[2], 3);
      // Characters in ordt2 take two bytes, high byte first, so the third one fills bytes 4 and 5
      // and its 'z' is in byte 5.
      EXPECT_EQ(p.ordt2[5], 'z');
    }
    EXPECT_EQ(view.get_name().cpp_str(), c.name ? "Name" : "");
  }
}

TEST(IndexRecord, CodePageAnyWesternReadsAs1252) {
  IndexLayout layout;
  layout.code_page = 0xFFFFFFFF;
  // E9 is U+00E9 in code page 1252, and cpp_str returns it as the UTF-8 bytes C3 A9. The name thus
  // shows that the replaced code page is also used to convert text, not just reported.
  layout.name = "Caf\xE9";
  const std::vector<std::string> records = build_index(layout);
  IndexRecord view;
  ASSERT_TRUE(view.attach(bytes_of(records[0]), records[0].size()).ok());
  EXPECT_EQ(view.get_code_page(), 1252u);
  EXPECT_EQ(view.get_name().cpp_str(), "Caf\xC3\xA9");
}

TEST(IndexRecord, TablesThatDoNotFitAreIgnored) {
  std::vector<std::string> records = build_index(sample_layout());
  std::string header = records[0];
  const uint32_t size = static_cast<uint32_t>(header.size());
  struct Case {
    const char* what;
    // The words are the ORDT offset at 40, the LIGT offset at 44 and the LIGT count at 48.
    // 0x40000000 entries of 4 bytes come to 2^32, which is 0 in 32 bits. ORDT takes 4 + 256 = 260
    // bytes, so at size - 259 it is one byte short, and 0xFFFFFF00 + 260 wraps to 4.
    uint32_t offset;
    uint32_t value;
    bool ligatures;
    bool ordt;
  } cases[] = {
      {"LIGT count past the end", 48, 0x40000000, false, true},
      {"LIGT count one too many", 48, 0, false, true},  // value set below
      {"LIGT offset 0", 44, 0, false, true},
      {"LIGT offset past the end", 44, 0xFFFFFFF0, false, true},
      {"ORDT offset near the end", 40, size - 259, true, false},
      {"ORDT offset 0", 40, 0, true, false},
      {"ORDT offset wraps", 40, 0xFFFFFF00, true, false},
  };
  // After the 4-byte magic there is room for (size - offset - 4) / 4 whole entries, so one more is
  // the smallest count that must be refused.
  cases[1].value = (size - get_be32(header, 44) - 4) / 4 + 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string damaged = header;
    set_be32(damaged, c.offset, c.value);
    IndexRecord view;
    // A table that does not fit does not spoil the record: attach succeeds, and the other table
    // stays usable.
    ASSERT_TRUE(view.attach(bytes_of(damaged), size).ok());
    EXPECT_EQ(view.get_ligature_count() != 0, c.ligatures);
    EXPECT_EQ(view.get_ligatures() != nullptr, c.ligatures);
    EXPECT_EQ(view.get_sort_params().ordt != nullptr, c.ordt);
    read_all(view);
  }
  // A wrong magic drops the table as well.
  std::string damaged = header;
  damaged[get_be32(header, 44)] = 'X';
  damaged[get_be32(header, 40)] = 'X';
  IndexRecord view;
  ASSERT_TRUE(view.attach(bytes_of(damaged), size).ok());
  EXPECT_EQ(view.get_ligature_count(), 0);
  EXPECT_EQ(view.get_sort_params().ordt, nullptr);
}

TEST(IndexRecord, UnicodeTablesThatDoNotFitAreBothDropped) {
  for (bool byte_weights : {true, false}) {
    SCOPED_TRACE(byte_weights);
    IndexLayout layout;
    layout.code_page = 65002;
    layout.byte_weights = byte_weights;
    layout.ordt1 = {1, 2, 3, 4};
    layout.ordt2 = {'a', 'b', 'c', 'd'};
    const std::string header = build_index(layout)[0];
    IndexRecord view;
    ASSERT_TRUE(view.attach(bytes_of(header), header.size()).ok());
    EXPECT_EQ(view.get_sort_params().unicode_count, 4u);
    EXPECT_EQ(view.get_sort_params().byte_weights, byte_weights);
    // A bad value in any one of these words drops both tables, which are read with one shared
    // count. In 32 bits, 0xFFFFFFFE doubled for two-byte items wraps to 0xFFFFFFFC.
    for (uint32_t offset : {168u, 172u, 176u}) {
      for (uint32_t value : {0x7FFFFFFFu, 0xFFFFFFFEu, static_cast<uint32_t>(header.size())}) {
        std::string damaged = header;
        set_be32(damaged, offset, value);
        IndexRecord v;
        ASSERT_TRUE(v.attach(bytes_of(damaged), damaged.size()).ok());
        const SSortorderParams& p = v.get_sort_params();
        EXPECT_EQ(p.unicode_count, 0u) << offset << " " << value;
        EXPECT_EQ(p.ordt1, nullptr);
        EXPECT_EQ(p.ordt2, nullptr);
      }
    }
  }
}

TEST(IndexRecord, NameOutsideTheRecordIsLeftEmpty) {
  IndexLayout layout;
  layout.name = "Name";
  const std::string header = build_index(layout)[0];
  // A name as long as the whole record cannot fit either, since it starts after the header fields.
  // The record is still accepted; only the name is lost.
  for (uint32_t length : {0xFFFFFFFFu, 0x10000u, static_cast<uint32_t>(header.size())}) {
    std::string damaged = header;
    set_be32(damaged, 184, length);
    IndexRecord view;
    ASSERT_TRUE(view.attach(bytes_of(damaged), damaged.size()).ok());
    EXPECT_TRUE(view.get_name().is_empty());
  }
}

TEST(IndexRecord, RefusedRecordsLeaveTheViewUnchanged) {
  const std::vector<std::string> records = build_index(sample_layout());
  const std::string& good = records[1];
  const uint32_t size = static_cast<uint32_t>(good.size());
  struct Case {
    const char* what;
    uint32_t offset;  // word to overwrite; 0xFFFFFFFF: none
    // 0xFFFFFFFE plus the 4 bytes of magic wraps to 2, and 0x80000000 offsets of two bytes come to
    // 2^32, or 0, so 32-bit arithmetic would let both through. Offset 8 is inside the record, but
    // no IDXT magic stands there.
    uint32_t value;
    uint32_t length;  // attached length
  } cases[] = {
      {"shorter than 9 bytes", 0xFFFFFFFF, 0, 8},
      {"header length past the record", 4, size + 1, size},
      {"IDXT offset past the record", 20, size, size},
      {"IDXT offset wraps", 20, 0xFFFFFFFE, size},
      {"IDXT entries past the record", 24, 0x7FFFFFFF, size},
      {"IDXT entry count doubling to 2^32", 24, 0x80000000, size},
      {"IDXT magic", 20, 8, size},
      {"record cut inside the IDXT", 0xFFFFFFFF, 0, size - 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string damaged = good;
    if (c.offset != 0xFFFFFFFF) set_be32(damaged, c.offset, c.value);
    IndexRecord view;
    // The view starts on a good record of the other kind, so a refused attach that had already
    // changed a field would show in the checks below.
    ASSERT_TRUE(view.attach(bytes_of(records[0]), records[0].size()).ok());
    EXPECT_TRUE(view.attach(bytes_of(damaged), c.length).failed());
    // Still the header view.
    EXPECT_EQ(view.get_data(), bytes_of(records[0]));
    EXPECT_EQ(view.get_subsystem(), IndexRecord::kHeaderKind);
    EXPECT_EQ(view.get_entry_count(), 3u);
  }
  IndexRecord view;
  EXPECT_TRUE(view.attach(nullptr, 100).failed());
  std::string bad_magic = good;
  bad_magic[0] = 'X';
  EXPECT_TRUE(view.attach(bytes_of(bad_magic), size).failed());
  EXPECT_FALSE(view.is_attached());
  ASSERT_TRUE(view.attach(bytes_of(good), size).ok());
  // reset brings back the state before attach: no entries, and null in place of a pointer into the
  // old record.
  view.reset();
  EXPECT_FALSE(view.is_attached());
  EXPECT_EQ(view.get_entry_count(), 0u);
  EXPECT_EQ(view.get_entry(0), nullptr);
}

TEST(IndexRecord, EntriesPointingOutsideTheRecordAreMissing) {
  for (int32_t type : {0, 3}) {
    SCOPED_TRACE(type);
    IndexLayout layout;
    layout.index_type = type;
    layout.entries = {Entry{"alpha", {}, std::string("body")}, Entry{"beta", {}, std::string("")}};
    // Four spare bytes at the end, free for the damage below.
    const std::string record = build_index(layout)[1] + std::string(4, '\0');
    const uint32_t idxt = idxt_offset(record);
    const uint32_t size = static_cast<uint32_t>(record.size());
    struct Case {
      const char* what;
      uint32_t offset;  // new IDXT offset of entry 1
      // At size - 1 a type 3 length field has room for only one of its two bytes, so none is
      // written; for type 0 the length byte fits but its key does not. At size - 4 the key needs 2
      // + 3 or 1 + 4 bytes, five where four are left.
      uint32_t length;  // key length written there (0xFFFFFFFF: none)
    } cases[] = {
        {"offset at the record end", size, 0xFFFFFFFF},
        {"offset past the record", 0xFFFF, 0xFFFFFFFF},
        {"key length field cut by the end", size - 1, type == 3 ? 0xFFFFFFFF : 1},
        {"key running past the record", size - 4, type == 3 ? 3u : 4u},
        {"longest key length", size - 4, type == 3 ? 0xFFFFu : 0xFFu},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      std::string damaged = record;
      // The offset of entry 1 comes after the 4-byte magic and the two-byte offset of entry 0.
      set_be16(damaged, idxt + 4 + 2, c.offset);
      if (c.length != 0xFFFFFFFF) {
        if (type == 3) {
          set_be16(damaged, c.offset, c.length);
        } else {
          damaged[c.offset] = static_cast<char>(c.length);
        }
      }
      ASSERT_EQ(damaged.size(), size);
      IndexRecord view;
      ASSERT_TRUE(view.attach(bytes_of(damaged), size).ok());
      const uint8_t* key = nullptr;
      const uint8_t* body = nullptr;
      // Starting at 7 lets the zeros below prove that a failed read clears its outputs.
      uint32_t key_length = 7;
      uint32_t body_length = 7;
      // In the other cases the entry does start inside the record, and it is the length field or
      // the key that does not fit.
      if (c.offset >= size) {
        EXPECT_EQ(view.get_entry(1), nullptr);
      }
      EXPECT_TRUE(view.read_entry(1, key, key_length, body, body_length).failed());
      EXPECT_EQ(key, nullptr);
      EXPECT_EQ(key_length, 0u);
      EXPECT_EQ(body, nullptr);
      EXPECT_EQ(body_length, 0u);
      // Entry 0 is untouched.
      ASSERT_TRUE(view.get_entry_key(0, key, key_length).ok());
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(key), key_length), "alpha");
    }
    // A key that ends exactly at the record end is whole, with an empty body.
    std::string edge = record;
    // Length field and key fill the last four bytes exactly, 2 + 2 for type 3 and 1 + 3 for type
    // 0, one byte less than the refused case above.
    set_be16(edge, idxt + 4 + 2, size - 4);
    if (type == 3) {
      set_be16(edge, size - 4, 2);
    } else {
      edge[size - 4] = 3;
    }
    IndexRecord view;
    ASSERT_TRUE(view.attach(bytes_of(edge), size).ok());
    const uint8_t* key = nullptr;
    const uint8_t* body = nullptr;
    uint32_t key_length = 0;
    uint32_t body_length = 9;
    ASSERT_TRUE(view.read_entry(1, key, key_length, body, body_length).ok());
    EXPECT_EQ(key_length, type == 3 ? 2u : 3u);
    EXPECT_EQ(body_length, 0u);
  }
}

TEST(IndexRecord, TruncatedRecordsFailOrStayInside) {
  IndexLayout layout = sample_layout();
  // With this code page and the two tables below, the header carries Unicode tables besides the
  // ORDT, LIGT and name of the sample, so the cuts run through all of them.
  layout.code_page = 65002;
  layout.ordt1 = {1, 2};
  layout.ordt2 = {'a', 'b'};
  const std::vector<std::string> records = build_index(layout);
  for (const std::string* record : {&records[0], &records[1]}) {
    for (uint32_t cut = 0; cut <= record->size(); ++cut) {
      // A copy of exactly cut bytes, so that ASan sees any read past it.
      std::vector<uint8_t> bytes(record->begin(), record->begin() + cut);
      IndexRecord view;
      // Either outcome is fine for a cut record: refused, or accepted with whatever still fits, as
      // long as no read leaves the copy. With no bytes null is passed explicitly, since data() of
      // an empty vector need not be null.
      if (view.attach(cut ? bytes.data() : nullptr, cut).ok()) read_all(view);
    }
  }
}
