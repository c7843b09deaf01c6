// libFuzzer target for the frameset record writer: the input describes a
// flow table and a list of layout trees (frames, framesets, names, flags,
// positions); the builder writes them into a scratch database, and the
// FLIS and FCIS records are decoded again and compared with the input.
// A crash, a sanitizer report, a refusal of valid input, or records that
// decode to anything else is a fault.
//
// Run with a memory cap, e.g.
//   frameset_fuzzer -max_len=4096 -rss_limit_mb=2048 fuzz/corpus/frameset
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/BookBytes.h"
#include "Foundation/PalmDatabase.h"
#include "converter/generator/EBookFramesetBuilder.h"

namespace {

using Desc = EBookFramesetBuilder::FramesetDesc;

// Hands out the input bytes in order. Past the end next() gives 0, so a node cut short still
// completes, e.g. as an unnamed leaf of flow 0.
struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t next() { return at < size ? data[at++] : 0; }
  bool done() const { return at >= size; }
};

// What the records should hold, added up while the input is read. Once valid is false it stays so
// for the whole input: a refusal is then accepted, but records that do get written are still
// compared.
struct Expect {
  bool valid = true;
  uint32_t flows = 0;
  uint64_t flis = 0;  // of the current tree
  uint64_t body = 0;
};

// Builds one node and its subtree from the bytes, adding the node's record bytes to e. In op, bits
// 0-1 are the unit, bit 2 asks for a frameset, bit 3 sets side_by_side, bits 4-6 count children
// and bit 7 adds a name.
Desc read_node(Input& in, uint32_t depth, Expect& e) {
  Desc d;
  const uint8_t op = in.next();
  d.breadth_unit = op & 3;
  d.breadth = in.next();
  d.flags = static_cast<uint16_t>(in.next() << 8 | in.next());
  e.flis += 12;
  // A leaf's flow number and a frameset's child and word counts both take 4 bytes in the FCIS
  // body.
  if (depth > 0) e.body += 4;
  if (op & 0x80) {
    const uint32_t n = in.next() % 6;
    std::string name;
    for (uint32_t i = 0; i < n; ++i) name += static_cast<char>('a' + in.next() % 3);
    d.name = String(name.c_str(), String::ENC_UTF8);
    // A name costs its bytes and a 2-byte length; an empty one adds nothing.
    if (n) e.flis += n + 2;
  }
  // From depth 8 on the frameset bit is ignored and a leaf is made, which bounds the recursion.
  if ((op & 0x04) && depth < 8) {
    d.side_by_side = op & 0x08;
    (void)d.make_frameset();
    e.flis += 4;
    const uint32_t n = (op >> 4) & 7;
    for (uint32_t i = 0; i < n && !in.done(); ++i) (void)d.add_child(read_node(in, depth + 1, e));
  } else {
    // Mostly a valid flow; 255 an unset one, 254 one past the table.
    const uint8_t flow = in.next();
    // With 5 flows, byte 13 gives flow 3, 254 gives 5 and 255 gives -1.
    d.flow = flow == 255   ? -1
             : flow == 254 ? static_cast<int32_t>(e.flows)
                           : static_cast<int32_t>(flow % e.flows);
    if (d.flow < 0 || static_cast<uint32_t>(d.flow) >= e.flows) e.valid = false;
  }
  return d;
}

// Flattens a tree to text in the form decode() produces, so that one string comparison covers
// structure and values. A leaf of flow 2 with unit 1, breadth 50 and name "ab" gives
// "F2/0/1/50/ab".
std::string node_text(const Desc& d, bool top) {
  // Bits 0 and 6 are left out because the record uses them for "has children" and "not side by
  // side"; decode() masks the same two.
  const uint32_t flags = top ? 0 : (d.flags & 0xFFBE);
  const uint32_t unit = top ? 0 : static_cast<uint32_t>(d.breadth_unit) & 0xFFFF;
  std::string s = std::to_string(flags) + "/" + std::to_string(unit) + "/" +
                  std::to_string(top ? 0 : d.breadth) + "/" +
                  std::string(reinterpret_cast<const char*>(d.name.to_bytes()), d.name.nb_bytes());
  if (!d.is_frameset()) return "F" + std::to_string(d.flow) + "/" + s;
  s = (d.side_by_side ? "S/" : "V/") + s + "(";
  for (uint32_t i = 0; i < d.child_count(); ++i) s += (i ? "," : "") + node_text(d.child(i), false);
  return s + ")";
}

[[noreturn]] void fail() {
  std::abort();
}

// Copies the bytes out before the record is unlocked and released, so the result does not depend
// on the record's lifetime.
std::string record(PalmDatabase& db, uint32_t index) {
  PalmRecord* r = db.GetRecord(static_cast<uint16_t>(index), false);
  if (!r) fail();
  std::string out(reinterpret_cast<const char*>(r->Lock()), r->GetSize());
  r->Unlock();
  db.ReleaseRecord(r, false);
  return out;
}

// A wrong offset in a record ends in fail() here, not in a read past its end.
uint32_t u32(const std::string& r, uint64_t at) {
  const BookBytes b(reinterpret_cast<const uint8_t*>(r.data()), static_cast<uint32_t>(r.size()));
  if (!b.has(at, 4)) fail();
  return b.u32(at);
}

uint32_t u16(const std::string& r, uint64_t at) {
  const BookBytes b(reinterpret_cast<const uint8_t*>(r.data()), static_cast<uint32_t>(r.size()));
  if (!b.has(at, 2)) fail();
  return b.u16(at);
}

