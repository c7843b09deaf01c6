// The make engine of an extended package. A manifest item may name a
// plugin ("plugin-id") or refer to processes; the engine turns every such
// item into build steps that plugins run, works out which files each step
// produces and needs, orders the steps and runs those its up-to-date test
// finds out of date, so that every file the package lists exists before the
// conversion reads it.
//
// Phases, on one package: collect (requests compiled, ids registered,
// plugins loaded), resolve (each item's work document built and its steps'
// products and dependencies asked of the plugins into the make table, which
// is then ordered in waves), execute (the steps of the build order run;
// "build_parameters.xml" in the cache folder records what ran) and clean.
//
// The make table lists, step by step, the files every step produces (kind
// 0) and needs (kind 2), and the plain manifest items that no step makes
// (kind 1). order_steps checks it (a file or an id made twice: E27008; a
// dependency on an unknown id: E27009) and orders the steps in waves, each
// step after the steps that make its inputs (a cycle: E27010 once per file
// left unbuilt). A file no step makes is an outside input and never blocks.
//
// Every file a step writes, rewrites or removes lies inside the book's
// folder: the plugins and clean refuse paths outside it.
//
// Ids, names and plugin ids compare without regard to ASCII letter case;
// file paths exactly.
// Failure: bool results; messages are reported on the engine's own Error
// state. Ownership: the engine owns its plugins; the package is the
// caller's.
// Thread safety: the driver's thread only, before the workers start; the
// queries (count_products, get_product, find_entry_by_id) only read.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "Foundation/Storage.h"
#include "Foundation/XslRequest.h"
#include "Unicode/String.h"
#include "converter/driver/XmlMakePlugin.h"
#include "converter/driver/XslIncludeGraph.h"

class BuildParameters;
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

// One package query result: a manifest item's id, its label and its place
// in the spine (-1 when it is not there).
struct XmlMakeIdLabelPair {
  String id;
  String label;
  int32_t order = -1;
};

class XmlMake : public Error, public XmlMakePlugin::InfoSink {
 public:
  static constexpr int32_t kErrStorage = 2001;
  static constexpr int32_t kErrRequest = 3006;
  static constexpr int32_t kErrMemory = 27001;
  static constexpr int32_t kErrSeveralTexts = 27002;
  static constexpr int32_t kErrBuild = 27003;
  static constexpr int32_t kErrDependencies = 27004;
  static constexpr int32_t kErrNoProduct = 27005;
  static constexpr int32_t kErrProductWithoutFile = 27006;
  static constexpr int32_t kErrDependencyFileOrId = 27007;
  static constexpr int32_t kErrSameProduct = 27008;
  static constexpr int32_t kErrBadDependency = 27009;
  static constexpr int32_t kErrCycle = 27010;
  static constexpr int32_t kErrPluginLoad = 27011;
  static constexpr int32_t kErrDuplicateId = 27012;
  static constexpr int32_t kErrBadProcessId = 27014;
  static constexpr int32_t kErrStepStars = 27015;
  static constexpr int32_t kErrPatternStars = 27016;
  static constexpr int32_t kErrPatternMismatch = 27017;
  static constexpr int32_t kErrPlugin = 27018;
  static constexpr int32_t kErrUnsupported = 27020;
  static constexpr int32_t kWarnPlugin = 17001;
  static constexpr int32_t kInfoBuilt = 7001;
  static constexpr int32_t kInfoPlugin = 7002;
  // How deep process descriptions may refer to each other.
  static constexpr uint32_t kMaxChainDepth = 64;

  // The texts the requests are compiled from.
  struct SMakeRequests {
    static constexpr uint32_t kCount = 12;
    String texts[kCount];
  };
  struct SIdentifiedPlugin {
    std::unique_ptr<XmlMakePlugin> plugin;
    String plugin_id;
  };
  struct SPatternMatchParam {
    String attribute;
    String value;
  };

  XmlMake() = default;
  ~XmlMake() override;
  XmlMake(const XmlMake&) = delete;
  XmlMake& operator=(const XmlMake&) = delete;

