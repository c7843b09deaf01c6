// The state of one Huffdic compression run: the tree of repeated strings
// of the text, the parses that choose the dictionary among them, the code
// table and the writers of the HUFF, CDIC and text records. HuffDicDecoder
// (Frameworks/Foundation/HuffdicDecoder.h) reads what this writes.
//
// Tree: every node is a label (start, length) into the text; a node's
// string is the labels from the top level down to it, and it ends where
// its own label ends in the text. Sibling lists are circular and entered
// at a head; siblings begin with different bytes. Nodes are numbered from
// 1 (0 is none) and never move; the numbers are the pieces' identities in
// the piece file.
//
// Node fields while the tree is built: count is the number of counted
// occurrences of its string; afterwards each trim sets it to the number of
// times the last parse chose the node. use: 0 not chosen, -1 eliminated,
// n > 0 chosen n times since the last reset.
//
// Invariant: the text before a node's label spells its path, so a piece
// that matches the labels of a path along the text matches the node's own
// string, which is what the dictionary stores. Positions met while walking
// the live list have had their path checked at an earlier level; others
// are compared label for label.
//
// Failure: operations that can fail return true on failure (or false from
// a "did it" query, as noted); messages go to the reporter given at
// construction (the assembler).
// Thread safety: one thread per run.
#pragma once

#include <cstdint>
#include <cstdio>

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "Unicode/String.h"

class PalmDatabase;
class HuffCodeTable;

struct ElimNode {
  uint32_t next = 0;
  uint32_t child = 0;
  uint32_t count = 0;
  int32_t use = 0;
  uint32_t start = 0;
  uint32_t length = 0;
  // The node whose child list holds this one (kNone at the top level), kept
  // from the node's making on; once the tree is final (the parses after the
  // first) beside the full length of the node's string.
  uint32_t parent = 0;
  uint32_t full = 0;
  uint8_t first = 0;  // text[start], kept here for the sibling scans
};

// A candidate piece of a parse. Trivial, so that the parses' arrays of
// pieces cost nothing until filled.
struct DicPiece {
  uint32_t node;
  uint32_t length;
  int32_t gain;
};

// One dictionary entry.
struct DicWordState {
  uint32_t node = 0;
  uint32_t length = 0;      // full length of the node's string
  uint32_t part_count = 0;  // parts in the parts pool from part_first; 0: literal
  uint32_t part_first = 0;
};

class ElimTree {
 public:
  static constexpr uint32_t kNone = 0;
  static constexpr int32_t kEliminated = -1;
  static constexpr int32_t kInvalidGain = INT32_MIN;
  static constexpr uint32_t kMaxRecordSize = 61440;
  static constexpr uint32_t kRingSize = 8192;
  // Strings shorter than this are literal dictionary entries.
  static constexpr uint32_t kLiteralBelow = 10;

  // text stays owned by the caller while the tree lives.
  ElimTree(const uint8_t* text, uint32_t length, Error& reporter);
  ~ElimTree();
  ElimTree(const ElimTree&) = delete;
  ElimTree& operator=(const ElimTree&) = delete;

  // True when r is at most 61440 (stored); false keeps the old size.
  [[nodiscard]] bool set_record_size(uint32_t r);
  uint32_t record_size() const { return record_size_; }
  // Folder for the piece file (empty: the converter's temporary folder).
  void set_temporary_folder(const String& folder) { temporary_folder_.copy(folder); }

  // ---- The tree (ElimTreeBuild.cpp) -------------------------------------------------
  // Builds the tree of strings up to maximum_length - 1 bytes, then adds
  // the byte roots. True on failure (tables or nodes not allocated; the
  // warning is on the reporter).
  [[nodiscard]] bool build(uint32_t maximum_length);
  void sort_siblings();
  void eliminate_substrings(uint32_t ratio);
  void eliminate_covered();
  // The byte index, the pair index and (with_live) the live-position
  // buffer; true on failure.
  [[nodiscard]] bool allocate_tables(bool with_live);
  void free_tables();
  void free_child_hints();
  void rebuild_indexes();

