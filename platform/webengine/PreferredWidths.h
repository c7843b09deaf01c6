// Preferred widths kept while a layout pass lasts.
//
// A block's preferred widths (the shrink-to-fit widths of its content) are
// worked out from its whole subtree; boxes that ask for them at every level
// (ruby runs, inline-blocks in inline-blocks) would walk the subtree again
// at each level. Within one pass a block keeps what it worked out until
// something it reads changes: a text below it collapsed or shaped again, a
// ruby run's hang sides (dropped for the blocks that hold the change), or
// the render tree or a style (dropped everywhere). Outside a pass nothing is
// kept. Builds with assertions work the widths out again on every use of a
// kept value and stop when the two differ. Each thread has its own passes.
#pragma once

namespace WebCore {

class RenderObject;

// One layout pass, from its construction to its destruction: what was kept
// before it is dropped. Passes may nest (a child frame laid out inside its
// parent's pass).
class PreferredWidthsPass {
 public:
  PreferredWidthsPass();
  ~PreferredWidthsPass();
  PreferredWidthsPass(const PreferredWidthsPass&) = delete;
  PreferredWidthsPass& operator=(const PreferredWidthsPass&) = delete;
};

// What the preferred widths of the blocks holding o read changed at o.
void preferredWidthsChangedAt(const RenderObject* o);
// The render tree or a style changed: nothing kept holds.
void preferredWidthsChangedEverywhere();
// A block of an orthogonal writing mode was laid out to measure it: the
// widths being worked out are not kept.
void noteMeasuredAcross();

}  // namespace WebCore
