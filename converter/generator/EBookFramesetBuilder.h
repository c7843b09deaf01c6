// The flow table and the frameset layouts of one container version, and
// their three kinds of records: "FDST" (start and end of every flow in the
// uncompressed text, only when there are two or more flows), "FLIS" (each
// distinct layout tree once, with its frame names) and "FCIS" (from which
// text position each layout applies and which flow each of its frames
// shows).
//
// Calling order: construct, set_flow for every flow, add_index_entry in
// ascending position, set_main_text_length, set_text_length,
// set_code_page, write_records once. The builder is filled and written by
// one generation thread; it takes no lock.
//
// Failure: every operation answers false on failure and raises no message;
// the caller discards the records written so far (the work database is
// closed without saving), so no partial set reaches the book.
//
// Record layouts (all numbers big-endian):
//
//   FDST (12 + 8 × c bytes)
//     0   4  "FDST"
//     4   4  12, offset of the first pair
//     8   4  c, pairs per record (the same in every FDST record)
//     12  8c pairs (u32 start, u32 end); flow f in record f / c, slot f % c;
//            slots behind the last flow are zero
//
//   FLIS
//     0   4  "FLIS"
//     4   4  8
//     8   .. entries (12-byte nodes, depth first), then the name strings
//            (u16 length + bytes), zero-padded to a multiple of 4
//   node: u16 flags, u16 breadth unit, u32 breadth, u32 name offset from
//         the record start (0xFFFFFFFF: no name); a frameset node (flag
//         0x0001, plus 0x0040 when stacked) is followed by u16 child count
//         and u16 size of its children in 4-byte words, then the children.
//
//   FCIS
//     0   4  "FCIS"
//     4   4  20
//     8   4  16, the offset bits B of a packed reference (record << B | offset)
//     12  4  E, entries in this record
//     16  4  extended flag (0 or 1)
//     20  4R first record only: the end position of each of the R records
//     ..  8E table items: u32 text position, u32 packed body reference
//     ..     bodies: u32 packed FLIS reference, then for every frameset node
//            u16 child count, u16 children size in words, the children;
//            every frame u32 flow; extended: u32 entry flags
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/CombStorage.h"
#include "Foundation/Memory.h"
#include "Unicode/String.h"
#include "converter/generator/FramesetRecordInfo.h"

class PalmDatabase;

class EBookFramesetBuilder {
 public:
  // The byte bound of every FDST, FLIS and FCIS record.
  static constexpr uint32_t kRecordLimit = 62000;

  // Units of FramesetDesc::breadth_unit.
  enum EBreadthUnit : int32_t {
    kUnitPercent = 0,  // "%"
    kUnitPixels = 1,   // "px", "pt" and "auto" (breadth 0)
    kUnitEm = 2,       // "em"
    kUnitShare = 3,    // "*", share of the remaining space
  };

  // One node of a layout tree: a frameset when it has a child list (even
  // an empty one), a frame otherwise. Copying a node copies its whole
  // subtree; moving takes over the child list and leaves the source
  // without one.
  struct FramesetDesc {
    // Only the low 16 bits are written.
    int32_t breadth_unit = kUnitPercent;
    uint32_t breadth = 0;
    // Framesets: non-zero when the children lie left to right, 0 when they
    // are stacked top to bottom.
    uint32_t side_by_side = 0;
    // May be empty; converted to the book's code page before writing.
    String name;
    // Frame flag word of the version-7 stream builder: bit 3 "auto"
    // breadth, the device code in the low bits, bit 8 scrolling, bit 9
    // user selection. Bits 0 and 6 are not written from it.
    uint16_t flags = 0;
    // Frames: the flow shown; -1 for framesets.
    int32_t flow = -1;
    // Read on the top node of an index entry only: bit 0 marks a
    // page-break entry; a value above 1 switches FCIS to its extended form.
    uint32_t entry_flags = 0;
    // The child nodes in order; null for a frame.
    FOwned<CombStorage<FramesetDesc>> children;

    FramesetDesc() = default;
    ~FramesetDesc() = default;
    // Deep copy. When memory runs out the copy lacks part of the subtree;
    // copy_from tells.
    FramesetDesc(const FramesetDesc& other);
    FramesetDesc& operator=(const FramesetDesc& other);
    FramesetDesc(FramesetDesc&& other) noexcept = default;
    FramesetDesc& operator=(FramesetDesc&& other) noexcept = default;
    // Deep copy of other's fields and subtree; false when memory ran out.
    [[nodiscard]] bool copy_from(const FramesetDesc& other);

