// The anchors handed to TavoGen::add_anchor while the generator's build
// class is not written (TavoGenAnchorStandIn.cpp records them), for tests
// of the producers that add anchors.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "converter/generator/TavoGen.h"

namespace fakes {

struct RecordedAnchor {
  TavoGen* generator;
  std::string reference;
  SAnchorRecord record;
};

// Every anchor recorded so far, in call order; lock anchor_lock() around use.
std::vector<RecordedAnchor>& recorded_anchors();
std::mutex& anchor_lock();

}  // namespace fakes
