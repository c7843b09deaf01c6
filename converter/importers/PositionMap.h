// The position map: binding points that tie places of the version-7 text to
// the same places of the version-8 text, turned into offset pairs for the
// "POSI" record and the position table.
//
// One instance for the whole program (PositionMap::instance), created on
// first use and never destroyed. Both parse threads record into it at once,
// each writing only its own version's members; everything else runs on one
// thread while no parse thread runs (the generator takes its global lock).
// It reports through its own Error state.
#pragma once

#include <cstdint>
#include <string>

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "Unicode/String.h"
#include "converter/importers/Position.h"

class Writable;
class XmlParser;

// A binding point: where one version put a node down and the text it
// stands for (UTF-8), with the node's source line.
struct PositionInfo {
  Position position;
  std::string text;
  uint32_t line = 0;
  // What the binding stands for: text, or a placeholder of no text of the
  // book (removed content, an image), whose text is its element's name.
  enum Kind : uint8_t { kText, kRemoved, kImage };
  Kind kind = kText;
};

// The source file the version-7 text came from from an offset on.
struct SourceFileInfo {
  String name;
  uint32_t start = 0;
};

// Where a fragment of a skeleton is inserted in the version-8 text.
struct FragmentPosition {
  uint32_t position = 0;
  uint32_t number = 0;
};

class PositionMap : public Error {
 public:
  static constexpr int32_t kErrMismatch = 21018;
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  PositionMap(const PositionMap&) = delete;
  PositionMap& operator=(const PositionMap&) = delete;

  // The one instance, created on first use.
  static PositionMap& instance();

  // clear, then sets the enabled flag (true when both versions are built).
  void restart(bool enabled);
  // Empties bindings, offsets, fragment positions, fragment table and page
  // breaks; turns fragment tracking off.
  void clear();
  // While disabled nothing is recorded and finish does nothing.
  void set_enabled(bool enabled);
  bool is_enabled() const { return enabled_; }
  void set_track_fragments(bool track);
  bool tracks_fragments() const;

  // A binding point for a node the version-7 writer writes: position holds
  // the node's byte offset in the version-7 text (flag 0, -1, -1);
  // source_path names the file it came from.
  void add_version7_node(XmlParser& parser, uint32_t node, const Position& position,
                         const String& source_path);
  // A binding point for a node the version-8 fragmentors write, at its
  // assembled position (no file path is kept for version-8 nodes).
  void add_version8_node(XmlParser& parser, uint32_t node, const Position& position);
  // Lengths of the two texts; the last call while the map is on wins.
  void set_version7_length(uint32_t length);
  void set_version8_length(uint32_t length);
  // Records (skeleton number, fragment insert position) while fragment
  // tracking is on; does nothing otherwise.
  void add_fragment_position(uint32_t number, uint32_t position);

  // Aligns the two texts' bindings into offset pairs. False on failure,
  // which ends the build with errors.
  [[nodiscard]] bool finish();

  // The offset pairs (first and second members, in the same order); only
  // the offset of each record is meaningful.
  CombStorage<Position>& get_version7_offsets() { return version7_offsets_; }
  CombStorage<Position>& get_version8_offsets() { return version8_offsets_; }
  // The recorded fragment start positions ordered by fragment number; a
  // number never recorded holds a new Position.
  const CombStorage<Position>& build_fragment_table();

  // Writes the "POSI" JSON text (compact form, members sorted, a line feed
  // at the end) from the offset pairs and the content version id (the
  // book's unique id) into out. False on failure.
  [[nodiscard]] static bool write_json(String& out, const CombStorage<Position>& version7_offsets,
                                       const CombStorage<Position>& version8_offsets,
                                       uint32_t content_version_id);

  // What the two writers recorded (for tests and inspection).
  const CombStorage<PositionInfo>& get_version7_bindings() const { return version7_bindings_; }
  const CombStorage<PositionInfo>& get_version8_bindings() const { return version8_bindings_; }
  const CombStorage<uint32_t>& get_page_breaks() const { return page_breaks_; }
  // The name of the source file that holds a version-7 offset: the last
  // file starting at or before it (the first file when it lies before all
  // of them); empty without files.
  String file_for_offset(uint32_t offset) const;
  // Records the pair (a, b), with the page-break pair before it when a
  // page break lies between the last pair and a.
  void add_offset_pair(uint32_t a, uint32_t b);

  // Node tests of the two writers.
  static bool is_removed_node(XmlParser& parser, uint32_t node);
  bool is_version7_binding_node(XmlParser& parser, uint32_t node);
  static bool is_page_break(XmlParser& parser, uint32_t node);
  static bool is_version8_binding_node(XmlParser& parser, uint32_t node);

 private:
  PositionMap();

  class Cursor;
  [[nodiscard]] bool align_texts();
  bool check_remaining_text(Cursor& side, uint32_t c, uint32_t offset7);
  void report_mismatch(const Cursor& side, uint32_t offset7);
  [[nodiscard]] static bool append_binding(CombStorage<PositionInfo>& list, PositionInfo::Kind kind,
                                           const Position& position, const String& text,
                                           uint32_t line);

  // Written by the version-7 parse thread only (while both run).
  CombStorage<PositionInfo> version7_bindings_;
  CombStorage<uint32_t> page_breaks_;
  uint32_t svg_depth_ = 0;
  CombStorage<SourceFileInfo> source_files_;
  uint32_t version7_length_ = 0;
  // Written by the version-8 parse thread only (while both run).
  CombStorage<PositionInfo> version8_bindings_;
  String removed_name_;
  uint32_t removed_depth_ = 0;
  CombStorage<FragmentPosition> fragment_positions_;
  uint32_t version8_length_ = 0;
  // Read only while the parse threads run.
  bool enabled_ = false;
  bool track_fragments_ = false;
  // Used after both threads were joined.
  CombStorage<Position> version7_offsets_;
  CombStorage<Position> version8_offsets_;
  CombStorage<Position> fragment_table_;
  uint32_t last_version7_offset_ = kNone;
};

// When text is not empty and the writer writes it without error, empties
// text and returns true; false otherwise.
[[nodiscard]] bool f_write_pending_text(String& text, Writable& writer);
