// The skeleton page properties of fixed-layout pages, and the writing
// modes that make a version-8 book read right to left. Compile-time
// constants: nothing is built at load time.
#pragma once

#include <cstring>

namespace VLX {
namespace ReaderInternal {

inline constexpr const char FACING_PAGE_LEFT[] = "facing-page-left";
inline constexpr const char FACING_PAGE_RIGHT[] = "facing-page-right";
inline constexpr const char PAGE_SPREAD_LEFT[] = "page-spread-left";
inline constexpr const char PAGE_SPREAD_RIGHT[] = "page-spread-right";
inline constexpr const char LAYOUT_BLANK[] = "layout-blank";

// The version-8 document information's right-to-left writing modes.
struct Tavo8WritingModes {
  static constexpr const char kHorizontalRL[] = "horizontal-rl";
  static constexpr const char kVerticalRL[] = "vertical-rl";

  // The reading direction of a book's primary writing mode: 0 (right to
  // left) for either mode above, 1 otherwise (a null mode included).
  static int readingDirection(const char* mode) {
    if (!mode) return 1;
    return std::strcmp(mode, kHorizontalRL) == 0 || std::strcmp(mode, kVerticalRL) == 0 ? 0 : 1;
  }
};

}  // namespace ReaderInternal
}  // namespace VLX
