// The flow table and frameset records: the written bytes of the small
// cases, and every written set decoded by the independent reader
// (tests/oracles/frames.py) and compared with what the builder was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Foundation/PalmDatabase.h"
#include "GeneratorTestSupport.h"
#include "converter/generator/EBookFramesetBuilder.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using Desc = EBookFramesetBuilder::FramesetDesc;
using gentest::be16;
using gentest::be32;
using gentest::record_bytes;
using gentest::ScratchDir;
using testsupport::quoted;
using testsupport::run_command;

// ORACLES_DIR and, further down, PYTHON3_EXECUTABLE are macros that must be defined when the test
// is built. The reader runs as a separate Python process, so it shares no code with the builder.
const std::string kOracle = std::string(ORACLES_DIR) + "/frames.py";

// The defaults give a frame of unit 3 and breadth 1 without flags or name, which the oracle prints
// as F0/0/3/1/- for flow 0. A null name leaves the String at its default, and that prints as "-".
Desc frame(int32_t flow, int32_t unit = 3, uint32_t breadth = 1, const char* name = nullptr,
           uint16_t flags = 0) {
  Desc d;
  d.flow = flow;
  d.breadth_unit = unit;
  d.breadth = breadth;
  d.flags = flags;
  if (name) d.name = String(name, String::ENC_UTF8);
  return d;
}

// make_frameset() is called even when children is empty, so the node still counts as a frameset
// and not as a frame. The breadth is left at its default, so an unnamed empty side by side child
// prints as S/0/3/0/-().
Desc frameset(bool side_by_side, std::vector<Desc> children, const char* name = nullptr,
              uint16_t flags = 0) {
  Desc d;
  d.breadth_unit = 3;
  d.side_by_side = side_by_side ? 1 : 0;
  d.flags = flags;
  if (name) d.name = String(name, String::ENC_UTF8);
  EXPECT_TRUE(d.make_frameset());
  for (Desc& c : children) EXPECT_TRUE(d.add_child(std::move(c)));
  return d;
}

// The default layout: one frame of flow 0 filling a stacked frameset.
Desc default_layout() {
  return frameset(false, {frame(0)});
}