  // ---- Collect (phase 1) --------------------------------------------------------
  static void init_requests(SMakeRequests& requests);
  // Compiles the requests, registers the ids of the package's manifest items
  // and process descriptions (E27012 for one used twice) and loads the
  // plugins they name (E27020 for ids other than "toc" and
  // "audio-convert"). package is not owned and must outlive the engine's use.
  [[nodiscard]] bool collect(XmlParser* package, const SMakeRequests& requests,
                             const String& package_path);
  // The node registered under the id (items and process descriptions), or
  // -1.
  int32_t find_node_by_id(const String& id) const;
  // The loaded plugin the node's "plugin-id" names; null for none.
  XmlMakePlugin* find_plugin(uint32_t node, const XmlParser& document);
  // The item's steps under parent in work (see the .cpp); with
  // resolve_idrefs, inputs naming a registered id get that id's file.
  [[nodiscard]] bool build_work_document(uint32_t item, XmlParser& work, uint32_t parent,
                                         bool resolve_idrefs);
  // Every "href" of "xmm:prev" on the step and its inputs becomes the file of
  // previous; false when there is one and previous is null.
  [[nodiscard]] bool replace_previous_product(uint32_t step, XmlParser& work,
                                              const SXMProductDependency* previous);
  // The item's star value for an attribute (the part of the item's value
  // that the "*" of the first process's pattern stands for).
  bool get_star_value(uint32_t item, const String& attribute, String& value);
  // The process elements (or referring nodes) that make up the node's
  // steps; with first_only, only as far as the first process reference.
  bool get_process_chain(uint32_t node, std::vector<uint32_t>& list, bool first_only);
  // The package's nodes that request_text finds, with the label that
  // label_request finds from each (empty request: empty labels) and their
  // spine positions.
  bool query_package(const String& request_text, const String& label_request,
                     CombStorage<XmlMakeIdLabelPair>& list);
  // The package path without its suffix, followed by "_opfcache"; made on
  // first use.
  void get_cache_folder(String& out);
  // The folder the make's files must stay in (default: the package's).
  void set_book_folder(const String& folder) { book_folder_ = xmlmake_text_folder(folder); }
  // No layout record is ever attached here.
  bool has_layout_record() const { return false; }

  // ---- Plugins' sink ------------------------------------------------------------
  // Kind 0 information 7002, 1 warning 17001, 2 error 27018 (and the
  // plugin-error flag), prefixed "plugin(ID), item(ID): ".
  void report_message(XmlMakePlugin* plugin, const XmlMakePluginInput* input, int32_t kind,
                      const String& text) override;
  bool report_progress(XmlMakePlugin*, const XmlMakePluginInput*, uint32_t) override {
    return true;
  }
  void set_progress_range(XmlMakePlugin*, const XmlMakePluginInput*, uint32_t, uint32_t) override {}

  // ---- Resolve and execute (phases 2 and 3) ---------------------------------------
  // Asks the plugins for every item's steps, fills the make table and orders
  // the steps.
  [[nodiscard]] bool resolve();
  // Runs the steps of the build order that changed since they last ran or
  // whose products are out of date; records them in "build_parameters.xml".
  [[nodiscard]] bool execute();
  // Removes the products and "build_parameters.xml"; true.
  bool clean();
  // The steps the last execute ran, in order.
  const std::vector<XmlMakeStepKey>& get_built_steps() const { return built_steps_; }
  // The step's place among its item's steps (from 0); -1 for an entry of
  // no step or a step that is not there.
  int32_t get_step_position(const XmlMakeStepKey& key);
  // The item's "id" attribute.
  String get_item_id(int32_t item);
  void get_build_parameters_path(String& out);
  [[nodiscard]] bool load_build_parameters(BuildParameters& record);

  // ---- The make table -----------------------------------------------------------
  // In the order entries were appended (a step's entries contiguous).
  CombStorage<SXMProductDependency>& get_make_table() { return make_table_; }
  const CombStorage<SXMProductDependency>& get_make_table() const { return make_table_; }
  // Appends a dependency of the item (step -1) on an id or a file.
  void add_dependency(int32_t item, const String& id, const String& href);
  // Fills the file, id and step tables from the make table and computes the
  // build order; false (with its message) on a file or id made twice, a
  // dependency on an unknown id or a cycle.
  [[nodiscard]] bool order_steps();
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
  // Request numbers, in compile order.
  enum Request : uint32_t {
    kReqSpineItemrefs,
    kReqManifestItems,
    kReqManifest,
    kReqItemFile,
    kReqStepInputs,
    kReqStepOutputs,
    kReqPluginId,
    kReqId,
    kReqType,
    kReqMediaType,
    kReqIdref,
    kReqAltId,
    kReqProcessDescription,
    kReqProcess,
    kReqAllAttributes,
    kRequestCount
  };
  struct Step {
    XmlMakeStepKey key;
    std::vector<uint32_t> entries;  // indexes into the make table
  };

  // Reports code with the texts as its parameters.
  void report(int32_t code, const String& text);
  void report(int32_t code, const String& first, const String& second);
  void clear_order();

