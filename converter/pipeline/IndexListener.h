// The index listener of the version-8 chain: index marks of the content become
// entries of the build's indexes. Until the index marks are built it passes
// every node on unchanged.
//
// Thread safety: one parse thread.
#pragma once

#include "Unicode/String.h"
#include "converter/pipeline/Listener.h"

class TavoGen;

class IndexListener : public Listener {
 public:
  explicit IndexListener(TavoGen* generator) : generator_(generator) {}
  ~IndexListener() override = default;

  bool is_pending() const override { return pending_; }
  bool on_node(XmlParser&, XmlNode&, uint32_t, bool*) override { return true; }
  void flush(XmlParser&) override { reset(); }
  TavoGen* generator() const { return generator_; }

 private:
  TavoGen* generator_;
};
