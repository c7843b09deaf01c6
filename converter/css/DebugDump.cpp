#include "converter/css/DebugDump.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<DebugDump*> g_debug_dump{nullptr};
std::mutex g_debug_dump_mutex;  // guards making the object

}  // namespace

void DebugDump::open(const String& base_path, bool enabled, bool html_cleaner) {
  enabled_ = enabled;
  html_cleaner_ = html_cleaner;
  if (!enabled) return;
  base_path_ = base_path;
  index_ = 1;
}

DebugDump* f_get_debug_dump() {
  return g_debug_dump.load(std::memory_order_acquire);
}

// Never freed: builders and importers may still use it while the process
// winds down.
DebugDump& f_ensure_debug_dump() {
  std::lock_guard<std::mutex> lock(g_debug_dump_mutex);
  DebugDump* dump = g_debug_dump.load(std::memory_order_acquire);
  if (dump == nullptr) {
    dump = new DebugDump();
    g_debug_dump.store(dump, std::memory_order_release);
  }
  return *dump;
}
