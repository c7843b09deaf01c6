// libFuzzer target for the document hook's pagination: the first eight
// bytes pick the page box, the margin-dweller size, the start byte and up
// to fifteen page turns (the last bit: whether the walk below takes every
// layer); the rest is markup. The page vectors must always have equal
// lengths and end with the terminal entry, the current page must stay
// within them, and nothing may crash; the page reached is then walked into
// its elements and regions, as a viewer takes them.
//
// Run with a memory cap and a time limit, e.g.
//   paginate_fuzzer -malloc_limit_mb=512 -rss_limit_mb=2048 -timeout=10 fuzz/corpus/paginate
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "hooks/DocumentHelperImpl.h"
#include "hooks/LanguageOptions.h"
#include "hooks/LayoutHookRegistration.h"
#include "hooks/RenderTreeAsBElementImpl.h"
#include "platform/webengine/FontCache.h"
#include "support/hookpage/HookPage.h"

namespace {

using namespace WebCore;

void checkVectors(const DocumentHelperImpl& hook) {
  const size_t n = hook.pageTops().size();
  if (hook.pageStartByteLocations().size() != n || hook.pageFlags().size() != n ||
      hook.pageOffsets().size() != n)
    __builtin_trap();
  if (n == 0) __builtin_trap();  // a pagination always ends with its terminal entry
  if (hook.currentPage() < 0 || hook.currentPage() > static_cast<int>(n)) __builtin_trap();
}

}  // namespace

// Fontconfig's process-wide configuration and caches live until exit.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int released = std::atexit([] { FontCache::release(); });
  (void)released;
  static const bool registered = registerLayoutHooks();
  (void)registered;
  if (size < 8) return 0;
  const int width = 100 + data[0] * 4, height = 100 + data[1] * 4;
  const float dweller = (data[2] & 7) / 4.0f;
  const int start = (data[3] << 8 | data[4]) * 4;
  const unsigned turns = data[5] & 15;
  const unsigned directions = data[6] << 8 | data[7];
  const std::string markup(reinterpret_cast<const char*>(data + 8), size - 8);
  HookPage page(markup, width, height, "brevel:/fuzz.html");
  DocumentHelperImpl* hook = page.hook();
  if (!hook) __builtin_trap();
  hook->setIsFirstFrag(data[2] & 8);
  hook->setMarginDwellerSize(dweller);
  hook->setPhysicalTopMargin(data[2] >> 4);
  if (!hook->paginationWithCalculate(start, true)) return 0;
  checkVectors(*hook);
  for (unsigned i = 0; i < turns; ++i) {
    hook->changePageNumber(directions >> i & 1 ? 1 : -1);
    checkVectors(*hook);
  }
  static const std::unique_ptr<LanguageOptions> options(LanguageOptions::getOptionsFor("en"));
  std::vector<BElement> elements;
  std::vector<ActiveRegion> regions;
  RenderTreeAsBElementImpl().belementRepresentation(
      page.frame(), elements, regions, options.get(), false,
      directions >> 15 ? RenderTreeAsBElementImpl::kAllLayersVisible : 0);
  return 0;
}