// Decodes the FLIS node at `at` together with its FCIS body at `body`.
std::string decode(const std::string& flis, uint32_t& at, const std::string& fcis, uint32_t& body,
                   bool top) {
  const uint32_t flags = u16(flis, at);
  const uint32_t unit = u16(flis, at + 2);
  const uint32_t breadth = u32(flis, at + 4);
  const uint32_t name_at = u32(flis, at + 8);
  std::string name;
  if (name_at != 0xFFFFFFFFu) {
    const uint32_t n = u16(flis, name_at);
    // The sum is made in 64 bits so that a huge name offset cannot wrap round and pass.
    if (uint64_t{name_at} + 2 + n > flis.size()) fail();
    name = flis.substr(name_at + 2, n);
  }
  at += 12;
  const std::string head = std::to_string(flags & ~0x41u) + "/" + std::to_string(unit) + "/" +
                           std::to_string(breadth) + "/" + name;
  (void)top;
  if (!(flags & 1)) {
    const int32_t flow = static_cast<int32_t>(u32(fcis, body));
    body += 4;
    return "F" + std::to_string(flow) + "/" + head;
  }
  // The words field gives the length of all descendants in 4-byte units. Two leaf children take 24
  // bytes in the FLIS and 8 in the FCIS, so the fields must be 6 and 2.
  const uint32_t count = u16(flis, at);
  const uint32_t words = u16(flis, at + 2);
  at += 4;
  if (u16(fcis, body) != count) fail();
  const uint32_t body_words = u16(fcis, body + 2);
  body += 4;
  const uint32_t start = at;
  const uint32_t body_start = body;
  std::string s = std::string((flags & 0x40) ? "V/" : "S/") + head + "(";
  for (uint32_t i = 0; i < count; ++i) s += (i ? "," : "") + decode(flis, at, fcis, body, false);
  if (at - start != words * 4 || body - body_start != body_words * 4) fail();
  return s + ")";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  Input in{data, size};
  Expect e;
  // At least one flow, since read_node() takes a remainder by this number.
  e.flows = 1 + in.next() % 12;
  EBookFramesetBuilder builder;
  for (uint32_t f = 0; f < e.flows; ++f)
    (void)builder.set_flow(static_cast<int32_t>(f), f * 100, f * 100 + 100);
  builder.set_main_text_length(100);
  builder.set_text_length(e.flows * 100);
  const bool extended = in.next() & 1;
  std::vector<std::pair<uint32_t, std::string>> expected;
  uint32_t position = 0;
  uint64_t total_flis = 0;
  while (!in.done() && expected.size() < 200) {
    // The step may be 0, so neighbouring trees can share a position.
    position += in.next();
    e.flis = 0;
    // The FLIS reference and the top node's counts take 4 bytes each; an extended entry adds 4
    // more.
    e.body = extended ? 12 : 8;
    Desc top;
    (void)top.make_frameset();
    const uint32_t n = 1 + in.next() % 4;
    e.flis += 16;
    for (uint32_t i = 0; i < n && !in.done(); ++i) (void)top.add_child(read_node(in, 1, e));
    top.entry_flags = extended ? 2 + in.next() % 3 : in.next() & 1;
    if (e.flis >= 61992 || e.body > 61968) e.valid = false;
    total_flis += e.flis;
    expected.emplace_back(position, node_text(top, true));
    if (!builder.add_index_entry(top, position)) fail();
  }
  std::unique_ptr<PalmDatabase> db =
      PalmDatabase::access_database("", OPEN_SCRATCH_DATABASE, 0, 0, nullptr);
  if (!db) return 0;
  FramesetRecordInfo info;
  const bool written = builder.write_records(*db, 0, info);
  if (!written) {
    if (e.valid) fail();
    return 0;
  }
  if (expected.empty()) return 0;
  // Decode every FCIS table item in order.
  const uint32_t r = info.fcis_count;
  size_t next = 0;
  for (uint32_t k = 0; k < r; ++k) {
    const std::string fcis = record(*db, info.fcis_first + k);
    if (fcis.compare(0, 4, "FCIS") != 0 || u32(fcis, 16) != (extended ? 1u : 0u)) fail();
    const uint32_t items = u32(fcis, 12);
    // The first FCIS record has 4 bytes per FCIS record ahead of its items: with three records its
    // items start at 32, in the others at 20.
    const uint32_t table = 20 + (k == 0 ? 4 * r : 0);
    for (uint32_t i = 0; i < items; ++i, ++next) {
      if (next >= expected.size() || u32(fcis, table + 8 * i) != expected[next].first) fail();
      const uint32_t ref = u32(fcis, table + 8 * i + 4);
      // A reference holds the record index in its upper 16 bits and the byte offset in the lower
      // 16. An item must point into its own FCIS record, while the FLIS reference may name any
      // FLIS record.
      if (ref >> 16 != k) fail();
      uint32_t body = ref & 0xFFFF;
      const uint32_t flis_ref = u32(fcis, body);
      body += 4;
      if ((flis_ref >> 16) >= info.flis_count) fail();
      const std::string flis = record(*db, info.flis_first + (flis_ref >> 16));
      if (flis.size() > EBookFramesetBuilder::kRecordLimit) fail();
      uint32_t at = flis_ref & 0xFFFF;
      std::string text = decode(flis, at, fcis, body, true);
      // The top node's flags, unit and breadth are written as 0.
      if (extended) {
        // Checks that the extra field is present; its value is not compared.
        u32(fcis, body);
      }
      if (text != expected[next].second) fail();
    }
  }
  // Extra items fail inside the loop, so this catches trees that were left out.
  if (next != expected.size()) fail();
  (void)total_flis;
  return 0;
}
