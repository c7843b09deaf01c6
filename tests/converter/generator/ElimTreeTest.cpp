// The tree of repeated strings and the parses of the Huffdic compressor:
// gains, the tie rule of the chains, byte roots, the dictionary entries
// and the record lengths of a writing pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    t.insert_after_head(t.list_head(parent), n);
    return n;
  }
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
