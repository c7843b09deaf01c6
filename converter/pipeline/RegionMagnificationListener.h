// The region-magnification listener of the version-8 chain. Fixed-layout
// books mark the regions a reader may magnify with a elements of class
// "app-nrvn-magnify", each carrying a JSON description in its
// "data-app-nrvn-magnify" attribute. The listener checks the descriptions
// (not empty; an ordinal that is an integer and unique within the file)
// and tells the generator that the book uses region magnification.
//
// Messages, on the generator: errors 34001 (duplicate ordinal, with the
// file name), 34003 (empty description), 34004 (ordinal not an integer);
// on_node answers false for such an element.
// Thread safety: one parse thread.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Unicode/String.h"
#include "converter/pipeline/Listener.h"

class TavoGen;

class RegionMagnificationListener : public Listener {
 public:
  // Clears the generator's region-magnification flag.
  explicit RegionMagnificationListener(TavoGen* generator);
  ~RegionMagnificationListener() override = default;

  // Forgets the ordinals of the previous file and keeps the name.
  void begin_file(const String& path);
  // Error 34001 and false when n was met in this file already.
  [[nodiscard]] bool add_ordinal(uint32_t n);
  bool is_pending() const override { return pending_; }
  bool on_node(XmlParser& parser, XmlNode& node, uint32_t index, bool* node_removed) override;
  // Resets; the ordinals stay until the next file.
  void flush(XmlParser&) override { reset(); }

  TavoGen* generator() const { return generator_; }
  const String& path() const { return path_; }
  // Some element described a region (what the generator's flag records).
  bool found_regions() const { return found_; }

 private:
  Error& target();

  TavoGen* generator_;
  String path_;
  CombStorage<uint32_t> ordinals_;
  bool found_ = false;
};
