// The record of earlier make runs, "build_parameters.xml" in the package's
// cache folder: what every step looked like when it last ran, so that a
// later conversion of the same package runs only the steps that changed.
//
// File layout (XML, UTF-8, as the framework's writer puts it: with a
// byte-order mark):
//   <?xml version="1.0" encoding="utf-8"?>
//   <build-parameters>
//     <item id="ITEM-ID"> STEP-ELEMENT ... </item>   one per built item
//   </build-parameters>
// Below an item, the k-th element is a copy of the item's k-th step as it
// last ran (the whole element with its attributes and descendants).
//
// Calling order: load, then get_step and record_step as the steps run,
// then save (which writes and frees the record).
// Failure: a missing, empty, unreadable or cut record starts anew (an empty
// "build-parameters" element); load answers whether the document holds no
// error. save writes nothing without a path.
// Thread safety: the package driver's thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Foundation/XmlParser.h"
#include "Unicode/String.h"

class BuildParameters {
 public:
  // The declaration written before the record.
  static constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

  // Keeps the path and reads the record there when it exists and is not
  // empty; otherwise, or when it cannot be read, starts anew.
  [[nodiscard]] bool load(const String& path);
  // The top-level "build-parameters" element; kNoNode when there is none.
  uint32_t find_root() const;
  // out = the markup of the item's k-th recorded step (emptied first); false
  // when the item or the step was not recorded.
  bool get_step(const String& id, uint32_t k, String& out) const;
  // Records a copy of work's step element as the item's k-th step,
  // replacing what was recorded there, or appended when the item has fewer
  // steps; false when the record cannot grow.
  [[nodiscard]] bool record_step(const String& id, uint32_t k, const XmlParser& work,
                                 uint32_t step);
  // Writes the record (UTF-8) to its path, then frees it.
  void save();

  const XmlParser& document() const { return document_; }

 private:
  void start_anew();
  // False when an element of the loaded record was never closed (a cut
  // file): such a record is not trusted.
  bool complete() const;
  // The item's k-th element child; kNoNode when it has fewer.
  uint32_t step_node(uint32_t item, uint32_t k) const;

  String path_;
  XmlParser document_;
  // Item id (UTF-8 bytes) -> its "item" element.
  std::map<std::string, uint32_t> items_;
};
