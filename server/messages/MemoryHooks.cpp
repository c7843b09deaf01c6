#include "server/messages/MemoryHooks.h"

bool isMemoryUnderLimit(int /*kind*/, int& usedKB) {
  usedKB = 0;
  return true;
}

bool canAllocateMoreMemory() {
  int usedKB = 0;
  return isMemoryUnderLimit(0, usedKB);
}