// Must spell names exactly as the oracle does, since the two texts are compared whole. Bytes
// outside 0x21 to 0x7E, and the characters that separate fields and nodes, become \xNN in lower
// case: "x/y(z)" gives x\x2fy\x28z\x29.
std::string escaped(const String& name) {
  if (name.nb_bytes() == 0) return "-";
  std::string out;
  // The loop goes over bytes, not characters, so a two-byte UTF-8 letter gives two escapes. The
  // unsigned type keeps bytes from 0x80 up from being sign-extended when printed.
  for (uint32_t i = 0; i < name.nb_bytes(); ++i) {
    const unsigned char b = name.to_bytes()[i];
    if (b < 0x21 || b > 0x7E ||
        std::string("/,()\\").find(static_cast<char>(b)) != std::string::npos) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

// The oracle's text of a tree as the builder must write it.
std::string expected_tree(const Desc& d, bool top) {
  // Bits 0x0001 and 0x0040 of the caller's flags are not kept, so 0xFFFF reads back as 0xFFBE, or
  // 65470. They are the bits seen in the written framesets below: 0041 for the stacked top node,
  // 0001 for the empty side by side one.
  const uint32_t flags = top ? 0 : (d.flags & 0xFFBE);
  // The top node loses its own flags, unit and breadth but keeps its name. That is why a
  // frameset() used as top prints V/0/0/0/- although its breadth_unit is 3.
  const uint32_t unit = top ? 0 : (static_cast<uint32_t>(d.breadth_unit) & 0xFFFF);
  const uint32_t breadth = top ? 0 : d.breadth;
  const std::string head = std::to_string(flags) + "/" + std::to_string(unit) + "/" +
                           std::to_string(breadth) + "/" + escaped(d.name);
  if (!d.is_frameset()) return "F" + std::to_string(d.flow) + "/" + head;
  std::string out = std::string(d.side_by_side ? "S" : "V") + "/" + head + "(";
  for (uint32_t i = 0; i < d.child_count(); ++i) {
    if (i) out += ",";
    out += expected_tree(d.child(i), false);
  }
  return out + ")";
}

// The initial values show how far a run got: ok stays false until write_records succeeds, and
// status stays -1 when the database could not be created and the oracle never ran.
struct Written {
  bool ok = false;
  FramesetRecordInfo info;
  std::string path;
  std::string oracle;
  int status = -1;
};

// Writes the builder's records into a new database at first_record and
// decodes them with the oracle.
Written write_and_decode(EBookFramesetBuilder& builder, const ScratchDir& dir,
                         uint16_t first_record = 0, int flows = -1) {
  Written w;
  w.path = dir.file("frames.pdb");
  {
    // The inner block closes the database before the oracle, and later record_bytes, open the same
    // file.
    std::unique_ptr<PalmDatabase> db = PalmDatabase::access_database(
        w.path.c_str(), OPEN_NEW_FILE, f_four_char_code("TAVO"), f_four_char_code("TEMP"), nullptr);
    EXPECT_TRUE(db);
    if (!db) return w;
    // Records in front of the first one stand for other work.
    for (uint16_t i = 0; i < first_record; ++i) {
      PalmRecord* r = db->NewRecord(0xFFFF, 4);
      EXPECT_TRUE(r->Write(0, "pad!", 4));
      db->ReleaseRecord(r, true);
    }
    // A refused write does not stop here: the database is still saved and decoded, so callers must
    // check ok before they trust info or the oracle text.
    w.ok = builder.write_records(*db, first_record, w.info);
    EXPECT_TRUE(db->save());
  }
  std::string command = testsupport::quoted(PYTHON3_EXECUTABLE) + " " +
                        testsupport::quoted(kOracle) + " " + testsupport::quoted(w.path);
  // A negative count leaves the argument out. Tests that expect a flow table pass the number of
  // flows so that the oracle reads the table too.
  if (flows >= 0) command += " " + std::to_string(flows);
  const testsupport::CommandRun run = run_command(command);
  w.status = run.status;
  w.oracle = run.out;
  return w;
}

// Two upper-case digits a byte. The unsigned loop variable matters: a signed 0xFF would be widened
// to FFFFFFFF and cut off by the four-byte buffer.
std::string hex(const std::string& bytes) {
  std::string out;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02X", c);
    out += b;
  }
  return out;
}

// One flow that covers the whole text needs no flow table, so the FLIS record comes first at
// record 0 and the FCIS record follows at 1.
TEST(EBookFramesetBuilderTest, WorkedExampleGivesTheKnownBytes) {
  ScratchDir dir;
  constexpr uint32_t kText = 5000;
  EBookFramesetBuilder b;
  ASSERT_TRUE(b.set_flow(0, 0, kText));
  Desc layout = default_layout();
  ASSERT_TRUE(b.add_index_entry(layout, 0));
  EXPECT_FALSE(layout.is_frameset()) << "the entry takes over the child list";
  b.set_main_text_length(kText);
  b.set_text_length(kText);
  const Written w = write_and_decode(b, dir);
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(w.info.fdst_first, FramesetRecordInfo::kNone);
  EXPECT_EQ(w.info.fdst_count, 0);
  EXPECT_EQ(w.info.flow_count, 1);
  EXPECT_EQ(w.info.flis_first, 0);
  EXPECT_EQ(w.info.flis_count, 1);
  EXPECT_EQ(w.info.fcis_first, 1);
  EXPECT_EQ(w.info.fcis_count, 1);
  // Eight bytes of head, then 16 for the top frameset and 12 for its one frame, 36 in all.
  // FFFFFFFF stands in the name field of both nodes, as neither has a name. The literals are
  // joined by the compiler, so the uneven split has no meaning.
  EXPECT_EQ(hex(record_bytes(w.path, 0)),
            "464C495300000008"
            "0041000000000000FFFFFFFF00010003"
            "000000030000000"
            "1FFFFFFFF");
  // The word at offset 20 is 0x1388, the main text length 5000. The single table item at 24 holds
  // position 0 and body offset 0x20, which is 24 + 8. The body there starts with 8, the place of
  // the only tree in the FLIS record, and ends with flow 0.
  EXPECT_EQ(hex(record_bytes(w.path, 1)),
            "46434953000000140000001000000001"
            "00000000000013880000000000000020"
            "0000000800010001"
            "00000000");
  EXPECT_EQ(w.status, 0);
  EXPECT_EQ(w.oracle, "extended 0\nend 5000\nentry 0 V/0/0/0/-(F0/0/3/1/-)\n");
}

TEST(EBookFramesetBuilderTest, FlowTableRecords) {
  struct Case {
    uint32_t flows;
    uint32_t records;
    uint32_t capacity;
  };
  // A pair takes 8 bytes after a 12-byte head, so 7748 pairs give 61996 bytes, and one more would
  // pass 62000. Beyond that the pairs are spread evenly and rounded up: 7749 over 2 records gives
  // 3875 each, 20000 over 3 gives 6667.
  const Case cases[] = {{2, 1, 2}, {7748, 1, 7748}, {7749, 2, 3875}, {20000, 3, 6667}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flows);
    ScratchDir dir;
    EBookFramesetBuilder b;
    uint32_t at = 0;
    for (uint32_t f = 0; f < c.flows; ++f, at += 10)
      ASSERT_TRUE(b.set_flow(static_cast<int32_t>(f), at, at + 10));
    b.set_main_text_length(10);
    b.set_text_length(at);
    // Starting at record 3 shows that the returned record numbers count from the given first
    // record and not from 0.
    const Written w = write_and_decode(b, dir, 3, static_cast<int>(c.flows));
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.info.fdst_first, 3);
    EXPECT_EQ(w.info.fdst_count, c.records);
    EXPECT_EQ(w.info.flow_count, static_cast<int32_t>(c.flows));
    EXPECT_EQ(w.info.flis_count, 0);
    EXPECT_EQ(w.info.fcis_first, FramesetRecordInfo::kNone);
    for (uint32_t k = 0; k < c.records; ++k) {
      const std::string r = record_bytes(w.path, static_cast<uint16_t>(3 + k));
      // Every record has the full length for its capacity, the last one included. With 7749 flows
      // the second record carries only 3874 pairs but is as long as the first.
      EXPECT_EQ(r.size(), 12 + 8 * c.capacity);
      EXPECT_EQ(be32(r, 8), c.capacity);
    }
    ASSERT_EQ(w.status, 0);
    std::string expected = "flows " + std::to_string(c.flows) + "\n";
    for (uint32_t f = 0; f < c.flows; ++f)
      expected += "flow " + std::to_string(f) + " " + std::to_string(f * 10) + " " +
                  std::to_string(f * 10 + 10) + "\n";
    EXPECT_EQ(w.oracle, expected);
  }
  // Two flows: a 28-byte record.
  ScratchDir dir;
  EBookFramesetBuilder b;
  EXPECT_TRUE(b.set_flow(0, 0, 100));
  EXPECT_TRUE(b.set_flow(1, 100, 150));
  b.set_main_text_length(100);
  b.set_text_length(150);
  const Written w = write_and_decode(b, dir);
  ASSERT_TRUE(w.ok);
  // The head is FDST, the offset 12 and the count 2. Then come the pairs 0 to 0x64 and 0x64 to
  // 0x96, that is 0 to 100 and 100 to 150: each flow starts where the one before it ends.
  EXPECT_EQ(hex(record_bytes(w.path, 0)),
            "464453540000000C00000002000000000000006400000064000000"
            "96");
}

