// The weight an img element adds to the run of text it stands in: the
// pixel count of the image as it will be written, divided by 512. The
// cutter emits a run that much sooner.
//
// To know the pixel count the image is converted as the media record
// writer will convert it; the converted bytes are kept in the image cache
// (f_store_image_cached) so that the writer does not convert it again, and
// the weight is remembered per embed index, so an image is converted at
// most once per map.
//
// A weigher may be set instead (tests and tools give images fixed
// weights that way).
// Ownership: the media collection is not owned.
// Thread safety: one parse thread (the version-8 fragmentor's).
#pragma once

#include <cstdint>
#include <functional>

#include "Foundation/BinTree.h"
#include "Unicode/String.h"

class MediaCollection;
class XmlParser;

// One measured image: its embed index (the tree's key), weight and the
// converted image type (0 when it was not converted).
struct ImgNode {
  uint32_t index = 0;
  uint32_t weight = 0;
  uint32_t type = 0;
  int compare(const ImgNode& other) const {
    return index < other.index ? -1 : index > other.index ? 1 : 0;
  }
};

// height x width / divisor (divisor -1: 512); when height or width is -1
// the bytes are decoded (as type, or detected when type is -1) for both.
// 0 when they cannot be decoded.
uint32_t f_image_weight_of_bytes(const uint8_t* bytes, uint32_t length, int32_t type,
                                 int32_t divisor, int32_t height, int32_t width);

class ImageWeightMap {
 public:
  // Weight of node of parser; its result is used as given.
  using Weigher = std::function<int32_t(XmlParser& parser, uint32_t node)>;

  // limit_kb: the image size limit in KB (64 gives 64512 bytes, 0 none);
  // keep_fitting_jpeg: the build's fixed-layout setting. The image cache's
  // folder is made with the first cache file when no prefix is set.
  ImageWeightMap(MediaCollection* media, int32_t limit_kb, bool keep_fitting_jpeg);
  ImageWeightMap(const ImageWeightMap&) = delete;
  ImageWeightMap& operator=(const ImageWeightMap&) = delete;

  // The weight of an img element with a src attribute; 0 for any other
  // node.
  uint32_t weight_of_node(XmlParser& parser, uint32_t node);
  // The weight of the image an embed URI names; may rewrite the MIME type
  // inside src to that of the converted image. 0 for anything else.
  uint32_t weight_of_uri(String& src);
  void set_weigher(Weigher weigher) { weigher_ = std::move(weigher); }

  MediaCollection* media() const { return media_; }
  uint32_t size_limit() const { return size_limit_; }
  bool keep_fitting_jpeg() const { return keep_fitting_jpeg_; }

 private:
  MediaCollection* media_;
  uint32_t size_limit_;
  BinTree<ImgNode> images_{8};
  bool scale_ = true;
  bool keep_fitting_jpeg_;
  Weigher weigher_;
};
