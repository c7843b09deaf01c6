/*
 * Follows an img element from its src attribute to an embed index, a media item and that item's
 * file, converts the file's bytes and turns the pixel count into a weight. weight_of_node finds
 * the attribute and passes its text by reference to weight_of_uri, which looks in images_ first
 * and converts only on a miss. A conversion leaves its weight and type in images_. An early exit
 * with 0 is not recorded, so the same index is tried again when it next turns up.
 */
#include "converter/pipeline/ImageWeightMap.h"

#include <vector>

#include "Foundation/XmlParser.h"
#include "TavoFormat/BrevelUri.h"
#include "TavoFormat/MediaTypes.h"
#include "converter/pipeline/ImageUtils.h"
#include "converter/pipeline/MediaCollection.h"
#include "converter/pipeline/MediaText.h"
#include "platform/imagekit/Image.h"

using namespace media_internal;

namespace {

constexpr int32_t kDefaultDivisor = 512;

// The URI with its "mime" attribute set for an image-kit type (1 BMP,
// 2 GIF, 3 JPEG); other types leave it as it is.
void set_image_mime(String& src, uint32_t type) {
  if (type < 1 || type > 3) return;
  std::string text = utf8(src);
  const size_t query = text.find('?');
  if (query != std::string::npos) {
    // Mime pairs already there are dropped and the other pairs keep their order: x?mime=a&b=1
    // becomes x?b=1, and x?mime=a becomes x without a bare question mark.
    std::string kept;
    size_t at = query + 1;
    while (at <= text.size()) {
      size_t amp = text.find('&', at);
      if (amp == std::string::npos) amp = text.size();
      const std::string pair = text.substr(at, amp - at);
      if (!pair.empty() && pair.compare(0, 5, "mime=") != 0)
        kept += (kept.empty() ? "" : "&") + pair;
      at = amp + 1;
    }
    text = text.substr(0, query) + (kept.empty() ? "" : "?" + kept);
  }
  String out = from_utf8(text);
  if (URIGenerator::generateMimeType(out, type) != 0) return;  // src stays as it was
  src = out;
  src.select_all();
}

}  // namespace

uint32_t f_image_weight_of_bytes(const uint8_t* bytes, uint32_t length, int32_t type,
                                 int32_t divisor, int32_t height, int32_t width) {
  if (divisor == -1) divisor = kDefaultDivisor;
  if (divisor <= 0) return 0;
  // Two 32-bit sides multiplied in 64 bits cannot overflow, so only the quotient needs the clamp
  // at the end. With divisor 512, 600 x 800 gives 480000 / 512 = 937, the fraction dropped; fewer
  // than 512 pixels weigh 0.
  uint64_t h = static_cast<uint32_t>(height);
  uint64_t w = static_cast<uint32_t>(width);
  if (height == -1 || width == -1) {
    if (bytes == nullptr || length == 0) return 0;
    platform::Image image;
    if (!image.Decode(bytes, length, type == -1 ? 0 : type)) return 0;
    h = image.GetHeight();
    w = image.GetWidth();
  }
  const uint64_t weight = h * w / static_cast<uint64_t>(divisor);
  return weight > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(weight);
}

ImageWeightMap::ImageWeightMap(MediaCollection* media, int32_t limit_kb, bool keep_fitting_jpeg)
    : media_(media),
      size_limit_(f_image_size_limit(limit_kb < 0 ? 0 : static_cast<uint32_t>(limit_kb))),
      keep_fitting_jpeg_(keep_fitting_jpeg) {}

uint32_t ImageWeightMap::weight_of_node(XmlParser& parser, uint32_t node) {
  // A weigher replaces the checks below, even the one on the node's range; a negative result
  // counts as 0.
  if (weigher_) {
    const int32_t weight = weigher_(parser, node);
    return weight < 0 ? 0 : static_cast<uint32_t>(weight);
  }
  if (node >= parser.nb_nodes()) return 0;
  const XmlNode& element = static_cast<const XmlParser&>(parser).get_node(node);
  if (element.type != XmlNode::NODE_ELEMENT || !equals_nocase(utf8(element.text), "img")) return 0;
  const uint32_t attribute = parser.find_attribute_node(node, String("src"));
  if (attribute == XmlParser::kNoNode) return 0;
  XmlNode& src = parser.get_node(attribute);
  src.text.select_all();
  return weight_of_uri(src.text);
}

uint32_t ImageWeightMap::weight_of_uri(String& src) {
  src.select_all();
  const URIDataExtractor extractor(src);
  uint32_t index = 0;
  if (extractor.getURIType() != BrevelURIFormat::URI_EMBED ||
      extractor.getURIObjectIndex(index) != 0)
    return 0;
  ImgNode key;
  key.index = index;
  // ImgNode compares by index alone, so a second URI with the same index gets the stored weight
  // whatever its own mime says.
  const uint32_t found = images_.find(key);
  if (found != BinTree<ImgNode>::kNoNode) {
    const ImgNode& stored = images_.get_record(found);
    set_image_mime(src, stored.type);
    return stored.weight;
  }
  String mime;
  extractor.getMimeType(mime);
  if (!BrevelURIFormat::isValidURI(src) || !MediaFileUtils::is_supported_image_mime_type(mime))
    return 0;
  // Embed indexes count from 1 and items from 0: index 1 is item 0, and index 0 must stop here
  // before the subtraction wraps.
  if (media_ == nullptr || index == 0 || index > media_->get_item_count()) return 0;
  const SMediaReference item = media_->get_item(index - 1);
  // Placeholders are written from built-in data that is not measured here.
  if (item.placeholder) return 0;
  std::vector<uint8_t> bytes;
  if (!f_read_image_file(item.path, bytes)) return 0;
  int32_t type = 0;
  uint32_t height = 0xFFFFFFFFu;
  uint32_t width = 0xFFFFFFFFu;
  if (!f_convert_image_data(bytes, type, size_limit_, item.jpeg, scale_, &height, &width,
                            item.keep_transparent_gif, item.keep_small_png, keep_fitting_jpeg_))
    return 0;
  // A re-encoded image's size is not reported; the bytes are the encoder's
  // own, whole, so their header gives it without a second decode.
  if (height == 0xFFFFFFFFu || width == 0xFFFFFFFFu)
    (void)platform::f_read_image_size(bytes.data(), bytes.size(), width, height);
  // A side still unknown is 0xFFFFFFFF, which the cast turns into -1, so the bytes are decoded for
  // both sides.
  const uint32_t weight =
      f_image_weight_of_bytes(bytes.data(), static_cast<uint32_t>(bytes.size()), type, -1,
                              static_cast<int32_t>(height), static_cast<int32_t>(width));
  // The cache's private folder is made with the first cache file; the
  // build removes it after writing the media (f_remove_image_temp_dir).
  if (f_make_image_temp_dir() && f_store_image_cached(static_cast<int32_t>(index - 1), bytes, type))
    media_->add_temp_file(f_get_image_cache_path(static_cast<int32_t>(index - 1)));
  // Recorded even when no cache file could be stored, as the weight does not depend on it; the
  // type lets later hits rewrite their URI too.
  key.weight = weight;
  key.type = static_cast<uint32_t>(type);
  images_.insert(key);
  set_image_mime(src, key.type);
  return weight;
}