// The setters accept all of these inputs, as the EXPECT_TRUE calls in the cases show. It is
// write_records that checks flows, lengths and trees against each other, so its result must not be
// ignored.
TEST(EBookFramesetBuilderTest, RefusedInputsGiveFalse) {
  struct Case {
    const char* what;
    std::function<void(EBookFramesetBuilder&)> fill;
  };
  // Gives a valid base of n flows of 10 bytes, with flow 0 as the main text. In the cases that use
  // it, the tree added afterwards is the only reason for refusal.
  auto flows = [](EBookFramesetBuilder& b, int n) {
    for (int f = 0; f < n; ++f) EXPECT_TRUE(b.set_flow(f, f * 10, f * 10 + 10));
    b.set_main_text_length(10);
    b.set_text_length(static_cast<uint32_t>(n * 10));
  };
  const Case cases[] = {
      {"text length below the main text",
       [](EBookFramesetBuilder& b) {
         EXPECT_TRUE(b.set_flow(0, 0, 10));
         b.set_main_text_length(10);
         b.set_text_length(9);
       }},
      {"one flow not covering the main text",
       [](EBookFramesetBuilder& b) {
         EXPECT_TRUE(b.set_flow(0, 0, 10));
         b.set_main_text_length(10);
         b.set_text_length(12);
       }},
      {"one flow not starting at 0",
       [](EBookFramesetBuilder& b) {
         EXPECT_TRUE(b.set_flow(0, 1, 10));
         b.set_main_text_length(10);
         b.set_text_length(10);
       }},
      {"a gap in the flow table",
       [](EBookFramesetBuilder& b) {
         EXPECT_TRUE(b.set_flow(0, 0, 10));
         // Flow 1 is never set, although the byte ranges of flows 0 and 2 meet without a hole.
         // Flow numbers must be continuous too.
         EXPECT_TRUE(b.set_flow(2, 10, 20));
         b.set_main_text_length(10);
         b.set_text_length(20);
       }},
      {"a frame of an unset flow",
       [flows](EBookFramesetBuilder& b) {
         flows(b, 2);
         Desc d = frameset(false, {frame(-1)});
         EXPECT_TRUE(b.add_index_entry(d, 0));
       }},
      {"a frame past the flows",
       [flows](EBookFramesetBuilder& b) {
         flows(b, 2);
         // With two flows the valid numbers are 0 and 1, so 2 is the first one out of range.
         Desc d = frameset(false, {frame(2)});
         EXPECT_TRUE(b.add_index_entry(d, 0));
       }},
      {"a frame of a flow without pair",
       [](EBookFramesetBuilder& b) {
         // Setting flow 3 puts flow 1 below the highest flow number, so a check of the number
         // against that limit alone would let the frame through.
         EXPECT_TRUE(b.set_flow(3, 10, 20));  // flows 0 to 2 stay unset
         Desc d = frameset(false, {frame(1)});
         EXPECT_TRUE(b.add_index_entry(d, 0));
       }},
      {"no flow at all",
       [](EBookFramesetBuilder& b) {
         Desc d = default_layout();
         EXPECT_TRUE(b.add_index_entry(d, 0));
       }},
      {"a top node without children",
       [flows](EBookFramesetBuilder& b) {
         flows(b, 1);
         Desc d = frame(0);
         EXPECT_TRUE(b.add_index_entry(d, 0));
       }},
      {"a tree too large for a record",
       [flows](EBookFramesetBuilder& b) {
         flows(b, 1);
         Desc d = frameset(false, {});
         // 6000 frames of 12 bytes make 72000 bytes. A tree is not split over records, so the
         // write has to fail.
         for (int i = 0; i < 6000; ++i) EXPECT_TRUE(d.add_child(frame(0)));
         EXPECT_TRUE(b.add_index_entry(d, 0));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    EBookFramesetBuilder b;
    c.fill(b);
    FramesetRecordInfo info;
    std::unique_ptr<PalmDatabase> db =
        PalmDatabase::access_database(dir.file("x").c_str(), OPEN_NEW_FILE,
                                      f_four_char_code("TAVO"), f_four_char_code("TEMP"), nullptr);
    ASSERT_TRUE(db);
    EXPECT_FALSE(b.write_records(*db, 0, info));
  }
  // Nothing to write at all is fine.
  EBookFramesetBuilder empty;
  ScratchDir dir;
  const Written w = write_and_decode(empty, dir);
  EXPECT_TRUE(w.ok);
  EXPECT_EQ(w.info.flis_first, FramesetRecordInfo::kNone);
  EXPECT_EQ(w.info.fcis_first, FramesetRecordInfo::kNone);
  // The flow count is 1 even when no flow was set.
  EXPECT_EQ(w.info.flow_count, 1);
}

// Entries must come in rising order of position, but equal positions are allowed: 10 after 10 is
// taken, 9 after 10 is not. A refused entry is not counted either, so two remain.
TEST(EBookFramesetBuilderTest, FillingRules) {
  EBookFramesetBuilder b;
  EXPECT_FALSE(b.set_flow(-1, 0, 1));
  Desc a = default_layout();
  Desc c = default_layout();
  Desc d = default_layout();
  EXPECT_TRUE(b.add_index_entry(a, 10));
  EXPECT_FALSE(b.add_index_entry(c, 9)) << "positions never go back";
  EXPECT_TRUE(c.is_frameset()) << "a refused entry keeps its tree";
  EXPECT_TRUE(b.add_index_entry(d, 10));
  EXPECT_EQ(b.get_entry_count(), 2u);
}

TEST(EBookFramesetBuilderTest, NodesCopyMoveAndInsert) {
  Desc top = frameset(true, {frame(1, 1, 20, "left"), frame(0)}, "top");
  Desc copy(top);
  ASSERT_EQ(copy.child_count(), 2u);
  copy.child(0).name = String("changed", String::ENC_UTF8);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(top.child(0).name.to_bytes()),
                        top.child(0).name.nb_bytes()),
            "left")
      << "a copy owns its own subtree";
  // Insertion shifts later children; -1 appends; past the end is refused.
  ASSERT_TRUE(copy.add_child(frame(5), 1));
  // The children's flows go from 1, 0 to 1, 5, 0 and then to 1, 5, 0, 6. Index 9 is past the four
  // children and changes nothing.
  ASSERT_TRUE(copy.add_child(frame(6), -1));
  EXPECT_FALSE(copy.add_child(frame(7), 9));
  ASSERT_EQ(copy.child_count(), 4u);
  EXPECT_EQ(copy.child(1).flow, 5);
  EXPECT_EQ(copy.child(2).flow, 0);
  EXPECT_EQ(copy.child(3).flow, 6);
  // A copy of a node's own child into the node.
  Desc nested = frameset(false, {frameset(true, {frame(2)})});
  // The source lives inside the target's child list. The assignment must secure the child's
  // content before it releases the old list, or it would read freed memory.
  nested = nested.child(0);
  ASSERT_TRUE(nested.is_frameset());
  EXPECT_EQ(nested.side_by_side, 1u);
  EXPECT_EQ(nested.child(0).flow, 2);
  Desc moved(std::move(top));
  // Moving takes the child list away, so the source stops being a frameset. add_index_entry leaves
  // its argument in the same state.
  EXPECT_FALSE(top.is_frameset());
  EXPECT_EQ(moved.child_count(), 2u);
  moved.clear();
  EXPECT_FALSE(moved.is_frameset());
  // An empty child list is still a frameset.
  Desc empty;
  ASSERT_TRUE(empty.make_frameset());
  EXPECT_TRUE(empty.is_frameset());
  EXPECT_EQ(empty.child_count(), 0u);
}

