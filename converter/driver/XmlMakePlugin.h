// The records and interfaces between the make engine and its plugins.
//
// The engine makes one plugin object per distinct plugin id, gives it an
// information sink, loads it, asks it for the products and dependencies of
// each of its process steps (collect_products) and later asks it to build
// them. No plugin runs an outside program.
//
// Ownership: the engine owns its plugins and the make table; a plugin only
// reads the input it is given and appends to the list it is given.
// Thread safety: the engine and its plugins run on the package driver's
// thread only.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Unicode/String.h"

class XmlMake;
class XmlParser;

// One entry of the make table.
struct SXMProductDependency {
  static constexpr int32_t kProduct = 0;     // a file a step makes
  static constexpr int32_t kPlainItem = 1;   // a manifest item no step makes
  static constexpr int32_t kDependency = 2;  // a file a step needs

  int32_t kind = kProduct;
  // Node of the manifest item in the package.
  int32_t item = -1;
  // Node of the step element in the item's work document; -1 for a plain
  // item.
  int32_t step = -1;
  // Product id, or for a dependency the id of the entry it needs.
  String id;
  // File path (a dependency that names an id has none).
  String href;
  String media_type;
};

// What the engine hands a plugin for one step; plugins only read it.
struct XmlMakePluginInput {
  // The work document that holds the step element.
  XmlParser* document = nullptr;
  // Node of the step element in document.
  uint32_t process = 0;
  int32_t reserved = -1;
  // Relative paths of a step are made absolute against this.
  String package_path;
  // Folder for intermediate products.
  String cache_folder;
  // For package queries.
  XmlMake* engine = nullptr;
};

class XmlMakePlugin {
 public:
  // Where a plugin reports; kinds 0 information, 1 warning, 2 error.
  class InfoSink {
   public:
    virtual ~InfoSink() = default;
    virtual void report_message(XmlMakePlugin* plugin, const XmlMakePluginInput* input,
                                int32_t kind, const String& text) = 0;
    // False asks the plugin to stop.
    virtual bool report_progress(XmlMakePlugin* plugin, const XmlMakePluginInput* input,
                                 uint32_t position) = 0;
    virtual void set_progress_range(XmlMakePlugin* plugin, const XmlMakePluginInput* input,
                                    uint32_t low, uint32_t high) = 0;
  };

  // Drops messages and ranges; progress always goes on.
  class FakeSink : public InfoSink {
   public:
    void report_message(XmlMakePlugin*, const XmlMakePluginInput*, int32_t,
                        const String&) override {}
    bool report_progress(XmlMakePlugin*, const XmlMakePluginInput*, uint32_t) override {
      return true;
    }
    void set_progress_range(XmlMakePlugin*, const XmlMakePluginInput*, uint32_t,
                            uint32_t) override {}
  };

  virtual ~XmlMakePlugin() = default;

  [[nodiscard]] virtual bool load() { return true; }
  [[nodiscard]] virtual bool unload() { return true; }
  // Appends the products and dependencies of the input's step to list.
  [[nodiscard]] virtual bool collect_products(const XmlMakePluginInput& input,
                                              CombStorage<SXMProductDependency>& list) = 0;
  virtual void before_build(const XmlMakePluginInput& input) { (void)input; }
  // Makes the products of the input's step.
  [[nodiscard]] virtual bool build(const XmlMakePluginInput& input) = 0;
  // sink may be null.
  virtual void set_info_sink(InfoSink* sink) = 0;
};
