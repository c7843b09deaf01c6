// What the generator stand-in records (TavoGenStandIn.cpp).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "ParsePhaseFakes.h"

namespace phasetest {

struct GenerateLog {
  std::mutex mutex;
  std::vector<std::string> calls;  // guarded by mutex
  int32_t result = 0;              // what generate answers
};

GenerateLog& generate_log();

}  // namespace phasetest
