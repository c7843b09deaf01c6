// The region-magnification listener of the version-8 chain: magnification
// regions of fixed-layout pages. Until the regions are built it passes every
// node on unchanged.
//
// Thread safety: one parse thread.
#pragma once

#include "Unicode/String.h"
#include "converter/pipeline/Listener.h"

class TavoGen;

class RegionMagnificationListener : public Listener {
 public:
  explicit RegionMagnificationListener(TavoGen* generator) : generator_(generator) {}
  ~RegionMagnificationListener() override = default;

  void begin_file(const String& path) { path_ = path; }
  bool is_pending() const override { return pending_; }
  bool on_node(XmlParser&, XmlNode&, uint32_t, bool*) override { return true; }
  void flush(XmlParser&) override { reset(); }
  TavoGen* generator() const { return generator_; }
  const String& path() const { return path_; }

 private:
  TavoGen* generator_;
  String path_;
};
