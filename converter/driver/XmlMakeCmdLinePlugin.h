// The command-line make plugin ("cmd:" ids). This platform runs no outside
// program: the plugin keeps nothing, and collecting and building fail. (The
// engine refuses "cmd:" ids before making one, with E27020.)
#pragma once

#include "converter/driver/XmlMakePlugin.h"

class XmlMakeCmdLinePlugin : public XmlMakePlugin {
 public:
  // The command text after "cmd:"; ignored.
  void set_command(const String& command) { (void)command; }
  [[nodiscard]] bool collect_products(const XmlMakePluginInput& input,
                                      CombStorage<SXMProductDependency>& list) override {
    (void)input;
    (void)list;
    return false;
  }
  [[nodiscard]] bool build(const XmlMakePluginInput& input) override {
    (void)input;
    return false;
  }
  void set_info_sink(InfoSink* sink) override { (void)sink; }
};
