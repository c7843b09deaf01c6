// The third listener of the version-8 chain: takes every node and does
// nothing with it (the place is kept in the chain's order).
#pragma once

#include "converter/pipeline/Listener.h"

class MetadataListener : public Listener {
 public:
  ~MetadataListener() override = default;
  bool is_pending() const override { return false; }
  bool on_node(XmlParser&, XmlNode&, uint32_t, bool*) override { return true; }
  void flush(XmlParser&) override {}
};
