#include "platform/webengine/PreferredWidths.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/webengine/RenderBlock.h"

namespace WebCore {

namespace {

// Pass numbers are unique in the process, so that a tree laid out on one
// thread and later on another never finds a number of the other thread's
// still kept; each thread has its own current pass and count of open
// passes.
std::atomic<unsigned long long> g_lastPass{0};
thread_local unsigned long long g_pass = 0;
thread_local int g_openPasses = 0;
// Blocks of an orthogonal writing mode laid out to measure them: widths
// worked out from such a layout are not kept (the layout's state moves
// between measures).
thread_local unsigned long long g_measuredAcross = 0;

unsigned long long newPass() {
  return g_lastPass.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

PreferredWidthsPass::PreferredWidthsPass() {
  ++g_openPasses;
  g_pass = newPass();
}

PreferredWidthsPass::~PreferredWidthsPass() {
  --g_openPasses;
}

void preferredWidthsChangedAt(const RenderObject* o) {
  if (g_openPasses == 0) return;
  // Every block above a block that keeps nothing keeps nothing either:
  // keeping its widths made it ask the blocks below it first.
  for (; o; o = o->parent()) {
    if (!o->isRenderBlock()) continue;
    const RenderBlock* block = static_cast<const RenderBlock*>(o);
    if (block->keptPass_ != g_pass) return;
    block->keptPass_ = 0;
  }
}

void noteMeasuredAcross() {
  ++g_measuredAcross;
}

void preferredWidthsChangedEverywhere() {
  if (g_openPasses > 0) g_pass = newPass();
}

void RenderBlock::preferredWidths(float& minWidth, float& maxWidth) const {
  if (g_openPasses > 0 && keptPass_ == g_pass) {
    minWidth = keptMin_, maxWidth = keptMax_;
#ifndef NDEBUG
    float mn = 0, mx = 0;
    computePreferredWidths(mn, mx);
    if (mn != minWidth || mx != maxWidth) {
      std::fprintf(stderr, "kept preferred widths of %s went stale: %g %g, now %g %g\n",
                   renderName(), minWidth, maxWidth, mn, mx);
      std::abort();
    }
#endif
    return;
  }
  const unsigned long long measuredBefore = g_measuredAcross;
  computePreferredWidths(minWidth, maxWidth);
  if (g_openPasses == 0 || g_measuredAcross != measuredBefore) return;
  keptMin_ = minWidth, keptMax_ = maxWidth, keptPass_ = g_pass;
}

}  // namespace WebCore