  // The request's root index in request_parser_, or -2 (E3006) when the
  // text does not compile.
  int32_t compile_request(const String& text);
  [[nodiscard]] bool compile_requests();
  // Runs a compiled request from context in document (the package when
  // null) into list; false when it is not compiled.
  bool run_request(uint32_t request, uint32_t context, Storage_s<unsigned int>& list,
                   const XmlParser* document = nullptr);
  bool run_request_nonempty(uint32_t request, uint32_t context,
                            const XmlParser* document = nullptr);
  // The single match's text (an attribute's value); false for no match,
  // E27002 and false for several.
  bool get_request_text(uint32_t request, uint32_t context, String& out,
                        const XmlParser* document = nullptr);
  [[nodiscard]] bool register_node_id(const String& id, uint32_t node);
  [[nodiscard]] bool register_nodes(const Storage_s<unsigned int>& nodes);
  [[nodiscard]] bool load_plugin(uint32_t node);
  [[nodiscard]] bool load_plugins(uint32_t node, uint32_t depth);
  bool chain(uint32_t node, std::vector<uint32_t>& list, bool first_only, uint32_t depth);
  [[nodiscard]] bool expand_process(uint32_t item, uint32_t process, uint32_t parent,
                                    XmlParser& work, const std::vector<SPatternMatchParam>& params);
  [[nodiscard]] bool substitute_star(const String& attribute, const String& value, XmlParser& work,
                                     uint32_t step);
  [[nodiscard]] bool collect_item_steps(uint32_t item, CombStorage<SXMProductDependency>& list);
  XmlMakePluginInput make_input(XmlParser& work, uint32_t step);
  void report_info_built(const String& step_id, const String& plugin_id);
  // A path made absolute against the package document.
  String absolute_path(const String& path) const;
  std::string book_folder() const;
  static std::string xmlmake_text_folder(const String& folder);
  // The entry's file as the tables know it.
  String file_of_entry(uint32_t entry) const;

  // ---- Collect state ----
  XmlParser* package_ = nullptr;
  String package_path_;
  String cache_folder_;
  String::EEncoding package_encoding_ = String::ENC_UTF8;
  SMakeRequests request_texts_;
  // The package path as a message parameter of the request parser.
  int32_t package_name_id_ = -1;
  // The compiled requests: their root indexes in request_parser_; one that
  // is not compiled (-1, or -2 when it failed) finds nothing.
  XslParser request_parser_;
  int32_t requests_[kRequestCount] = {};
  // Id (lower-case bytes) -> node of an item or process description.
  std::map<std::string, uint32_t> node_ids_;
  std::vector<SIdentifiedPlugin> plugins_;
  XslIncludeGraph include_graph_;
  std::string book_folder_;  // UTF-8; empty: the package's folder
  bool plugin_error_ = false;

  // ---- Make table and order ----
  CombStorage<SXMProductDependency> make_table_;
  // File table: path (bytes) -> file number; and back.
  std::map<std::string, int32_t> file_numbers_;
  std::vector<String> files_;
  // Id (lower-case bytes) -> file number.
  std::map<std::string, int32_t> id_files_;
  // Id (lower-case bytes) -> the first entry of that id that is not a
  // dependency, made by order_steps for a table of entry_ids_count_ entries.
  std::unordered_map<std::string, uint32_t> entry_ids_;
  uint32_t entry_ids_count_ = 0;
  // Per make-table entry: its file number, -1 for none.
  std::vector<int32_t> entry_files_;
  // Steps in order of first appearance, and their numbers by key.
  std::vector<Step> steps_;
  std::map<XmlMakeStepKey, uint32_t> step_numbers_;
  std::vector<XmlMakeStepKey> build_order_;
  std::vector<XmlMakeStepKey> built_steps_;
};

// Products and dependencies described in XML: every element below node
// named "input" or "dependency" appends a dependency (its "idref" or its
// "href"), every "product" or "output" a product (its "id" and "href"),
// with "media-type", item and step -1. Files are %-decoded and made
// absolute against base_path (a path that begins with "http:" stays). A
// product without a file: E27006 (its id, else the node's "id"); a
// dependency with both or neither of file and idref: E27007 (the node's
// "id"); false, reported on error. Entries appended before a failure stay.
[[nodiscard]] bool f_collect_products_from_node(uint32_t node, const XmlParser& document,
                                                CombStorage<SXMProductDependency>& table,
                                                const String& base_path, Error& error);
// The same for the whole XML file at path; false when it cannot be loaded
// (the parser's own message).
[[nodiscard]] bool f_collect_products_from_file(const String& path,
                                                CombStorage<SXMProductDependency>& table,
                                                const String& base_path, Error& error);
