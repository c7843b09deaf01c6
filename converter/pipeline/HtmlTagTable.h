// The HTML cleaner's tag tables: per word of the tag and attribute word
// tree its lower-case name and a 16-bit entry (the tag class in the low
// 5 bits, then the flags), the may-contain and close-through rows per class
// as bit sets of classes, and the head, block and unhyphenated tag lists.
//
// Thread safety: constant data.
#pragma once

#include <cstdint>

struct HtmlTagInfo {
  const char* name;  // the lower-case form the cleaner writes
  uint16_t entry;
};

inline constexpr uint32_t kHtmlTagCount = 327;  // id 0 (unknown) and 1 to 326
inline constexpr uint32_t kHtmlTagClassCount = 20;
inline constexpr uint32_t kHtmlHeadTagCount = 5;
inline constexpr uint32_t kHtmlBlockTagCount = 18;
inline constexpr uint32_t kHtmlUnhyphenatedTagCount = 16;

inline constexpr uint16_t kHtmlTagClassMask = 0x1F;
inline constexpr uint16_t kHtmlTagIsTag = 1u << 5;
inline constexpr uint16_t kHtmlTagIsAttribute = 1u << 6;
inline constexpr uint16_t kHtmlTagImplicitEnd = 1u << 7;
inline constexpr uint16_t kHtmlTagEmpty = 1u << 8;

// Classes the cleaner's rules name.
inline constexpr uint32_t kHtmlClassDefinitionList = 10;  // dl
inline constexpr uint32_t kHtmlClassDefinitionItem = 11;  // dt, dd

// Ids the cleaner's rules name.
inline constexpr uint16_t kHtmlIdHtml = 1;
inline constexpr uint16_t kHtmlIdBody = 2;
inline constexpr uint16_t kHtmlIdHead = 6;
inline constexpr uint16_t kHtmlIdP = 31;
inline constexpr uint16_t kHtmlIdDiv = 36;
inline constexpr uint16_t kHtmlIdUl = 38;
inline constexpr uint16_t kHtmlIdOl = 39;
inline constexpr uint16_t kHtmlIdA = 48;
inline constexpr uint16_t kHtmlIdScript = 49;

extern const HtmlTagInfo kHtmlTagTable[kHtmlTagCount];
// Bit c set: a start tag of class c may stand inside an open element of the
// row's class.
extern const uint32_t kHtmlMayContain[kHtmlTagClassCount];
// Bit c set: the search for a tag of the row's class may pass (and close) an
// open element of class c.
extern const uint32_t kHtmlCloseThrough[kHtmlTagClassCount];
extern const uint16_t kHtmlHeadTags[kHtmlHeadTagCount];
extern const uint16_t kHtmlBlockTags[kHtmlBlockTagCount];
extern const uint16_t kHtmlUnhyphenatedTags[kHtmlUnhyphenatedTagCount];

// The entry of an id; 0 for ids outside the table.
inline uint16_t f_html_tag_entry(uint32_t id) {
  return id < kHtmlTagCount ? kHtmlTagTable[id].entry : 0;
}
inline uint32_t f_html_tag_class(uint32_t id) {
  return f_html_tag_entry(id) & kHtmlTagClassMask;
}
inline bool f_html_tag_has(uint32_t id, uint16_t flag) {
  return (f_html_tag_entry(id) & flag) != 0;
}