  // ---- Parses (ElimTreeParse.cpp) -----------------------------------------------------
  // The parses' work tables (lookahead of chains, the part buffer, the
  // indexes); true on failure, with the warning on the reporter.
  [[nodiscard]] bool allocate_parse_tables();
  // True on failure (memory).
  [[nodiscard]] bool first_parse(int32_t penalty, bool split);
  void reset_short_uses();
  // Once the tree has its final shape (after the first parse): a hash of
  // (parent, first byte) to child for the walks of the later parses;
  // without it (no memory) the sibling lists are scanned.
  void build_child_index();
  void free_child_index();
  [[nodiscard]] bool parse_text(uint32_t pieces, bool square, bool writing);
  [[nodiscard]] bool collect_entries(uint32_t pieces, bool square, bool writing);
  void trim(uint32_t percent);
  // Gain of a piece of length bytes ending in node (kInvalidGain when
  // invalid); the modes as in the parses.
  int32_t gain(uint32_t node, uint32_t length, bool square, bool short_mode, bool entry_mode) const;

  // ---- Codes and records (ElimTreeRecords.cpp) ----------------------------------------
  struct SBuildResult {
    uint32_t longest = 0;      // M
    uint32_t all_bytes = 0;    // T: text, CDIC and HUFF records
    uint32_t table_bytes = 0;  // D: CDIC and HUFF records
    uint32_t entries = 0;      // E
    uint64_t estimated = 0;    // coded bytes of the text
  };
  // Builds the codes; when writing, writes the three databases and hands
  // the record lengths to lengths. False when writing failed.
  [[nodiscard]] bool build_codes(bool writing, CombStorage<uint32_t>* lengths, PalmDatabase* text,
                                 PalmDatabase* dictionary, PalmDatabase* huff,
                                 SBuildResult& result);
  // The piece file of a writing pass; open gives true on failure.
  [[nodiscard]] bool open_piece_file();
  void close_piece_file();
  // Appends a piece (or, in entry mode, a part); true on failure.
  [[nodiscard]] bool emit_piece(uint32_t node, uint32_t length, bool entry_mode);

  // ---- Inspection ---------------------------------------------------------------------------
  uint32_t node_count() const { return node_count_; }
  const ElimNode& node(uint32_t n) const { return nodes_[n]; }
  uint32_t top() const { return top_; }
  // The full length of every node's string (index = node number), valid
  // after full_lengths().
  const uint32_t* full_lengths();
  const CombStorage<DicWordState>& words() const { return words_; }
  const CombStorage<uint32_t>& parts() const { return parts_; }
  const CombStorage<uint32_t>& record_lengths() const { return record_lengths_; }

 private:
  // A node made at the level being built.
  struct SLevelNode {
    uint32_t node = 0;
    uint32_t parent = 0;
    uint16_t left = 0;    // the byte before the first counted occurrence
    uint16_t depth = 0;   // 0 at the top level
    uint32_t before = 0;  // the node before it in its sibling list
  };
  struct SMemo;
  struct SPathSlot;
  struct SDeepPieces;
  friend struct ElimTreeTestAccess;

