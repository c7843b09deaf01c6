// The tree of repeated strings and the parses of the Huffdic compressor:
// gains, the tie rule of the chains, byte roots, the dictionary entries
// and the record lengths of a writing pass.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Foundation/HuffdicDecoder.h"
#include "Foundation/Md5.h"
#include "IndexBuildTestSupport.h"
#include "converter/generator/ElimTree.h"
#include "converter/generator/HuffCodeTable.h"
#include "converter/generator/HuffdicCompressor.h"
#include "support/MessageLog.h"

struct ElimTreeTestAccess {
  // A node under parent (kNone: the top level), made the list's head.
  static uint32_t add(ElimTree& t, uint32_t parent, uint32_t start, uint32_t length, uint32_t count,
                      int32_t use) {
    const uint32_t n = t.new_node();
    ElimNode& node = t.nodes_[n];
    node.start = start;
    node.first = t.text_[start];
    node.length = length;
    node.count = count;
    node.use = use;
    node.parent = parent;
    t.insert_after_head(t.list_head(parent), n);
    return n;
  }
  static bool allocate_tables(ElimTree& t) { return t.allocate_tables(false); }
  static uint32_t find_child(ElimTree& t, uint32_t parent, uint8_t byte) {
    return t.find_child(parent, byte);
  }
  static bool split_node(ElimTree& t, uint32_t n, uint32_t at) { return t.split_node(n, at); }
  static ElimNode& node(ElimTree& t, uint32_t n) { return t.nodes_[n]; }
  // A dictionary entry of node n spelled by the given parts (none: literal).
  static void add_word(ElimTree& t, uint32_t n, uint32_t length,
                       const std::vector<uint32_t>& parts) {
    DicWordState word;
    word.node = n;
    word.length = length;
    word.part_first = t.parts_.get_count();
    word.part_count = static_cast<uint32_t>(parts.size());
    for (const uint32_t part : parts) ASSERT_NE(t.parts_.push(part), CombTable::kNoIndex);
    ASSERT_NE(t.words_.push(word), CombTable::kNoIndex);
  }
  static uint32_t write_cdic(ElimTree& t, HuffCodeTable& table, PalmDatabase* db) {
    return t.write_cdic(table, db);
  }
  static bool parse(ElimTree& t, uint32_t start, uint32_t length, bool square, bool short_mode,
                    bool entry_mode) {
    return t.parse(start, length, 3, ElimTree::kNone, square, short_mode, entry_mode, false);
  }
};

namespace {

using Access = ElimTreeTestAccess;
constexpr int32_t kInvalid = ElimTree::kInvalidGain;

TEST(ElimTreeTest, GainsOfEachMode) {
  const std::string text(64, 'x');
  Error reporter;
  ElimTree tree(reinterpret_cast<const uint8_t*>(text.data()), 64, reporter);
  struct Case {
    uint32_t count;
    int32_t use;
    uint32_t length;
    bool square, short_mode, entry;
    int32_t gain;
  };
  const Case cases[] = {
      {3, 1, 10, false, false, false, 30 - 15},                    // plain: k l - 5 k
      {3, 0, 10, false, false, false, 30 - 15 - 15},               // unused: cost + l + 5
      {3, 1, 10, true, false, false, 300 - 75},                    // square: k l l - 25 k
      {1, 1, 10, false, false, false, kInvalid},                   // counted once
      {3, -1, 10, false, false, false, kInvalid},                  // eliminated
      {3, 1, 10, false, false, true, 9},                           // entry: l - 1
      {3, 0, 10, false, false, true, kInvalid},                    // entry, unused
      {3, -1, 3, false, false, false, 0},                          // short piece, short mode off
      {4, 1, 3, false, true, false, 12 - 4},                       // short: k l - k
      {4, 0, 3, false, true, false, 12 - 4 - 5},                   // short, unused
      {4, 1, 3, false, true, true, 2},                             // short entry
      {4, 0, 3, false, true, true, kInvalid},                      // short entry, unused
      {0, 0, 1, false, true, false, 0},                            // a single byte is always valid
      {1, 1, 2, false, true, false, kInvalid},                     // counted once, two bytes
      {4, -1, 1, false, true, false, kInvalid},                    // eliminated
      {100000, 1, 4000, true, false, false, INT32_MAX - 2500000},  // saturated value
  };
  for (const Case& c : cases) {
    const uint32_t n = Access::add(tree, ElimTree::kNone, 0, c.length, c.count, c.use);
    EXPECT_EQ(tree.gain(n, c.length, c.square, c.short_mode, c.entry), c.gain)
        << c.count << " " << c.use << " " << c.length << " " << c.square << c.short_mode << c.entry;
  }
}

TEST(ElimTreeTest, EqualChainsKeepTheLongestFirstPiece) {
  // A chain of one-byte labels "a" .. "aaaaa": every chain of a text of
  // "a"s gains 0 (pieces below 5 bytes, and 5 k - 5 k), so the parse takes
  // the 5-byte piece twice and defers nothing.
  const std::string text(10, 'a');
  Error reporter;
  ElimTree tree(reinterpret_cast<const uint8_t*>(text.data()), 10, reporter);
  uint32_t parent = ElimTree::kNone;
  uint32_t nodes[5];
  for (uint32_t i = 0; i < 5; ++i) parent = nodes[i] = Access::add(tree, parent, i, 1, 10 - i, 1);
  ASSERT_FALSE(tree.allocate_parse_tables());
  ASSERT_FALSE(Access::parse(tree, 0, 10, false, false, false));
  EXPECT_EQ(Access::node(tree, nodes[4]).use, 3);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Access::node(tree, nodes[i]).use, 1) << i;
}

