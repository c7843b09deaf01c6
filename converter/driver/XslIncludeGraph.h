// The stylesheet include graph of the make engine: for a stylesheet a step
// depends on, the stylesheets it includes or imports, directly or not, so
// that the step depends on them too.
//
// Stylesheets are registered once each (file number = registration order)
// with the files their xsl:include and xsl:import elements name, in
// document order. The dependency walk lists a stylesheet once per path that
// reaches it, and stops at one already on the current path, so that
// stylesheets including each other end the walk without a message.
//
// Failure: bool results; a stylesheet that cannot be loaded reports through
// the parser's own messages.
// Thread safety: the package driver's thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Foundation/CombStorage.h"
#include "Unicode/String.h"
#include "converter/driver/XmlMakePlugin.h"

class XslIncludeGraph {
 public:
  // The request that finds the files a stylesheet includes.
  static constexpr const char* kIncludeRequest = "//(xsl:include|xsl:import)/@href";

  // Registers the stylesheet at path and, recursively, every stylesheet it
  // includes or imports (paths %-decoded and made absolute against the
  // including file). True at once for a registered path; false when a
  // stylesheet cannot be loaded or names an empty file.
  [[nodiscard]] bool add_stylesheet(const String& path);
  // Appends a dependency record (kind 2, the file's path) for the file
  // (unless skip_self) and for every file it includes, in include order;
  // false for a file whose includes are not known (not loaded).
  [[nodiscard]] bool collect_dependencies(int32_t file, CombStorage<SXMProductDependency>& records,
                                          bool skip_self);
  // The same for a registered path; false for an unregistered one.
  [[nodiscard]] bool collect_dependencies_of(const String& path,
                                             CombStorage<SXMProductDependency>& records,
                                             bool skip_self);
  // add_stylesheet, then collect_dependencies_of with skip_self = not
  // include_self.
  [[nodiscard]] bool add_with_includes(const String& path,
                                       CombStorage<SXMProductDependency>& records,
                                       bool include_self);

  // Registered stylesheets; -1 for an unknown path.
  uint32_t count_files() const { return static_cast<uint32_t>(paths_.size()); }
  int32_t find_file(const String& path) const;

 private:
  [[nodiscard]] bool collect(int32_t file, CombStorage<SXMProductDependency>& records,
                             bool skip_self, std::vector<bool>& on_path);

  // Registered paths (system code page) and their numbers.
  std::map<std::string, int32_t> numbers_;
  std::vector<String> paths_;
  // Per file: [first, end) of its includes in edges_; (-1, -1) until known.
  std::vector<std::pair<int32_t, int32_t>> ranges_;
  std::vector<int32_t> edges_;
};
