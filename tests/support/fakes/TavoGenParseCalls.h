// What the generator's parse-time stand-in (TavoGenParseStandIn.cpp)
// records while the generator's build class is not written: the page
// breaks and external anchors the version-7 builder hands on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TavoGen;

namespace fakes {

struct RecordedPageBreak {
  TavoGen* generator;
  uint32_t position;
  uint8_t flag;
};

struct RecordedExternalAnchor {
  TavoGen* generator;
  uint32_t offset;
  std::string name;  // UTF-8
};

// Every call so far, in call order (one parse thread; no lock).
std::vector<RecordedPageBreak>& recorded_page_breaks();
std::vector<RecordedExternalAnchor>& recorded_external_anchors();

}  // namespace fakes
