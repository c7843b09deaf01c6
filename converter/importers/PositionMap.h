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

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "Unicode/String.h"
#include "converter/importers/Position.h"

class Writable;
class XmlParser;

class PositionMap : public Error {
 public:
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
  // Lengths of the two texts; the last call wins.
  void set_version7_length(uint32_t length);
  void set_version8_length(uint32_t length);
  // Records (skeleton number, fragment insert position) while fragment
  // tracking is on; does nothing otherwise.
  void add_fragment_position(uint32_t number, uint32_t position);

  // Aligns the two texts' bindings into offset pairs. False on failure,
  // which ends the build with errors.
  bool finish();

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
  static bool write_json(String& out, const CombStorage<Position>& version7_offsets,
                         const CombStorage<Position>& version8_offsets,
                         uint32_t content_version_id);

 private:
  PositionMap();

  CombStorage<Position> version7_offsets_;
  CombStorage<Position> version8_offsets_;
};

// When text is not empty and the writer writes it without error, empties
// text and returns true; false otherwise.
bool f_write_pending_text(String& text, Writable& writer);