// Checks that equal parts are stored once: trees and names in the FLIS record, bodies in the FCIS
// record. Flows belong to the bodies, so trees that differ only in flows share their FLIS
// structure.
TEST(EBookFramesetBuilderTest, SharedLayoutsBodiesAndNames) {
  ScratchDir dir;
  EBookFramesetBuilder b;
  ASSERT_TRUE(b.set_flow(0, 0, 1000));
  ASSERT_TRUE(b.set_flow(1, 1000, 1100));
  ASSERT_TRUE(b.set_flow(2, 1100, 1200));
  // Ten identical trees, then one that differs only in its flows, then
  // one with two frames of the same name and an empty frameset.
  for (uint32_t i = 0; i < 10; ++i) {
    Desc d = frameset(true, {frame(1, 1, 20, "side"), frame(0)});
    ASSERT_TRUE(b.add_index_entry(d, i * 10));
  }
  Desc other_flows = frameset(true, {frame(2, 1, 20, "side"), frame(0)});
  ASSERT_TRUE(b.add_index_entry(other_flows, 200));
  Desc names = frameset(
      false, {frame(1, 0, 50, "same"), frame(2, 0, 50, "same"), frameset(true, {}), frame(0)});
  ASSERT_TRUE(b.add_index_entry(names, 300));
  b.set_main_text_length(1000);
  b.set_text_length(1200);
  const Written w = write_and_decode(b, dir, 0, 3);
  ASSERT_TRUE(w.ok);
  ASSERT_EQ(w.info.flis_count, 1);
  ASSERT_EQ(w.info.fcis_count, 1);
  // FLIS: two distinct trees (structure 40 + 68 bytes), "side" and "same"
  // once each (6 bytes each), padding to 4.
  const std::string flis = record_bytes(w.path, w.info.flis_first);
  // The first tree is 16 + 2 * 12 = 40 bytes. The second is 16 for the top, 3 * 12 for its frames
  // and 16 for the empty frameset, 68 in all.
  EXPECT_EQ(flis.size(), 8u + 40 + 68 + 12);
  // FCIS: 12 table items; bodies: the shared one (16 bytes), the one with
  // other flows (16) and the third (4 + 4 + 4 * 4 = 24); end table 4.
  const std::string fcis = record_bytes(w.path, w.info.fcis_first);
  EXPECT_EQ(be32(fcis, 12), 12u);
  EXPECT_EQ(fcis.size(), 20u + 4 + 12 * 8 + 16 + 16 + 24);
  // The second word of a table item is the offset of its body. Items 1 to 9 must point to the body
  // of item 0.
  for (uint32_t i = 1; i < 10; ++i)
    EXPECT_EQ(be32(fcis, 24 + 8 * i + 4), be32(fcis, 24 + 4)) << "item " << i;
  // Item 10 has the same structure but flow 2 in place of 1, so it needs its own body.
  EXPECT_NE(be32(fcis, 24 + 8 * 10 + 4), be32(fcis, 24 + 4));
  // The empty frameset: child count 0, size 0 in its FLIS node.
  EXPECT_NE(flis.find(std::string(
                "\x00\x01\x00\x03\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x00\x00\x00", 16)),
            std::string::npos);
  EXPECT_EQ(w.status, 0);
  std::string expected =
      "flows 3\nflow 0 0 1000\nflow 1 1000 1100\nflow 2 1100 1200\n"
      "extended 0\nend 1000\n";
  for (uint32_t i = 0; i < 10; ++i)
    expected += "entry " + std::to_string(i * 10) + " S/0/0/0/-(F1/0/1/20/side,F0/0/3/1/-)\n";
  expected += "entry 200 S/0/0/0/-(F2/0/1/20/side,F0/0/3/1/-)\n";
  expected += "entry 300 V/0/0/0/-(F1/0/0/50/same,F2/0/0/50/same,S/0/3/0/-(),F0/0/3/1/-)\n";
  EXPECT_EQ(w.oracle, expected);
}