// The string of node n (its full length given).
std::string node_string(const std::string& text, const ElimNode& n, uint32_t full) {
  return text.substr(n.start + n.length - full, full);
}

std::string sample_text(uint32_t n) {
  static const char* const kWords[] = {"the ",   "lantern ", "keeper ", "of ",     "a ",  "light ",
                                       "house ", "and ",     "sea, ",   "storm. ", "<p>", "</p>\n"};
  std::string text;
  uint32_t x = 7;
  while (text.size() < n) {
    x = x * 1103515245 + 12345;
    text += kWords[(x >> 16) % 12];
  }
  text.resize(n);
  return text;
}

std::string repeated(const std::string& unit, uint32_t n) {
  std::string s;
  while (s.size() < n) s += unit;
  s.resize(n);
  return s;
}

TEST(ElimTreeTest, BuildGivesEveryByteARootAndStaysBelowTheRecordSize) {
  std::string text = sample_text(6000) + "\x01Z\xFE";                // bytes met once
  for (int i = 0; i < 20; ++i) text += std::string(100, 'q') + "|";  // long repeats
  Error reporter;
  ElimTree tree(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()),
                reporter);
  ASSERT_TRUE(tree.set_record_size(64));
  EXPECT_FALSE(tree.set_record_size(61441));
  EXPECT_EQ(tree.record_size(), 64u);
  ASSERT_FALSE(tree.build(64));
  const uint32_t* full = tree.full_lengths();
  ASSERT_NE(full, nullptr);
  bool rooted[256] = {};
  uint32_t top = tree.top();
  do {
    const ElimNode& n = tree.node(top);
    EXPECT_EQ(n.length, 1u);
    rooted[static_cast<uint8_t>(text[n.start])] = true;
    top = n.next;
  } while (top != tree.top());
  for (unsigned char c : text) EXPECT_TRUE(rooted[c]) << int(c);
  for (uint32_t n = 1; n <= tree.node_count(); ++n) {
    if (tree.node(n).length) {
      EXPECT_LT(full[n], 64u);
    }
  }
}

