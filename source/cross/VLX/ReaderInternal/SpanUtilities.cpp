/*
 * Converts between position ids and fractions of the book's length. One direction divides a
 * distance by the maximum; the other multiplies, clamps the target to the book and, given an
 * iterator, moves it to a word edge. That iterator is left wherever the search ended.
 */
#include "VLX/ReaderInternal/SpanUtilities.h"

#include <cmath>
#include <cstdint>

#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderInternal/PositionUtils.h"

namespace VLX {
namespace ReaderInternal {

using Reader::kInvalidPositionId;
using Reader::Position;

namespace {

// Valid spans lie in [-1, 1], so this value cannot be mistaken for one.
constexpr float kNoSpan = -1.1f;

long long idOf(const Position& p) {
  return p.getData().getInt64();
}

// A float value truncated toward zero into 64 bits, held inside the range
// (2^63 itself has no 64-bit signed value).
long long truncate(float value) {
  // Converting a float outside the 64-bit range is undefined, so the limits are caught first.
  if (value >= 9.2233720368547758e18f) return INT64_MAX;
  if (value <= -9.2233720368547758e18f) return INT64_MIN;
  return static_cast<long long>(value);
}

}  // namespace

float SpanUtilities::getSpanForRange(const Position& start, const Position& end,
                                     const Position& max) {
  const long long s = idOf(start), e = idOf(end), m = idOf(max);
  // Also keeps the division below from having a zero divisor.
  if (m <= 0) return kNoSpan;
  if (s < 0 || s > m) return kNoSpan;
  if (e < 0 || e > m) return kNoSpan;
  if (start == kInvalidPositionId || end == kInvalidPositionId) return kNoSpan;
  return static_cast<float>(e - s) / static_cast<float>(m);
}

Position SpanUtilities::addSpanToPositionId(const Position& position, float& fraction,
                                            const Position& max, Reader::IWordIterator* words) {
  const long long p = idOf(position), m = idOf(max);
  if (m <= 0 || p < 0 || p > m) return kInvalidPositionId;
  if (position == kInvalidPositionId) return position;
  // Written as a negated range test so that a not-a-number fraction fails too.
  if (!(fraction >= -1.0f && fraction <= 1.0f)) return kInvalidPositionId;
  if (fraction == 0.0f) return position;

  const float product = static_cast<float>(m) * fraction;
  const long long delta = truncate(product);
  // p and delta both lie within [-m, m], so the sum is taken without
  // overflow by clamping first.
  long long target = delta > m - p ? m : p + delta;
  // With max 1000, position 200 and fraction -0.5, the target is 200 - 500 = -300, which becomes
  // 0.
  if (target < 0) target = 0;
  const Position targetPosition = PositionUtils::createPosition(target);
  if (!words) return targetPosition;

  words->gotoPositionId(targetPosition);
  // No word at the target: fall back to the last one. If that is null as well, there are no words.
  if (words->isNull()) {
    words->last();
    if (words->isNull()) return kInvalidPositionId;
    return words->getItem().getEndId();
  }
  if (fraction < 0.0f) {
    const Position start = words->getItem().getId();
    return start < position ? start : kInvalidPositionId;
  }
  // From position 10 with target 25, a word starting at 30 is too far; the one before, 20 to 24,
  // gives 24.
  if (words->getItem().getId() > targetPosition) {
    words->previous();
    if (words->isNull()) return kInvalidPositionId;
  }
  const Reader::IWord& word = words->getItem();
  return word.getId() >= position ? word.getEndId() : kInvalidPositionId;
}

}  // namespace ReaderInternal
}  // namespace VLX
