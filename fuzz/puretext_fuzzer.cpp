// libFuzzer target for the pure-text weight of markup: the first two bytes
// choose the window (start and length) into the rest, which is weighed
// there and whole; the weight of a window never exceeds its bytes plus 50
// per byte (an img tag), and nothing outside the window is read (the
// window's bytes are copied to a buffer of their own). Any crash or
// sanitizer report is a fault.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "server/fragloader/FragAssemble.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t textSize = size - 2;
  const size_t start = textSize ? data[0] % (textSize + 1) : 0;
  const size_t length = (textSize - start) ? data[1] % (textSize - start + 1) : 0;
  std::vector<char> window(data + 2 + start, data + 2 + start + length);
  int paragraphs = 0;
  const int weight =
      getPureTextLengthInHTML(window.data(), static_cast<long>(window.size()), 0, &paragraphs);
  if (weight < 0 || static_cast<size_t>(weight) > 51 * window.size()) std::abort();
  if (paragraphs < -1) std::abort();
  std::vector<char> all(data + 2, data + size);
  (void)getPureTextLengthInHTML(all.data(), static_cast<long>(all.size()), 0, nullptr);
  (void)getPureTextLengthInHTML(all.data(), static_cast<long>(length), static_cast<long>(start),
                                nullptr);
  return 0;
}
