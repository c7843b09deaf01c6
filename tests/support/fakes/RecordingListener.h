// A listener of the version-8 chain that records what the chain does with
// it, for tests of the chain's driver and of listeners placed around it.
//
// on_node logs "on_node(INDEX, NAME, REMOVED)" (NAME: the node's text, the
// element name for an element) and records the index for flush when
// record_nodes is set; it answers false (stop the file) at stop_at, and
// sets the node-removed flag at remove_at. flush logs "flush(COUNT)" with
// the number of recorded nodes, then resets.
#pragma once

#include <cstdint>
#include <vector>

#include "Foundation/XmlParser.h"
#include "converter/pipeline/Listener.h"
#include "support/fakes/CallLog.h"

namespace fakes {

class RecordingListener : public Listener {
 public:
  explicit RecordingListener(CallLog& log) : log_(log) {}

  bool on_node(XmlParser&, XmlNode& node, uint32_t index, bool* node_removed) override {
    log_.add("on_node",
             {arg(index), arg(node.text), arg(node_removed != nullptr && *node_removed)});
    if (index == remove_at && node_removed != nullptr) *node_removed = true;
    if (record_nodes) {
      nodes_.push(index);
      pending_ = true;
    }
    return index != stop_at;
  }

  void flush(XmlParser&) override {
    log_.add("flush", {arg(nodes_.get_count())});
    recorded.clear();
    for (uint32_t i = 0; i < nodes_.get_count(); ++i) recorded.push_back(nodes_[i]);
    reset();
  }

  // Behaviour the test chooses.
  bool record_nodes = false;
  uint32_t stop_at = 0xFFFFFFFFu;
  uint32_t remove_at = 0xFFFFFFFFu;
  // The indexes the last flush saw.
  std::vector<uint32_t> recorded;

 private:
  CallLog& log_;
};

}  // namespace fakes