// Random nested layouts with names, shared trees, extended flags and
// enough entries to spread over several FLIS and FCIS records: the oracle
// reads back exactly what was given.
TEST(EBookFramesetBuilderTest, RandomLayoutsDecodeToTheirInput) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    // The plain remainder keeps the drawn numbers the same for a seed with any standard library,
    // which std::uniform_int_distribution does not promise.
    auto pick = [&rng](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
    const uint32_t flow_count = 1 + pick(30);
    const bool extended = seed % 3 == 0;
    // Seeds 3 and 6 are extended, 3 and 4 are large. Together the six seeds cover large and small
    // sets both with and without extended flags.
    const bool large = seed == 3 || seed == 4;
    const uint32_t entry_count = large ? 8000 + pick(2000) : 20 + pick(40);
    static const char* const kNames[] = {"a", "nav", "caf\xC3\xA9", "long name with spaces",
                                         "x/y(z)"};
    std::function<Desc(uint32_t)> random_node = [&](uint32_t depth) -> Desc {
      Desc d;
      d.breadth_unit = static_cast<int32_t>(pick(4));
      d.breadth = pick(500);
      // All 16 bits are random, including the two that do not survive writing; expected_tree masks
      // them.
      d.flags = static_cast<uint16_t>(rng());
      if (pick(3) == 0) d.name = String(kNames[pick(5)], String::ENC_UTF8);
      // Called with depth 1 for the children of a top node, so framesets can occur at depths 1 to
      // 3 and depth 4 holds only frames. This ends the recursion.
      if (depth < 4 && pick(3) == 0) {
        d.side_by_side = pick(2);
        EXPECT_TRUE(d.make_frameset());
        const uint32_t n = pick(4);
        for (uint32_t i = 0; i < n; ++i) EXPECT_TRUE(d.add_child(random_node(depth + 1)));
      } else {
        d.flow = static_cast<int32_t>(pick(flow_count));
      }
      return d;
    };
    std::vector<Desc> pool;
    for (uint32_t i = 0; i < 12; ++i) {
      Desc top = frameset(pick(2) == 1, {}, pick(2) ? "top" : nullptr);
      // At least one child, because a top node here must have something to show and the entry loop
      // below reads child(0) without asking.
      const uint32_t n = 1 + pick(4);
      for (uint32_t k = 0; k < n; ++k) EXPECT_TRUE(top.add_child(random_node(1)));
      pool.push_back(top);
    }
    EBookFramesetBuilder b;
    for (uint32_t f = 0; f < flow_count; ++f)
      EXPECT_TRUE(b.set_flow(static_cast<int32_t>(f), f * 100, f * 100 + 100));
    b.set_main_text_length(100);
    b.set_text_length(flow_count * 100);
    std::string entries;
    uint32_t position = 0;
    for (uint32_t e = 0; e < entry_count; ++e) {
      // Steps of 0, 7 or 14 keep the positions from falling and also give several entries at one
      // position.
      position += pick(3) * 7;
      // A copy, since add_index_entry empties the tree it is given and the pool must serve all
      // entries.
      Desc d = pool[pick(static_cast<uint32_t>(pool.size()))];
      // Some entries change a flow only: same FLIS entry, another body.
      if (pick(4) == 0 && !d.child(0).is_frameset())
        d.child(0).flow = static_cast<int32_t>(pick(flow_count));
      // Values 0 and 1 leave the set in the plain form. Values 2 to 5 make the builder switch to
      // the extended one, which is_extended() reports below.
      d.entry_flags = extended ? pick(6) : pick(2);
      // The expected text has to be taken before the entry is added, as the children are gone from
      // d afterwards.
      const std::string tree = expected_tree(d, true);
      const uint32_t flags = d.entry_flags;
      ASSERT_TRUE(b.add_index_entry(d, position));
      entries += "entry " + std::to_string(position) + " " +
                 (extended ? "flags=" + std::to_string(flags) + " " : std::string()) + tree + "\n";
    }
    ScratchDir dir;
    const Written w = write_and_decode(b, dir, 2, static_cast<int>(flow_count));
    ASSERT_TRUE(w.ok);
    ASSERT_EQ(w.status, 0) << w.oracle;
    EXPECT_EQ(b.is_extended(), extended);
    if (large) {
      // At least 8000 table items of 8 bytes take 64000 bytes before any body is counted.
      EXPECT_GT(w.info.fcis_count, 1);
    }
    // Every record stays within the size bound.
    for (uint32_t k = 0; k < w.info.flis_count; ++k)
      EXPECT_LE(record_bytes(w.path, static_cast<uint16_t>(w.info.flis_first + k)).size(), 62000u);
    const std::string got = w.oracle;
    // The lines before the first entry vary with the number of flows, so only the entries are
    // compared as a whole; the extended line is looked up separately.
    const size_t first_entry = got.find("entry ");
    ASSERT_NE(first_entry, std::string::npos);
    EXPECT_EQ(got.substr(first_entry), entries);
    EXPECT_NE(got.find("extended " + std::to_string(extended ? 1 : 0) + "\n"), std::string::npos);
  }
}

}  // namespace
