// One entry of the CSS parse cache: a style-sheet file already parsed in
// this build, with the rules it brought (its imports' included, in parse
// order) and its class names with their order numbers.
//
// The cache (BinTree<CssNode>) is owned by whoever passed it to the
// engines; the engines read and fill it only under the process-wide CSS
// lock (gCssCacheLock), but for a cache private to one engine
// (CSSParser::set_cache_private), which it reads without the lock. Entries are never changed once
// inserted, but for an entry that is not whole, which the next read of its sheet replaces. The
// rules an entry holds have no owner: an engine that copies them makes itself their owner.
#pragma once

#include <map>

#include "Foundation/CombStorage.h"
#include "Unicode/String.h"
#include "converter/css/CSSRule.h"

struct CssNode {
  String path;
  CombStorage<CSSRule> rules;
  std::map<String, int> classes;
  // False for a copy that could not be made whole (memory ran out): such an
  // entry is not served, the sheet is read again.
  bool whole = true;

  CssNode() = default;
  CssNode(const CssNode& other);
  CssNode& operator=(const CssNode& other);

  // Order of the cache: by path, compared exactly (case counts).
  int compare(const CssNode& other) const;
};
