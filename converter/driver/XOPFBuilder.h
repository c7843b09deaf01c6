// The package reader of a package build: an OPFParser whose make engine
// expands the package's make requests before the build, and whose manifest
// answers the make's products first, then the package's own items.
//
// Calling order: construct; load; when it succeeds and needs_build
// answers true (and the options do not say otherwise), build with the
// clean flag; then the queries of the conversion; destroy at the end.
// Thread safety: loaded and built on the driver's thread; the workers only
// query it afterwards (the package item count is filled during load, so
// queries write nothing).
#pragma once

#include <cstdint>
#include <memory>

#include "Unicode/String.h"
#include "converter/driver/OPFParser.h"

class XmlMake;

class XOPFBuilder : public OPFParser {
 public:
  XOPFBuilder();
  ~XOPFBuilder() override;

  // Loads the package, collects and resolves its make requests, checks the
  // spine and completes it with unlisted documents; false on any failure.
  [[nodiscard]] bool load(const String& path);
  // True when the make engine has a build order to run. (Also known as
  // has_make_requests, and build as run_make_requests.)
  bool needs_build();
  // Runs the make (clean: delete the results of earlier makes first);
  // false on failure.
  [[nodiscard]] bool build(bool clean);
  // Always false. (Also known as has_ready_plugin.)
  bool has_layout_record();

  // Slots 5 to 7: make products first, then package items.
  bool get_item_by_id(const String& id, String& href, String& media_type) override;
  bool get_item_at(uint32_t n, String& id, String& href, String& media_type) override;
  int32_t count_items() override;

  // The engine, for inspection (bookdump make).
  XmlMake& get_make();

 private:
  std::unique_ptr<XmlMake> make_;
  // The package's own item count; -1 until filled during load.
  int32_t package_item_count_ = -1;
};
