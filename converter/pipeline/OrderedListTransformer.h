// The ordered-list listener of the version-8 chain: records list starts,
// list ends and items, and numbers the items in its flush through a
// ListStateStack kept across steps and files.
//
// Failure: a list whose state cannot be stored sets the parser's memory
// error and failed(); the pipeline then stops the file.
// Thread safety: one parse thread.
#pragma once

#include "converter/pipeline/ListStateStack.h"
#include "converter/pipeline/Listener.h"

class OrderedListTransformer : public Listener {
 public:
  OrderedListTransformer() = default;
  ~OrderedListTransformer() override = default;

  bool is_pending() const override { return pending_; }
  bool on_node(XmlParser& parser, XmlNode& node, uint32_t index, bool* node_removed) override;
  void flush(XmlParser& parser) override;

  // True once a flush could not open a list; cleared by clear_failure.
  bool failed() const { return failed_; }
  void clear_failure() { failed_ = false; }

 private:
  ListStateStack stack_;
  bool failed_ = false;
};
