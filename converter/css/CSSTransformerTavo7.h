// The version-7 CSS listener of the content pipeline: marks the elements
// that the prepared style parser's display:none styles hide, each with the
// attribute data-NrvnRemoved="tavo7" (added as its last attribute when the
// step is flushed). The styles it pushes stay on the engine's stack.
//
// The pipeline sets the engine before each document: the content
// assembler's engine when its hidden flag is set, else null (the listener
// then does nothing).
// Thread safety: one parse thread.
#pragma once

#include <cstdint>

#include "converter/pipeline/Listener.h"

class CSSParser;

class CSSTransformerTavo7 : public Listener {
 public:
  CSSTransformerTavo7() = default;

  void set_engine(CSSParser* engine) { engine_ = engine; }
  CSSParser* get_engine() const { return engine_; }

  // Always true: the node goes on.
  bool on_node(XmlParser& parser, XmlNode& node, uint32_t index, bool* node_removed) override;
  void flush(XmlParser& parser) override;

 private:
  CSSParser* engine_ = nullptr;
};
