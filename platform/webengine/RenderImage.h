// The replaced elements of HTML: img (RenderImage, sized by its picture
// unless its style sizes it), video, audio, object and embed (empty boxes of
// the default object size: no media is played and no plug-in runs), canvas
// (an empty box of its bitmap's size: no script draws in it).
//
// An image that does not load or decode shows its alt text instead: inline,
// as a small icon and the text; as a block of the text when it is a block.
// Without alt text a broken image is the 16 x 16 icon's box, an img without
// a source or with an empty alt takes no room (unless its style sizes it).
#pragma once

#include <memory>
#include <string>

#include "platform/webengine/RenderBlock.h"

namespace WebCore {

class Document;
class Element;

class RenderImage final : public RenderReplaced {
 public:
  // A picture of that intrinsic size; broken: no picture (no intrinsic
  // ratio), and brokenIcon: it failed to load, so the icon of a broken
  // picture shows (framed when the box is larger than the icon).
  RenderImage(Node* node, std::shared_ptr<const RenderStyle> style, float intrinsicWidth,
              float intrinsicHeight, bool broken, bool brokenIcon = false);
  // A loaded picture of that natural size (an SVG picture may lack one).
  RenderImage(Node* node, std::shared_ptr<const RenderStyle> style, const NaturalSize& natural);
  const char* renderName() const override { return "RenderImage"; }
  bool isBroken() const { return broken_; }
  // A block-level picture that failed to load stands as the block of its
  // alt text would: its width fills the containing block.
  bool fillsWhenWidthIsAuto() const override;
  bool showsBrokenIcon() const { return brokenIcon_; }
  // An img without a source (or with no picture yet) that its style sizes
  // shows a frame in its content box, as browsers show it.
  bool showsEmptyFrame() const;
  // A picture that no element names (a list item's marker): its absolute
  // URL; empty for an element's picture.
  const std::string& sourceURL() const { return sourceURL_; }
  void setSourceURL(std::string url) { sourceURL_ = std::move(url); }

 private:
  bool broken_, brokenIcon_;
  std::string sourceURL_;
};

// The side of the icon of a broken picture.
constexpr float kBrokenImageIconSize = 16;

// Whether o is a picture that failed to load whose style gives it its size
// (both lengths, or one and a ratio): it then shows a frame of its alt text
// in its content box instead of standing as the icon's box.
bool brokenPictureSizedByStyle(const RenderObject& o);

// A video, audio, object or embed box: its default size, no ratio; a
// canvas: its bitmap's size and ratio.
class RenderEmbeddedObject final : public RenderReplaced {
 public:
  RenderEmbeddedObject(Node* node, std::shared_ptr<const RenderStyle> style, float width,
                       float height, const char* name, bool hasAspectRatio = false)
      : RenderReplaced(node, std::move(style), width, height, hasAspectRatio), name_(name) {}
  const char* renderName() const override { return name_; }

 private:
  const char* name_;
};

// The size of a picture's bytes, through the image kit (an SVG picture's
// from its root), as its EXIF orientation turns it unless oriented is
// false: false for bytes neither reads and for sizes past the kit's pixel
// limit.
bool imageIntrinsicSize(std::string_view bytes, int& width, int& height, bool oriented = true);
// Whether the pictures of an element of that style are turned as their
// EXIF orientation says (image-orientation: from-image).
bool picturesOriented(const RenderStyle& style);

// A picture that no element names (a list marker's, generated content's):
// the address a style gives, completed against the document, and its
// natural size (a raster's pixels, an SVG picture's own lengths and ratio),
// when it has loaded and reads as a picture; false otherwise.
bool loadUnnamedPicture(Document* document, const String& address, std::string& url,
                        NaturalSize& size, bool oriented = true);

// The renderer of an img, video, audio, canvas, object or embed element (with its
// alt text, for an image that did not load); null when the element is not
// one of them, or is an object with fallback content (its content shows
// instead). hidden: the element shows nothing at all (audio without
// controls, embed without a source). made counts the renderers made below
// the one returned.
RenderObject* createReplacedRenderer(Element& element,
                                     const std::shared_ptr<const RenderStyle>& style,
                                     Document& document, bool inlineLevel, bool& hidden,
                                     size_t& made);

}  // namespace WebCore