  // Build helpers.
  uint32_t new_node();
  void free_node(uint32_t n);
  uint32_t find_sibling(uint32_t head, uint8_t byte, uint32_t hint) const;
  // The child of parent (not kNone) beginning with byte, or kNone: through
  // the child hints while the tables are there, else by the sibling scan.
  uint32_t find_child(uint32_t parent, uint8_t byte);
  // Gives the nodes of the list at head the parent they now hang from.
  void adopt_children(uint32_t head, uint32_t parent);
  bool insert(uint32_t q, uint32_t level, bool verify, bool& failed, uint32_t& slot);
  bool insert_live(uint32_t q, uint32_t level, uint32_t node, bool& failed, uint32_t& slot);
  bool count_occurrence(uint32_t node, uint32_t q, uint32_t& slot);
  // Counts at q + step, q + 2 step, .. q + k step the string just counted
  // at q into slot, as k more calls of count_occurrence would.
  void count_following(uint32_t slot, uint32_t q, uint32_t step, uint32_t k);
  // Stretches of positions that repeat the one just counted, in the live
  // list and among the rescanned positions (ElimTreeBuild.cpp).
  uint32_t count_live_stretch(uint32_t q, uint32_t level, uint32_t known, uint32_t slot,
                              uint32_t first, uint32_t live_count, uint32_t live_used,
                              uint32_t& read, uint32_t& write, uint32_t& kept, uint32_t& last);
  uint32_t count_rescanned_stretch(uint64_t q, uint32_t level, uint32_t known, uint32_t slot,
                                   uint32_t* rescan_nodes, bool room, uint32_t& live_used,
                                   uint32_t& kept, uint32_t& written_position, bool& rescan);
  uint32_t new_level_node(uint32_t parent, uint32_t depth, uint32_t start, uint32_t q);
  [[nodiscard]] bool close_level();
  void insert_after_head(uint32_t& head, uint32_t n);
  // insert_after_head for the level being built: the level's nodes keep
  // the node before them in their lists (SLevelNode::before), so that
  // close_level unlinks them without walking round the lists.
  void link_after_head(uint32_t& head, uint32_t n);
  // The level node entry of node n, or null when n is not a node of the
  // level being built.
  SLevelNode* level_node_of(uint32_t n);
  // Gives every byte of the text a one-byte top-level node; false when a
  // node cannot be had.
  [[nodiscard]] bool add_byte_roots();
  void sort_list(uint32_t& head, const uint32_t* weight);
  uint32_t& list_head(uint32_t parent) { return parent ? nodes_[parent].child : top_; }
  // Bytes of node n's label that match the text at x (at most room).
  uint32_t label_match(uint32_t n, uint32_t x, uint32_t room) const;
  // The slot of a (parent, byte) key in a table of 1 << bits slots.
  static uint32_t child_slot(uint64_t key, uint32_t bits) {
    return static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));
  }

  // Parse helpers (ElimTreeParse.cpp).
  bool parse(uint32_t start, uint32_t length, uint32_t pieces, uint32_t excluded, bool square,
             bool short_mode, bool entry_mode, bool writing);
  // The pieces from x that a parse may take (ends of fully matched labels,
  // within the span, not the excluded node, short ones in short mode), in
  // ascending length with their gains; at most room of them. generation:
  // that of the parse's lookahead (SMemo).
  uint32_t walk_pieces(uint32_t x, uint32_t end, uint32_t excluded, bool square, bool short_mode,
                       bool entry_mode, uint32_t generation, DicPiece* path, uint32_t room);
  int64_t best_chain(SMemo& memo, uint32_t x, uint32_t pieces, uint32_t end, uint32_t excluded,
                     bool square, bool short_mode, bool entry_mode);
  struct SAheadWalks;
  void fill_lookahead(DicPiece* ring, uint32_t pos, uint32_t& filled, SAheadWalks& walks);
  // Counts a use of node, whose pieces are length bytes long.
  void choose(uint32_t node, uint32_t length);
  [[nodiscard]] bool split_node(uint32_t n, uint32_t at);
  // The child of parent beginning with byte, or kNone.
  uint32_t child(uint32_t parent, uint8_t byte, uint32_t depth, uint8_t top_byte) const;
  // The deepest node of the path along the text from x, within the levels
  // a parse considers (kNone when no top-level node begins with text[x]),
  // walked through the child index; with the bytes from x the walk read (0
  // when the end of the text cut it) and the nodes it matched.
  struct SDeepest {
    uint32_t node = kNone;
    uint32_t read = 1;
    uint32_t depth = 0;
  };
  SDeepest walk_deepest(uint32_t x) const;
  // Fills deepest_, climb_ and the nodes' parents and full lengths; false
  // (the tables freed) when memory lacks.
  [[nodiscard]] bool build_paths();
  // The path at x from the top level down into climb_ (kept until a
  // position with another deepest node climbs); its node count.
  uint32_t climb(uint32_t x) const;
  // A node's parent and full length, from the packed table when there is one.
  uint32_t parent_of(uint32_t v) const { return links_ ? links_[v].parent : nodes_[v].parent; }
  uint32_t full_of(uint32_t v) const { return links_ ? links_[v].full : nodes_[v].full; }
  // Fills the path slot of x, and those of the next few positions not in
  // the path cache, from deepest_.
  void fill_path_slots(uint32_t x);

  // Record helpers (ElimTreeRecords.cpp).
  [[nodiscard]] bool write_records(HuffCodeTable& table, CombStorage<uint32_t>* lengths,
                                   PalmDatabase* text, PalmDatabase* dictionary, PalmDatabase* huff,
                                   SBuildResult& result);
  uint32_t write_text_records(HuffCodeTable& table, PalmDatabase* text);
  uint32_t write_cdic(HuffCodeTable& table, PalmDatabase* dictionary);
  uint32_t write_huff(HuffCodeTable& table, PalmDatabase* huff);
  [[nodiscard]] bool sort_words();

  const uint8_t* text_;
  uint32_t n_;
  Error& reporter_;
  uint32_t record_size_ = 4096;
  String temporary_folder_;

  // Nodes, numbered from 1.
  CombStorage<ElimNode> nodes_;
  uint32_t node_count_ = 0;  // highest number in use
  CombStorage<uint32_t> free_nodes_;
  uint32_t free_count_ = 0;
  uint32_t top_ = kNone;

  // Build tables.
  uint32_t* byte_index_ = nullptr;  // 256
  uint32_t* pair_index_ = nullptr;  // 256 x 256
  uint8_t* live_ = nullptr;
  uint32_t live_size_ = 0;
  CombStorage<SLevelNode> level_nodes_;
  uint32_t level_count_ = 0;
  // After a level closed: what each level node became (itself, the parent
  // that absorbed it, or none).
  CombStorage<uint32_t> level_results_;
  uint32_t* live_nodes_ = nullptr;
  // Child hints of the build and the first parse, whose sibling lists still
  // change: by a hash of (parent, byte), the child last found there. A hint
  // is taken only when its node still hangs from that parent and begins
  // with that byte, so a stale one costs a scan, never a wrong answer.
  struct SChildHint {
    uint32_t parent;
    uint32_t child;
  };
  SChildHint* child_hints_ = nullptr;
  uint32_t child_hint_bits_ = 0;

  // Parses.
  struct SChildSlot {
    uint64_t key;  // parent << 8 | first byte; all ones: free
    uint32_t node;
  };
  SChildSlot* child_slots_ = nullptr;
  uint32_t child_mask_ = 0;
  uint32_t child_bits_ = 0;
  SPathSlot* path_cache_ = nullptr;  // by position & mask, once the tree is final
  uint32_t path_cache_mask_ = 0;
  SDeepPieces* deep_pieces_ = nullptr;  // once the tree is final
  // Once the tree is final: the deepest node whose labels match the text
  // from each position (within the levels a parse considers), so that the
  // path at a position is its deepest node's ancestors (ElimNode::parent).
  uint32_t* deepest_ = nullptr;  // by position
  // ElimNode::parent and full by node, packed for the climbs: a climb reads
  // both for every node of a path.
  struct SPathLink {
    uint32_t parent;
    uint32_t full;
  };
  SPathLink* links_ = nullptr;
  uint32_t* climb_ = nullptr;  // room for the deepest path
  uint32_t climb_size_ = 0;
  // The deepest node whose path climb_ holds, and its node count.
  mutable uint32_t climbed_node_ = kNone;
  mutable uint32_t climbed_depth_ = 0;
  SMemo* memo_ = nullptr;
  SMemo* short_memo_ = nullptr;
  uint32_t generation_ = 1;
  uint32_t* full_ = nullptr;  // full lengths by node
  uint32_t full_size_ = 0;

  // Dictionary.
  CombStorage<DicWordState> words_;
  CombStorage<uint32_t> parts_;
  uint32_t* part_buffer_ = nullptr;  // record size x 4
  uint32_t part_fill_ = 0;
  bool part_overflow_ = false;

  // The piece file and the record lengths of the current pass.
  FILE* piece_file_ = nullptr;
  String piece_path_;
  CombStorage<uint32_t> record_lengths_;
};
