// The SVG-reader seam: where the viewer library, which can read SVG images,
// tells the framework's image sniffing how to ask it about one.
//
// The seam is a shared library of its own (libvlx_svg_seam) below the
// framework and the viewer library: a process holding both, each linked
// with its own static copy of the framework, still has one seam, so the
// reader the viewer library installs is the one the framework asks.
//
// Threads: none of this is locked; the reader is installed when the viewer
// library is loaded, before images are read.
#pragma once

namespace VLX {
namespace Reader {
class IResourceProvider;
}

namespace GraphicsInternal {

// Reads an SVG image's pixel size: false unless the bytes are an SVG
// image; on true, width and height hold its size.
using SVGImagePropertiesReader = bool (*)(const unsigned char* data, int length, int& width,
                                          int& height, const Reader::IResourceProvider* provider);

// Installs (or, with null, removes) the SVG reader.
void setSVGImagePropertiesReader(SVGImagePropertiesReader reader);
// The installed reader, or null when there is none.
SVGImagePropertiesReader getSVGImagePropertiesReader();

}  // namespace GraphicsInternal
}  // namespace VLX
