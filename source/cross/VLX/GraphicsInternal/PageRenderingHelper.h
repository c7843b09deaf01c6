// Composes a rendered page image into the final page: the page pixels go
// inside the settings' margins (or, for a cover, centred), everything else
// is painted in the settings' background colour, and the result is put
// into the byte order the caller asked for. Also works out the page type
// of a fixed-layout page from its skeleton's page properties.
//
// Source images: `sourceWidth` × `sourceHeight` pixels of `bytesPerPixel`
// bytes (3 or 4), rows width × bytesPerPixel + 3 rounded down to a
// multiple of 4 bytes apart; a centred (cover) image is stored bottom-up.
// `sourceLength` is the number of bytes the caller has at `source`: a
// source shorter than its rows is refused, and nothing is read past it.
//
// Stateless; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "VLX/Graphics/IBitmap.h"
#include "VLX/Reader/IDocumentInfo.h"
#include "VLX/Reader/IDocumentPage.h"
#include "VLX/Reader/IRenderingSettings.h"
#include "VLX/ReaderInternal/IFragmentLoader.h"
#include "ZTM/Foundation/Rectangle.h"

namespace VLX {
namespace GraphicsInternal {

class PageRenderingHelper {
 public:
  // The bytes a source image of these sizes takes; 0 for bad sizes.
  static size_t sourceBytes(int sourceWidth, int sourceHeight, int bytesPerPixel);

  // Into the bitmap (columns and rows beyond the settings' size or the
  // bitmap's are left alone). False, with the pixels untouched, for a null
  // or short source, a source larger than the page, bytes per pixel other
  // than 3 or 4, or no memory.
  static bool renderPage(const unsigned char* source, size_t sourceLength,
                         Graphics::EColorByteOrder sourceOrder, int sourceWidth, int sourceHeight,
                         Graphics::IBitmap& bitmap, Graphics::EColorByteOrder targetOrder,
                         const Reader::IRenderingSettings& settings, int bytesPerPixel,
                         bool centered);
  // Onto a drawing context, limited to the clip rectangle. True without
  // drawing for an empty clip.
  static bool renderPage(const unsigned char* source, size_t sourceLength,
                         Graphics::EColorByteOrder sourceOrder, int sourceWidth, int sourceHeight,
                         Graphics::NativeGraphicsContext context, int clipX, int clipY,
                         int clipWidth, int clipHeight, const Reader::IRenderingSettings& settings,
                         int bytesPerPixel, bool centered);
  // Paints the margin bands of a single page, or of facing pages or a
  // spread (with the spine between facing pages), in the background colour.
  static void drawMargins(Graphics::NativeGraphicsContext context,
                          const Reader::IRenderingSettings& settings,
                          const ZTM::Foundation::Rectangle& clip, int top, int bottom, int left,
                          int right, unsigned int pageType);
  // The two halves of the gap between facing pages; (0, 0) otherwise.
  static std::pair<int, int> getSpineHalfs(unsigned int pageType,
                                           const Reader::IRenderingSettings& settings);

  static unsigned int getPageType(bool isCover, const Reader::IDocumentInfo& info,
                                  const ReaderInternal::IFragmentLoader* loader);
  // The page-type bits of one page property by the book's reading direction.
  static unsigned int getPageTypeFromMetadata(const Reader::IDocumentInfo& info,
                                              const std::string& property);
  // Resolves contradicting bits: both facing halves or facing and spread
  // give a single page; a blank page beside a facing half is aligned.
  static void processMangaPageTypeCombination(unsigned int& pageType);
};

}  // namespace GraphicsInternal
}  // namespace VLX
