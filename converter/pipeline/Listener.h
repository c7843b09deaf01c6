// A listener of the version-8 listener chain.
//
// The content pipeline reads a content file one parse step at a time and
// hands every node of a step to its ten listeners in a fixed order (on_node);
// a listener that wants to act on the step as a whole records the node's
// index and sets its pending flag, and after the step the pipeline calls
// flush on every pending listener. The CSS listeners of the style-sheet
// processing implement this interface too.
//
// Ownership: listeners are members of the pipeline and are destroyed with
// it, never through a Listener pointer.
// Thread safety: a listener belongs to one parse thread.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"

class XmlNode;
class XmlParser;

class Listener : public Error {
 public:
  Listener() : nodes_(4) {}
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Slot 0: whether this listener has recorded work for flush.
  virtual bool is_pending() const { return pending_; }
  // Slot 1: sees one node of the step (index is its index in parser's node
  // store). True passes the node on to the next listener; false stops the
  // whole file. node_removed is one flag per node, false before the first
  // listener: a listener that deletes the node or takes it out of the
  // stream sets it, and later listeners may test it.
  virtual bool on_node(XmlParser& parser, XmlNode& node, uint32_t index, bool* node_removed) = 0;
  // Slot 2: does the deferred work on the recorded nodes and ends with
  // reset.
  virtual void flush(XmlParser& parser) = 0;

  // Clears the pending flag and empties the node list (freeing its teeth).
  void reset() {
    pending_ = false;
    nodes_.empty();
  }

 protected:
  ~Listener() override = default;

  bool pending_ = false;
  // Indexes of the nodes recorded for flush, in teeth of 16.
  CombStorage<uint32_t> nodes_;
};
