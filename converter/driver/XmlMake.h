// The make engine of an extended package: its make table, the tables built
// from it, the build order in waves and the up-to-date test of a step.
//
// The make table lists, step by step, the files every step of the
// package's make produces (kind 0) and needs (kind 2), and the plain
// manifest items that no step makes (kind 1). order_steps checks it (a file
// or an id made twice: E27008; a dependency on an unknown id: E27009) and
// orders the steps in waves, each step after the steps that make its
// inputs (a cycle: E27010 once per file left unbuilt). A file no step makes
// is an outside input and never blocks a step.
//
// This engine holds the make table and its ordering; filling the table from
// the package's make requests and running the steps through their plugins
// come with the engine's collect, resolve and execute phases.
//
// Ids compare without regard to ASCII letter case; file paths exactly.
// Failure: bool results; messages are reported on the engine's own Error
// state with the offending id or path as parameter.
// Thread safety: the driver's thread only, before the workers start; the
// queries (count_products, get_product, find_entry_by_id) only read.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "Unicode/String.h"
#include "converter/driver/XmlMakePlugin.h"

class XmlParser;

// A step: the manifest item and the step element in its work document.
struct XmlMakeStepKey {
  int32_t item = -1;
  int32_t step = -1;
  bool operator==(const XmlMakeStepKey& other) const {
    return item == other.item && step == other.step;
  }
  bool operator<(const XmlMakeStepKey& other) const {
    return item != other.item ? item < other.item : step < other.step;
  }
};

class XmlMake : public Error {
 public:
  static constexpr int32_t kErrMemory = 27001;
  static constexpr int32_t kErrProductWithoutFile = 27006;
  static constexpr int32_t kErrDependencyFileOrId = 27007;
  static constexpr int32_t kErrSameProduct = 27008;
  static constexpr int32_t kErrBadDependency = 27009;
  static constexpr int32_t kErrCycle = 27010;

  XmlMake() = default;
  ~XmlMake() override = default;
  XmlMake(const XmlMake&) = delete;
  XmlMake& operator=(const XmlMake&) = delete;

  // The make table, in the order entries were appended (a step's entries
  // contiguous).
  CombStorage<SXMProductDependency>& get_make_table() { return make_table_; }
  const CombStorage<SXMProductDependency>& get_make_table() const { return make_table_; }
  // Appends a dependency of the item (step -1) on an id or a file.
  void add_dependency(int32_t item, const String& id, const String& href);

  // Fills the file, id and step tables from the make table and computes the
  // build order; false (with its message) on a file or id made twice, a
  // dependency on an unknown id or a cycle.
  bool order_steps();
  bool has_build_order() const { return !build_order_.empty(); }
  // The steps to run, in order (plain items are not steps to run).
  const std::vector<XmlMakeStepKey>& get_build_order() const { return build_order_; }

  // Out of date: a step the tables do not know, a product or made input
  // whose file time is unavailable, or an input at least as new as the
  // oldest product. A dependency whose time is unavailable ends the test:
  // not out of date. File times come from the file system (seconds).
  bool is_step_out_of_date(const XmlMakeStepKey& key) const;

  // Kind-0 entries: their number, and the n-th in table order (false past
  // the end).
  uint32_t count_products() const;
  bool get_product(uint32_t n, String& id, String& href, String& media_type) const;
  // The first entry of kind 0 or 1 with the id (ASCII case ignored).
  bool find_entry_by_id(const String& id, String& href, String& media_type) const;
  // The single kind-0 entry of a step; null for none or several.
  const SXMProductDependency* get_step_product(const XmlMakeStepKey& key) const;

 private:
  struct Step {
    XmlMakeStepKey key;
    std::vector<uint32_t> entries;  // indexes into the make table
  };

  // Reports code with text as its parameter.
  void report(int32_t code, const String& text);
  void clear_order();

  CombStorage<SXMProductDependency> make_table_;
  // File table: path (bytes) -> file number; and back.
  std::map<std::string, int32_t> file_numbers_;
  std::vector<String> files_;
  // Id (lower-case bytes) -> file number.
  std::map<std::string, int32_t> id_files_;
  // Per make-table entry: its file number, -1 for none.
  std::vector<int32_t> entry_files_;
  // Steps in order of first appearance, and their numbers by key.
  std::vector<Step> steps_;
  std::map<XmlMakeStepKey, uint32_t> step_numbers_;
  std::vector<XmlMakeStepKey> build_order_;
};

// Products and dependencies described in XML: every element below node
// named "input" or "dependency" appends a dependency (its "idref" or its
// "href"), every "product" or "output" a product (its "id" and "href"),
// with "media-type", item and step -1. Files are %-decoded and made
// absolute against base_path (a path that begins with "http:" stays). A
// product without a file: E27006 (its id, else the node's "id"); a
// dependency with both or neither of file and idref: E27007 (the node's
// "id"); false, reported on error. Entries appended before a failure stay.
bool f_collect_products_from_node(uint32_t node, const XmlParser& document,
                                  CombStorage<SXMProductDependency>& table,
                                  const String& base_path, Error& error);
// The same for the whole XML file at path; false when it cannot be loaded
// (the parser's own message).
bool f_collect_products_from_file(const String& path, CombStorage<SXMProductDependency>& table,
                                  const String& base_path, Error& error);
