// The second listener of the version-8 chain: finds elements a rule names
// (element name and namespace prefix) and hands each to the rule's
// modifier in its flush. The one rule turns qlv:pagebreak into the
// version-8 page break (a div carrying data-NrvnPageBreak="always").
//
// Thread safety: one parse thread.
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/CombStorage.h"
#include "Unicode/String.h"
#include "converter/pipeline/Listener.h"

class TagModifier {
 public:
  virtual ~TagModifier() = default;
  // Rewrites the recorded element node of parser; true on success.
  [[nodiscard]] virtual bool modify(XmlParser& parser, uint32_t node) = 0;
};

// Replaces the element by the version-8 page break, at its place among
// the nodes of the step.
class PageBreakTransformer : public TagModifier {
 public:
  [[nodiscard]] bool modify(XmlParser& parser, uint32_t node) override;
};

class TagTransformer : public Listener {
 public:
  struct NodeIds {
    uint32_t node = 0;
    uint32_t rule = 0;
  };

  // The rule ("pagebreak", "qlv", a PageBreakTransformer).
  TagTransformer();
  ~TagTransformer() override = default;

  bool is_pending() const override { return pending_; }
  // Records element starts named by the rule whose prefix is the rule's;
  // always true.
  bool on_node(XmlParser& parser, XmlNode& node, uint32_t index, bool* node_removed) override;
  void flush(XmlParser& parser) override;

 private:
  String name_;
  String prefix_;
  std::unique_ptr<TagModifier> modifier_;
  CombStorage<NodeIds> recorded_;
};
