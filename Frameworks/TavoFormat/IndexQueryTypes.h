// Kinds of the index query engine: the step kinds every evaluation takes and
// the kinds of request elements. Entry numbers are cross-link numbers of the
// main table (Index::make_xlink); 0xFFFFFFFF is before the first entry (the
// "none" answer walking backward), 0xFFFFFFFE after the last (the "none"
// answer walking forward); they compare unsigned.
#pragma once

#include <cstdint>

// The kind of a step.
enum EMSQLOPType : int32_t {
  MSQL_FIND = 0,  // the first matching entry whose number is at least a target
  MSQL_NEXT = 1,  // the next matching entry after the current one
  MSQL_PREV = 2,  // the previous matching entry before the current one
};

// The kind of a request element; each negatable kind has its negation at
// the next value.
enum MSQLRequestOperation : int32_t {
  MSQL_OR = 0,
  MSQL_AND = 1,
  MSQL_AND_BULLET = 2,   // WHERE condition (left) and bullet condition (right)
  MSQL_BULLET_ONLY = 3,  // a bullet condition without WHERE; always last
  MSQL_NOT = 4,          // an argument of push_operator only; never stored
  MSQL_IN_TABLE = 5,
  MSQL_NOT_IN_TABLE = 6,
  MSQL_KEY_LIST = 7,
  MSQL_NOT_KEY_LIST = 8,
  MSQL_LIKE = 9,
  MSQL_NOT_LIKE = 10,
  MSQL_ANAGRAM = 11,
  MSQL_NOT_ANAGRAM = 12,
  MSQL_IS_NULL = 13,
  MSQL_IS_NOT_NULL = 14,
  MSQL_EQU = 15,
  MSQL_NOT_EQU = 16,
  MSQL_EVERYTHING = 17,
  MSQL_NOTHING = 18,
};

constexpr uint32_t kEntryBeforeFirst = 0xFFFFFFFFu;
constexpr uint32_t kEntryAfterLast = 0xFFFFFFFEu;

// Work done by the query step functions, for tests and diagnostics: entries
// examined one by one, key searches that moved a walk (jumps), and codes of
// entry lists decoded by the complement walks.
struct SQueryStepCounts {
  uint64_t examined = 0;
  uint64_t searches = 0;
  uint64_t codes = 0;
};

// The "none" answer of a step kind.
inline uint32_t f_msql_none(EMSQLOPType step) {
  return step == MSQL_PREV ? kEntryBeforeFirst : kEntryAfterLast;
}
