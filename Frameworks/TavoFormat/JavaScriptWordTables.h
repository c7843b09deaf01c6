// The generated data behind JavaScriptWords.h (JavaScriptWordTables.cpp).
#pragma once

#include <cstdint>

#include "Foundation/TernaryTree.h"

// The texts of codes 0-320 one after the other (terminated after the last).
extern const char kgAllJsWordsText[2534];
// Code c's text is kgAllJsWordsText[offsets[c], offsets[c + 1]).
extern const uint16_t kgAllJsWordsOffsets[322];
// The spelling tree and the index of its root node.
extern const STernaryNode kgJsWordsTree[1772];
extern const uint16_t kgJsWordsRoot;
