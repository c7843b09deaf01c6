// An SVG resource that only wraps one raster picture is answered with the
// picture itself.
#pragma once

#include <cstddef>
#include <string>

// The href value of the first element inside the svg element when that
// element is an image ("svg:" prefixes ignored) and the whole text parses;
// false otherwise (out untouched).
bool svgSingleRasterImageURI(const char* svg, size_t length, std::string& out);
