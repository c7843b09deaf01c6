// The weight an img start tag adds to the run of text it stands in: the
// pixel count of the image as it will be written, divided by 512. The
// cutter emits a run that much sooner.
//
// The measuring comes with the media collection's image sizes; until then
// every node weighs 0 unless a weigher is set (the seam tests and tools
// use to give images fixed weights).
// Thread safety: one parse thread.
#pragma once

#include <cstdint>
#include <functional>

class MediaCollection;
class XmlParser;

class ImageWeightMap {
 public:
  // Weight of node of parser; its result is used as given.
  using Weigher = std::function<int32_t(XmlParser& parser, uint32_t node)>;

  ImageWeightMap(MediaCollection* media, int32_t image_size_limit, bool fixed_layout)
      : media_(media), image_size_limit_(image_size_limit), fixed_layout_(fixed_layout) {}

  // The weight of the start tag at node (the cutter passes 1).
  int32_t weight_of_node(XmlParser& parser, uint32_t node) const {
    return weigher_ ? weigher_(parser, node) : 0;
  }
  void set_weigher(Weigher weigher) { weigher_ = std::move(weigher); }

  MediaCollection* media() const { return media_; }
  int32_t image_size_limit() const { return image_size_limit_; }
  bool fixed_layout() const { return fixed_layout_; }

 private:
  MediaCollection* media_;
  int32_t image_size_limit_;
  bool fixed_layout_;
  Weigher weigher_;
};
