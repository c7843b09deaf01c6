// The FB2 import's stylesheets, style sheet and schemas, in the order in
// which they are searched by name. The texts are the files of
// converter/importers/fb2, embedded as they are.
#pragma once

#include <cstddef>

#include "converter/importers/VXMEntityResolver.h"

inline constexpr std::size_t kFB2EmbeddedTextCount = 15;
extern const VXMEmbeddedText kFB2EmbeddedTexts[kFB2EmbeddedTextCount];
