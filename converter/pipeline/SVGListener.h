// The SVG listener of the version-8 chain: inline SVG elements become
// container flows. Until the SVG rewriting is built it passes every node on
// unchanged.
//
// Thread safety: one parse thread.
#pragma once

#include "Unicode/String.h"
#include "converter/pipeline/Listener.h"

class CSSTransformer;
class TavoGen;
class TavoGenProvider;

class SVGListener : public Listener {
 public:
  explicit SVGListener(TavoGenProvider* info, TavoGen* generator)
      : info_(info), generator_(generator) {}
  ~SVGListener() override = default;

  void begin_file(const String& path) { path_ = path; }
  // The CSS listener whose rules SVG styling uses.
  void set_css_transformer(CSSTransformer* css) { css_ = css; }
  CSSTransformer* css_transformer() const { return css_; }
  bool is_pending() const override { return pending_; }
  bool on_node(XmlParser&, XmlNode&, uint32_t, bool*) override { return true; }
  void flush(XmlParser&) override { reset(); }
  TavoGenProvider* info() const { return info_; }
  TavoGen* generator() const { return generator_; }
  const String& path() const { return path_; }

 private:
  TavoGenProvider* info_;
  TavoGen* generator_;
  String path_;
  CSSTransformer* css_ = nullptr;
};