    bool is_frameset() const { return children != nullptr; }
    // Gives the node an empty child list (it becomes a frameset); false
    // when out of memory. A node that has one keeps it.
    [[nodiscard]] bool make_frameset();
    uint32_t child_count() const { return children ? children->get_count() : 0; }
    // Child i (below child_count).
    FramesetDesc& child(uint32_t i) { return (*children)[i]; }
    const FramesetDesc& child(uint32_t i) const { return (*children)[i]; }
    // Inserts a copy of node before child index (later children shift up
    // by one); index -1 or the child count appends. The node becomes a
    // frameset when it was a frame. False (nothing added) when out of
    // memory or index is past the end.
    [[nodiscard]] bool add_child(const FramesetDesc& node, int32_t index = -1);
    // The same, taking over node's subtree.
    [[nodiscard]] bool add_child(FramesetDesc&& node, int32_t index = -1);
    // Frees the child subtree; the node becomes a frame.
    void clear();
  };

  struct FramesetIndexEntry {
    // Byte position in the main text from which the layout applies.
    uint32_t position = 0;
    // The top node, always a frameset.
    FramesetDesc top;
  };

  EBookFramesetBuilder();
  ~EBookFramesetBuilder();
  EBookFramesetBuilder(const EBookFramesetBuilder&) = delete;
  EBookFramesetBuilder& operator=(const EBookFramesetBuilder&) = delete;

  // Flow index's start and end in the uncompressed text; pairs missing
  // below it become (-1, -1). False for index -1 or when out of memory.
  [[nodiscard]] bool set_flow(int32_t index, uint32_t start, uint32_t end);
  // Appends an entry, taking over node's child list. False, and nothing
  // added, for a position below the last entry's or when out of memory.
  [[nodiscard]] bool add_index_entry(FramesetDesc& node, uint32_t position);
  void set_main_text_length(uint32_t length) { main_text_length_ = length; }
  void set_text_length(uint32_t length) { text_length_ = length; }
  // The book's code page; frame names are converted to it.
  void set_code_page(int32_t code_page) { code_page_ = code_page; }

  // Writes FDST from first_record, then FLIS, then FCIS, each group behind
  // the last, and fills info (record numbers of database, 0xFFFF: none).
  // False on any failure: text length below the main text length; a single
  // flow not covering exactly the main text; a flow pair with -1; a frame
  // whose flow is unset or out of range; a top node without a child list;
  // an FLIS entry or FCIS body too large for a record; a record that
  // cannot be made, grown or read back.
  [[nodiscard]] bool write_records(PalmDatabase& database, uint16_t first_record,
                                   FramesetRecordInfo& info);

  // What the builder holds (for the tools and tests).
  uint32_t get_entry_count() const { return entries_.get_count(); }
  uint32_t get_flow_count() const { return flows_.get_count(); }
  bool is_extended() const { return extended_ != 0; }

 private:
  struct SFlow {
    uint32_t start = 0xFFFFFFFFu;
    uint32_t end = 0xFFFFFFFFu;
  };
  // Per entry, computed while writing.
  struct SEntrySizes {
    int32_t canonical = 0;  // index of the entry whose FLIS entry it shares
    int32_t flis_size = 0;  // structure and name bytes
    int32_t name_size = 0;
    int32_t body_size = 0;  // FCIS body bytes
    int32_t flis_record = 0;
    int32_t flis_offset = 0;
  };
  // Serialised trees and bodies, alive while write_records runs.
  struct Scratch;

  [[nodiscard]] bool write_flow_table(PalmDatabase& database, uint16_t first,
                                      FramesetRecordInfo& info);
  [[nodiscard]] bool prepare_entries();
  [[nodiscard]] bool write_flis(PalmDatabase& database, uint16_t first, FramesetRecordInfo& info);
  [[nodiscard]] bool write_fcis(PalmDatabase& database, uint16_t first, FramesetRecordInfo& info);

  int32_t code_page_ = 65001;
  uint32_t record_limit_ = kRecordLimit;
  uint32_t main_text_length_ = 0;
  uint32_t text_length_ = 0;
  int32_t extended_ = 0;
  CombStorage<FramesetIndexEntry> entries_;
  CombStorage<SEntrySizes> sizes_;
  CombStorage<SFlow> flows_;
  std::unique_ptr<Scratch> scratch_;
};
