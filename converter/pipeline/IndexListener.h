// The index listener of the version-8 chain: dictionary index markup (the
// "idx" and "tei-ms" namespaces) cannot be carried by version 8, so such a
// node is stopped here (warning 26001 on the build) and reaches no later
// listener.
//
// Ownership: the generator is the build's (may be null: no report).
// Thread safety: one parse thread.
#pragma once

#include <cstdint>

#include "converter/pipeline/Listener.h"

class Error;
class TavoGen;
class XmlNode;
class XmlParser;

class IndexListener : public Listener {
 public:
  // Version 8 does not carry dictionary indexes (on the generator).
  static constexpr int32_t kWarnIndexMarkup = 26001;

  explicit IndexListener(TavoGen* generator);
  ~IndexListener() override = default;

  bool is_pending() const override { return pending_; }
  // True passes the node on; an index node gets warning 26001 (when a
  // generator is set) and false.
  bool on_node(XmlParser& parser, XmlNode& node, uint32_t index, bool* node_removed) override;
  // Nothing is ever recorded: clears the pending flag.
  void flush(XmlParser&) override { reset(); }

  // True for a node that is not deleted and whose namespace prefix is
  // "idx" or "tei-ms" (whole, ASCII case ignored). The source packer uses
  // the same test.
  static bool is_index_node(XmlParser& parser, XmlNode& node);

  TavoGen* generator() const { return generator_; }
  // Where warning 26001 goes (the generator by default; null: nowhere).
  void set_report_target(Error* target) { target_ = target; }

 private:
  TavoGen* generator_;
  Error* target_;
};
