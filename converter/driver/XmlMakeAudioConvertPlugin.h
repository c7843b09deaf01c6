// The make plugin "audio-convert": a step's "href" names an audio source;
// the step depends on it and produces the same file with the suffix "ogg"
// (media type "audio/mpeg"). No conversion is run: build succeeds without
// making a file.
//
// Thread safety: the package driver's thread only.
#pragma once

#include "converter/driver/XmlMakePlugin.h"

class XmlMakeAudioConvertPlugin : public XmlMakePlugin {
 public:
  // False when the step's "href" or "id" is empty; else appends the
  // dependency on the source and the product.
  [[nodiscard]] bool collect_products(const XmlMakePluginInput& input,
                                      CombStorage<SXMProductDependency>& list) override;
  // Sets the sink's progress range to the source file's size (0 when it
  // cannot be measured), the source made absolute against the package.
  void before_build(const XmlMakePluginInput& input) override;
  [[nodiscard]] bool build(const XmlMakePluginInput& input) override;
  // Kept as given; may be null.
  void set_info_sink(InfoSink* sink) override { sink_ = sink; }

 private:
  InfoSink* sink_ = nullptr;
};
