// PNG files of the viewer library's pixel buffers: 4 bytes per pixel, red,
// green, blue, then an unused byte, rows top to bottom without gaps.
#pragma once

#include <string>

// Writes the width x height buffer as an RGB PNG at path; false when the
// file cannot be written.
bool f_write_rgbx_png(const unsigned char* pixels, int width, int height, const std::string& path);

// Reads "A,B" into two integers in [low, high]; false for anything else.
bool f_parse_int_pair(const char* text, int low, int high, int& a, int& b);
