// libFuzzer target for the viewer library's SVG entry points: the input is
// probed for its size (readSVGImageProperties) and, when it is an SVG
// image, drawn by an SVGViewer into a small exact-size buffer with windows
// chosen by the input's last bytes (negative, past the buffer, past the
// painted image). Any crash or sanitizer report is a fault, and so is a
// probe that disagrees with the viewer, or a write outside the buffer's
// bytes (the guard bands around it must stay as they were).
//
// Run with a memory cap, e.g.
//   vistrelsvg_fuzzer -malloc_limit_mb=1024 -rss_limit_mb=2048 -timeout=10 fuzz/corpus/vistrelsvg
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Vistrel/SVGViewer.h"

namespace {

constexpr int kBufferWidth = 48, kBufferHeight = 32, kGuard = 64;
constexpr unsigned char kGuardByte = 0x5A;

// A small signed number from the byte (-32 to 95).
int offsetFrom(uint8_t byte) {
  return int(byte % 128) - 32;
}

}  // namespace

// Fontconfig's process-wide configuration and caches, which librsvg's text
// reaches through Pango, live until exit.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const int length = static_cast<int>(size);
  int width = -7, height = -7;
  const bool isSVG = readSVGImageProperties(data, length, width, height, nullptr);
  std::unique_ptr<SVGViewer> viewer(SVGViewer::create(data, length, nullptr));
  if (viewer && !isSVG) __builtin_trap();
  if (!viewer) return 0;
  const uint8_t* tail = data + size - std::min<size_t>(size, 6);
  auto pick = [&](size_t i) { return i < std::min<size_t>(size, 6) ? tail[i] : uint8_t(0); };
  std::vector<unsigned char> bytes(size_t(kBufferWidth) * kBufferHeight * 4 + 2 * kGuard,
                                   kGuardByte);
  unsigned char* buffer = bytes.data() + kGuard;
  // The image's own size as the reference (at least 1), the target within
  // a few buffers so that the painted bitmap stays small.
  const int referenceWidth = std::max(width, 1), referenceHeight = std::max(height, 1);
  const int targetWidth = 1 + pick(0) % 96, targetHeight = 1 + pick(1) % 64;
  VLX::Graphics::EColorByteOrder order;
  (void)viewer->render(buffer, kBufferWidth, kBufferHeight, offsetFrom(pick(2)),
                       offsetFrom(pick(3)), referenceWidth, referenceHeight, offsetFrom(pick(4)),
                       offsetFrom(pick(5)), targetWidth, targetHeight, order);
  for (int i = 0; i < kGuard; ++i)
    if (bytes[size_t(i)] != kGuardByte || bytes[bytes.size() - 1 - size_t(i)] != kGuardByte)
      __builtin_trap();
  return 0;
}
