// Unsharp-mask sharpening of 8-bit grey images in place, over the
// recursive Gaussian blur of Young and van Vliet. Each call works on its
// own copy and keeps no state; any thread may sharpen distinct images.
//
// A pixel whose difference d from the blurred image lies within
// -threshold..threshold keeps its value; any other moves by (d - threshold)
// or (d + threshold) times the amount, clamped to 0..255.
#pragma once

#include <cstdint>

// Fixed point: Q15 coefficients and Q7 samples, sigma = radius, rows stride
// bytes apart (width pixels of each are sharpened). The blur runs over the
// rows, then over the columns in strips of about 65536 / height rows, each
// column filtered as in one pass over all its rows.
// Nothing for a null image, a width or height that is not positive, a
// stride below the width, a negative radius, or when the working image
// cannot be allocated.
void folioLensImageUtility_SharpenOptimized(uint8_t* pixels, int32_t width, int32_t height,
                                            int32_t stride, int32_t radius, float amount,
                                            int32_t threshold);

// Double precision over whole rows and columns, mirrored over trunc(sigma)
// samples at both ends. Where the stride is the width and sigma is the
// radius, the fixed-point form's blur is within 1 of this one's at radius 1
// (from radius 2 on its truncated Q15 coefficients put it further off), so
// the two results are within 1 there for amounts up to 1, and within the
// amount rounded up above that. Nothing for the invalid images above or a
// negative sigma.
void folioLensImageUtility_Sharpen(uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                                   double sigma, double amount, double threshold);