// Info 4001 names the levels 1, 2, 4, 8, ... and the last. Where a level
// leaves the tree empty, the live positions of the next level start it
// again, so the build runs on to the text's length.
TEST(ElimTreeTest, BuildReportsItsLevels) {
  struct Case {
    const char* text;
    std::vector<std::string> levels;
  };
  const Case cases[] = {
      {"abcdefghij", {"1", "2", "4", "8", "11"}},
      // Past the levels from which rescanned positions keep their node.
      {"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN", {"1", "2", "4", "8", "16", "32", "41"}},
      {"ab", {"1", "2", "3"}},
      {"a", {"1", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testsupport::MessageLog log;
    Error reporter;
    const std::string text(c.text);
    ElimTree tree(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()),
                  reporter);
    ASSERT_FALSE(tree.build(tree.record_size()));
    std::vector<std::string> levels;
    for (const std::string& line : log.with("info 4001 ")) levels.push_back(line.substr(10));
    EXPECT_EQ(levels, c.levels);
  }
}

// A node 69 levels deep is tested against its sub-paths like any other.
TEST(ElimTreeTest, DeepNodesAreTestedForElimination) {
  const std::string text(200, 'a');
  Error reporter;
  ElimTree tree(reinterpret_cast<const uint8_t*>(text.data()), 200, reporter);
  uint32_t parent = ElimTree::kNone;
  std::vector<uint32_t> chain;
  for (uint32_t k = 0; k < 70; ++k)
    chain.push_back(parent = Access::add(tree, parent, k, 1, k < 65 ? 100 : 2, 0));
  tree.eliminate_substrings(4);
  // "a" x 70 is mostly "a" x 65, met 100 times against 2.
  EXPECT_EQ(Access::node(tree, chain[69]).use, -1);
  EXPECT_EQ(Access::node(tree, chain[64]).use, 0);
}

// A deep node "X" + "a" x 100 whose sub-paths from the second start on
// run along a chain of "a"s: the starts one byte apart spell the same
// bytes, but the node's last labels are two bytes long, so the ends of a
// start's sub-paths do not line up with those of the start one byte
// before, and each start finds chain nodes of its own parity. Only the
// nodes of odd length (met 1000 times against the node's 10) eliminate
// it, and only the start after "Xa" finds them.
TEST(ElimTreeTest, DeepNodesTestStartsWhoseEndsDoNotLineUp) {
  const std::string text = "X" + std::string(199, 'a');
  Error reporter;
  ElimTree tree(reinterpret_cast<const uint8_t*>(text.data()), 200, reporter);
  // X, 20 labels of one "a", 40 of two: 101 bytes, 61 levels deep.
  uint32_t node = Access::add(tree, ElimTree::kNone, 0, 1, 10, 0);
  uint32_t at = 1;
  for (uint32_t k = 0; k < 60; ++k) {
    const uint32_t length = k < 20 ? 1 : 2;
    node = Access::add(tree, node, at, length, 10, 0);
    at += length;
  }
  // The chain of "a" to 100 bytes, after X in the top-level list.
  uint32_t parent = ElimTree::kNone;
  for (uint32_t k = 1; k <= 100; ++k)
    parent = Access::add(tree, parent, k, 1, k % 2 ? 1000 : 10, 0);
  tree.eliminate_substrings(4);
  EXPECT_EQ(Access::node(tree, node).use, -1);
}

// Entries spelled by parts are stored compressed however deep the parts
// nest: entry k (k + 1 bytes of "a") is entry k - 1 and entry 0.
TEST(ElimTreeTest, DeepEntriesAreStoredCompressed) {
  const std::string text(64, 'a');
  Error reporter;
  ElimTree tree(reinterpret_cast<const uint8_t*>(text.data()), 64, reporter);
  constexpr uint32_t kEntries = 32;  // one record of 32
  std::vector<uint32_t> chain;
  uint32_t parent = ElimTree::kNone;
  for (uint32_t k = 0; k < kEntries; ++k) {
    chain.push_back(parent = Access::add(tree, parent, k, 1, 0, 1));
    // Code k is the entry's: the table order is the node's count.
    Access::node(tree, parent).count = k;
  }
  HuffCodeTable table;
  for (uint32_t k = 0; k < kEntries; ++k) {
    ASSERT_TRUE(table.add(kEntries - k, chain[k]));
    if (k == 0) {
      Access::add_word(tree, chain[0], 1, {});
    } else {
      Access::add_word(tree, chain[k], k + 1, {chain[k - 1], chain[0]});
    }
  }
  std::unique_ptr<PalmDatabase> db = indexbuild::scratch_db();
  ASSERT_NE(Access::write_cdic(tree, table, db.get()), 0u);
  ASSERT_EQ(db->RecordsCount(), 1u);
  PalmRecord* record = db->GetRecord(0);
  ASSERT_NE(record, nullptr);
  const std::string bytes(reinterpret_cast<const char*>(record->Lock()), record->GetSize());
  record->Unlock();
  db->ReleaseRecord(record, false);
  const auto* cdic = reinterpret_cast<const uint8_t*>(bytes.data());
  // Records hold the entries from the last code down; the length word's
  // high bit marks a literal entry.
  for (uint32_t i = 0; i < kEntries; ++i) {
    const uint32_t offset = (cdic[16 + 2 * i] << 8 | cdic[17 + 2 * i]) + 16;
    const bool literal = (cdic[offset] & 0x80) != 0;
    EXPECT_EQ(literal, i == kEntries - 1) << "entry " << kEntries - 1 - i;
  }
}

// The digest of the tree: every node's fields in node order.
std::string tree_digest(const ElimTree& tree) {
  Md5 md5;
  for (uint32_t n = 1; n <= tree.node_count(); ++n) {
    const ElimNode& node = tree.node(n);
    const uint32_t fields[] = {node.next,  node.child, node.count, static_cast<uint32_t>(node.use),
                               node.start, node.length};
    md5.update(fields, sizeof fields);
  }
  uint8_t digest[Md5::kDigestSize];
  md5.finish(digest);
  char hex[Md5::kHexSize];
  Md5::to_hex(digest, false, hex);
  return std::string(hex, sizeof hex);
}

// Texts whose repeats overflow the live list far past the first levels
// (runs of one or two bytes) are rescanned level after level, and their
// deep chains of nodes look the same sub-paths up again and again; kept
// nodes and kept walks must leave the tree as it was when every rescanned
// position was inserted from the top and every walk made anew (the
// digests were taken from that build).
TEST(ElimTreeTest, LongRunsBuildAndEliminateAsBefore) {
  std::string two_bytes;
  for (int i = 0; i < 600; ++i) two_bytes += "ab";
  struct Case {
    const char* name;
    std::string text;
    const char* digest;
  } cases[] = {
      {"one byte", sample_text(400) + std::string(1000, 'a') + sample_text(300),
       "488b0035f620788920579fc67d45846f"},
      {"two bytes", sample_text(300) + two_bytes + sample_text(400),
       "9c3412cf9c69ce743f7adea0d48d5bd1"},
      {"spaces in text", sample_text(3000) + std::string(700, ' ') + sample_text(2000),
       "3b79f75ce5d0bb30497a1d2dbc84ef70"},
      {"a run, then period 2",
       sample_text(100) + std::string(1000, '=') + repeated("-=", 1000) + sample_text(100),
       "522f6d7318abb1f01ce328d08d9a875d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Error reporter;
    ElimTree tree(reinterpret_cast<const uint8_t*>(c.text.data()),
                  static_cast<uint32_t>(c.text.size()), reporter);
    ASSERT_FALSE(tree.build(tree.record_size()));
    tree.sort_siblings();
    tree.eliminate_substrings(4);
    EXPECT_EQ(tree_digest(tree), c.digest);
  }
}

// The first parse's lookahead takes a walk from a position a few bytes
// back while the tree has not changed since; runs longer than the record
// size, one after another, make it split nodes and leave uses that must be
// those of a parse that walked every position (the digests were taken from
// that code).
TEST(ElimTreeTest, TheFirstParseOfLongRunsSplitsAsBefore) {
  struct Case {
    const char* name;
    std::string text;
    uint32_t record_size;
    const char* digest;
  } cases[] = {
      {"runs past the record size",
       "<" + std::string(4094, '=') + ">" + std::string(4095, '=') + "<" + std::string(4096, '='),
       64, "27c4da1afd01559062a9fa6c1fc412bd"},
      {"a run in text", sample_text(400) + std::string(3000, '=') + sample_text(300), 4096,
       "89005e3df2df024064823eb60cbe3c0d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t n = static_cast<uint32_t>(c.text.size());
    Error reporter;
    ElimTree tree(reinterpret_cast<const uint8_t*>(c.text.data()), n, reporter);
    ASSERT_TRUE(tree.set_record_size(c.record_size));
    ASSERT_FALSE(tree.build(c.record_size));
    tree.sort_siblings();
    tree.eliminate_substrings(4);
    tree.eliminate_covered();
    ASSERT_FALSE(tree.allocate_parse_tables());
    ASSERT_FALSE(tree.first_parse(f_huffdic_penalty(n), true));
    EXPECT_EQ(tree_digest(tree), c.digest);
  }
}

std::string record(PalmDatabase& db, uint32_t i) {
  PalmRecord* r = db.GetRecord(static_cast<uint16_t>(i));
  if (!r) return std::string();
  const std::string bytes(reinterpret_cast<const char*>(r->Lock()), r->GetSize());
  r->Unlock();
  db.ReleaseRecord(r, false);
  return bytes;
}

// The digest of a record database: each record's size (4 bytes,
// big-endian) and bytes.
std::string records_digest(PalmDatabase& db) {
  Md5 md5;
  for (uint32_t i = 0; i < db.RecordsCount(); ++i) {
    const std::string bytes = record(db, i);
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    const uint8_t be[4] = {static_cast<uint8_t>(size >> 24), static_cast<uint8_t>(size >> 16),
                           static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)};
    md5.update(be, sizeof be);
    md5.update(bytes.data(), bytes.size());
  }
  uint8_t digest[Md5::kDigestSize];
  md5.finish(digest);
  char hex[Md5::kHexSize];
  Md5::to_hex(digest, false, hex);
  return std::string(hex, sizeof hex);
}

// The text records decoded with the HUFF and CDIC records.
std::string decoded_text(PalmDatabase& text, PalmDatabase& dictionary, PalmDatabase& huff) {
  const std::string table = record(huff, 0);
  std::vector<std::string> cdic;
  for (uint32_t i = 0; i < dictionary.RecordsCount(); ++i) cdic.push_back(record(dictionary, i));
  if (table.size() != 2584 || cdic.empty() || cdic[0].size() < 16) return "(no tables)";
  std::vector<const uint8_t*> data;
  std::vector<uint32_t> sizes;
  for (const std::string& c : cdic) {
    data.push_back(reinterpret_cast<const uint8_t*>(c.data()) + 16);
    sizes.push_back(static_cast<uint32_t>(c.size() - 16));
  }
  const auto* t = reinterpret_cast<const uint8_t*>(table.data());
  HuffDicDecoder decoder;
  const auto* first = reinterpret_cast<const uint8_t*>(cdic[0].data());
  const uint32_t index_bits =
      uint32_t{first[12]} << 24 | uint32_t{first[13]} << 16 | uint32_t{first[14]} << 8 | first[15];
  decoder.set_decode_data(data.data(), sizes.data(), index_bits,
                          static_cast<uint32_t>(cdic.size() + 1), t + 1304, t + 2328);
  std::string out;
  std::vector<uint8_t> buffer(kHuffDicMaxDecodedSize);
  for (uint32_t i = 0; i < text.RecordsCount(); ++i) {
    const std::string bytes = record(text, i);
    decoder.set_output(buffer.data(), static_cast<uint32_t>(buffer.size()));
    const uint32_t n = decoder.buffer_decode(reinterpret_cast<const uint8_t*>(bytes.data()),
                                             static_cast<uint32_t>(bytes.size()));
    if (decoder.get_status() != HUFFDIC_OK) return "(decoding failed)";
    out.append(reinterpret_cast<const char*>(buffer.data()), n);
  }
  return out;
}

// Compresses text in records of record_size bytes: the digests of its
// text, CDIC and HUFF records must be digests, and the records must decode
// to the text.
void expect_compressed(const std::string& input, uint32_t record_size, const char* digests) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
  const uint32_t n = static_cast<uint32_t>(input.size());
  std::unique_ptr<PalmDatabase> text = indexbuild::scratch_db();
  std::unique_ptr<PalmDatabase> dictionary = indexbuild::scratch_db();
  std::unique_ptr<PalmDatabase> huff = indexbuild::scratch_db();
  CombStorage<uint32_t> lengths;
  Error reporter;
  ASSERT_FALSE(f_compress_huffdic(bytes, n, record_size, String(), text.get(), dictionary.get(),
                                  huff.get(), lengths, reporter));
  EXPECT_EQ(records_digest(*text) + " " + records_digest(*dictionary) + " " + records_digest(*huff),
            digests);
  EXPECT_EQ(decoded_text(*text, *dictionary, *huff), input);
}

// Runs of one byte and of short patterns make paths as deep as the record
// size, where the tree, the eliminations and the parses take their short
// cuts; a whole run must write the records it wrote when every sub-path,
// insertion and walk was done in full (the digests of the text, CDIC and
// HUFF records were taken from that code), and they decode to the text.
TEST(ElimTreeTest, LongRunsAndShortPeriodsCompressAsBefore) {
  std::string broken = sample_text(200) + repeated("ab ab c", 2800) + sample_text(200);
  for (size_t i = 300; i < 3000; i += 397) broken[i] = '#';
  struct Case {
    const char* name;
    std::string text;
    const char* digests;  // text, CDIC, HUFF records
  } cases[] = {
      {"a run of one byte", sample_text(400) + std::string(3000, '=') + sample_text(300),
       "978a44f20d747e438ad3434ede172ff5 d3c7374677b685bd6cb35dd176882b70 "
       "51d4c36e3b7d2a45dd258fad3e851562"},
      {"a run that starts the text", std::string(2500, ' ') + sample_text(600),
       "8a2e33dc6347978e490096fce04e907a 968d4d9aa6ceed74ade91efd711a73f7 "
       "6748951a6ae7d7a4e5e6fc08df63c1c8"},
      {"period 2", sample_text(300) + repeated("-=", 3000) + sample_text(300),
       "aec4585c448b5b65f402ec19ad470987 658429a9851f2f38335f331334590b58 "
       "10579be3aa4c05f7cf7bb04243658403"},
      {"period 3", sample_text(300) + repeated("ab ", 3000) + sample_text(300),
       "4d43e605cf17cf13f5f1d20d21711768 0c4017814456be29f6fdff4cd04edad7 "
       "557dbc12d8a0d5efbca627793d1d1980"},
      {"period 7, broken every 397 bytes", broken,
       "16b5270faaa98042dfd14b423e73a910 ee55fd68aa684ce3cd890ef60fc27074 "
       "d831e4194a93ba01d06761d56efba64b"},
      {"runs of several bytes",
       sample_text(100) + std::string(700, '=') + sample_text(100) + std::string(500, '-') +
           sample_text(100) + std::string(900, '=') + sample_text(100),
       "dab3992c1e895e96a53f897a74047975 f05c5b71ff54070376c67d0ec312b4c1 "
       "bbd6998583958ebfd64d990cf0cff8d5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_compressed(c.text, 4096, c.digests);
  }
}

// The first parse splits a node: its children move under the lower half,
// and a lookup under the upper half that found one of them before must not
// find it again.
TEST(ElimTreeTest, LookupsAfterASplitFindTheNodeThatTookTheChildren) {
  const std::string text = "abcdeabcdfabcx";
  Error reporter;
  ElimTree tree(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()),
                reporter);
  ASSERT_FALSE(Access::allocate_tables(tree));
  const uint32_t abc = Access::add(tree, ElimTree::kNone, 0, 3, 3, 0);
  const uint32_t d = Access::add(tree, abc, 3, 1, 2, 0);
  const uint32_t x = Access::add(tree, abc, 13, 1, 1, 0);
  ASSERT_EQ(Access::find_child(tree, abc, 'd'), d);
  ASSERT_EQ(Access::find_child(tree, abc, 'x'), x);
  ASSERT_TRUE(Access::split_node(tree, abc, 1));
  const uint32_t bc = Access::node(tree, abc).child;
  EXPECT_EQ(Access::find_child(tree, abc, 'd'), ElimTree::kNone);
  EXPECT_EQ(Access::find_child(tree, abc, 'x'), ElimTree::kNone);
  EXPECT_EQ(Access::find_child(tree, abc, 'b'), bc);
  EXPECT_EQ(Access::find_child(tree, bc, 'd'), d);
  EXPECT_EQ(Access::find_child(tree, bc, 'x'), x);
}

// Made-up words drawn with Zipf frequencies, as in running text: the
// tree's sibling lists grow long, a level closes many nodes in one list,
// and the first parse splits nodes whose children move under the new one.
std::string zipf_words(uint32_t n) {
  static const char kConsonants[] = "bcdfghklmnprstvz";
  static const char kVowels[] = "aeiou";
  std::vector<std::string> words;
  uint32_t x = 11;
  const auto next = [&x] {
    x = x * 1103515245 + 12345;
    return x >> 16;
  };
  for (int i = 0; i < 2000; ++i) {
    std::string word;
    for (uint32_t k = 1 + next() % 3; k > 0; --k) {
      word += kConsonants[next() % 16];
      word += kVowels[next() % 5];
    }
    words.push_back(word);
  }
  std::string text;
  while (text.size() < n) {
    // Rank r with probability near 1 / r: the reciprocal of a uniform draw.
    const uint32_t rank = 32768 / (1 + next() % 32768) - 1;
    text += words[rank % words.size()];
    text += next() % 11 == 0 ? ". " : " ";
  }
  text.resize(n);
  return text;
}

// The digests were taken from the code that scanned the sibling lists for
// every lookup and every unlinking.
TEST(ElimTreeTest, ManyWordsCompressAsBefore) {
  struct Case {
    const char* name;
    std::string text;
    uint32_t record_size;
    const char* digests;  // text, CDIC, HUFF records
  } cases[] = {
      {"60 KB in records of 4 KB", zipf_words(60000), 4096,
       "a76dfe1053fc0495835ecd1b15e6c71a b6b49cac0b94f61d881774f372925d35 "
       "d538b9e62aac278795dc17552997eaa4"},
      {"120 KB in records of 60 KB", zipf_words(120000), 61440,
       "13db470b94db61902335ba61e97f1b4a ed58c1345ced3d26164e38ca632103db "
       "12bdcd1a7b222c2d2a4c40c104c6e408"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_compressed(c.text, c.record_size, c.digests);
  }
}

TEST(ElimTreeTest, AWritingPassGivesEntriesThatSpellTheirStrings) {
  const std::string text = sample_text(30000);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const uint32_t n = static_cast<uint32_t>(text.size());
  Error reporter;
  ElimTree tree(bytes, n, reporter);
  ASSERT_TRUE(tree.set_record_size(4096));
  ASSERT_FALSE(tree.build(4096));
  tree.sort_siblings();
  tree.eliminate_substrings(4);
  tree.eliminate_covered();
  ASSERT_FALSE(tree.allocate_parse_tables());
  ASSERT_FALSE(tree.first_parse(f_huffdic_penalty(n), true));
  tree.build_child_index();
  tree.reset_short_uses();
  ASSERT_FALSE(tree.parse_text(3, true, false));
  ASSERT_FALSE(tree.collect_entries(3, true, false));
  tree.trim(20);
  ASSERT_FALSE(tree.open_piece_file());
  ASSERT_FALSE(tree.parse_text(3, true, true));
  ASSERT_FALSE(tree.collect_entries(3, true, true));

  const uint32_t* full = tree.full_lengths();
  ASSERT_NE(full, nullptr);
  bool literal_nine = false;
  bool parsed_ten = false;
  const CombStorage<DicWordState>& words = tree.words();
  for (uint32_t i = 0; i < words.get_count(); ++i) {
    const DicWordState& w = words[i];
    EXPECT_EQ(w.length, full[w.node]);
    const std::string own = node_string(text, tree.node(w.node), w.length);
    if (w.length < ElimTree::kLiteralBelow) {
      EXPECT_EQ(w.part_count, 0u) << own;
      literal_nine = literal_nine || w.length == 9;
      continue;
    }
    ASSERT_GT(w.part_count, 0u) << own;
    parsed_ten = parsed_ten || w.length == 10;
    std::string spelled;
    for (uint32_t p = 0; p < w.part_count; ++p) {
      const uint32_t part = tree.parts()[w.part_first + p];
      EXPECT_NE(part, w.node);
      spelled += node_string(text, tree.node(part), full[part]);
    }
    EXPECT_EQ(spelled, own);
  }
  EXPECT_TRUE(literal_nine);
  EXPECT_TRUE(parsed_ten);
  // Records of at most 4096 bytes that add up to the text.
  uint64_t sum = 0;
  const CombStorage<uint32_t>& lengths = tree.record_lengths();
  for (uint32_t i = 0; i < lengths.get_count(); ++i) {
    EXPECT_LE(lengths[i], 4096u);
    // A record ends only where the next piece would not fit.
    if (i + 1 < lengths.get_count()) {
      EXPECT_GT(lengths[i], 4096u - 200) << i;
    }
    sum += lengths[i];
  }
  EXPECT_EQ(sum, n);
  tree.close_piece_file();
}

}  // namespace
