// The memory-limit hooks the server hands to the web engine. This build has
// no memory probe: memory is reported as 0 KB used and never short.
#pragma once

// Sets usedKB to 0 and returns true; kind is unused.
bool isMemoryUnderLimit(int kind, int& usedKB);
// The engine's image-frame memory test: isMemoryUnderLimit's answer.
bool canAllocateMoreMemory();
