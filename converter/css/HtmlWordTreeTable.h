// The constant table behind HtmlWordTree.h: 1499 nodes, root at node 673.
// Internal to converter/css.
#pragma once

#include <cstdint>

#include "converter/css/HtmlWordTree.h"

inline constexpr uint32_t kHtmlWordNodeCount = 1499;
extern const HtmlWordNode kHtmlWordNodes[kHtmlWordNodeCount];
extern const uint32_t kHtmlWordRoot;
