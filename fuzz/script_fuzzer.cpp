// libFuzzer target for the script compiler and interpreter: the input is
// book-script source. It is compiled; a text that compiles is dumped as an
// image, loaded back and dumped again (the two images must be equal), then
// run in a global object under a small instruction budget, call depth and
// heap limit. Any crash, leak, hang, sanitizer report or unequal image is a
// fault.
//
// Run with a memory cap, e.g.
//   script_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 -timeout=10 fuzz/corpus/script
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Foundation/QLVStream.h"
#include "TavoFormat/QLVInterpretHeap.h"
#include "TavoFormat/QLVInterpretObject.h"
#include "TavoFormat/QLVInterpretScopeChain.h"
#include "TavoFormat/QLVInterpretText.h"
#include "TavoFormat/QLVJavaScript.h"

namespace {

bool image_of(const QLVInterpretText& text, QLVStream& out) {
  return text.dump(out, 65001);
}

void run(QLVJavaScript& engine, const QLVInterpretText& text) {
  engine.set_instruction_budget(20000);
  engine.set_max_call_depth(200);
  QLVInterpretHeap heap;
  heap.set_limits(1u << 14, 1u << 20);
  QLVInterpretRef global;
  if (engine.prepare_global_scope(heap, global, nullptr) != 0) return;
  auto* object = static_cast<QLVInterpretObject*>(heap.get_object(global)->object);
  {
    QLVInterpretScopeChain chain;
    chain.set_heap(&heap);
    if (chain.push_object(global, true) == 0) {
      QLVInterpretRef result;
      (void)engine.execute(text, chain, heap, QLVInterpretRef(), nullptr, &result);
      StrDescriptor shown;
      (void)heap.string_from(result, shown, true);
      heap.remove_reference(result);
    }
  }
  object->empty();
  heap.remove_reference(global);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const StrDescriptor source(data, static_cast<uint32_t>(size));
  QLVInterpretText text;
  ParseError error;
  QLVJavaScript engine;
  if (!engine.parse_text(source, text, error, nullptr)) return 0;
  QLVStream first;
  if (!image_of(text, first)) return 0;
  const uint32_t length = first.get_length();
  unsigned char* bytes = static_cast<unsigned char*>(std::malloc(length ? length : 1));
  first.read(bytes, length);
  QLVInterpretText loaded;
  SLoadState state;
  state.image_length = length;
  if (loaded.load_binary(bytes, length, 65001, state) != 0 || !state.is_complete()) std::abort();
  QLVStream second;
  if (!image_of(loaded, second) || second.get_length() != length) std::abort();
  unsigned char* again = static_cast<unsigned char*>(std::malloc(length ? length : 1));
  second.read(again, length);
  if (length && std::memcmp(bytes, again, length) != 0) std::abort();
  std::free(again);
  std::free(bytes);
  run(engine, text);
  return 0;
}
