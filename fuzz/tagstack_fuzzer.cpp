// libFuzzer target for TagStack::load_state: the input is a saved tag-stack
// state as it stands. A state that loads is walked (records, attributes,
// descriptions), saved again and loaded once more, and must give the same
// words. Any crash, leak, hang or sanitizer report is a fault.
//
// Run with a memory cap, e.g.
//   tagstack_fuzzer -malloc_limit_mb=512 -rss_limit_mb=2048 -timeout=20 fuzz/corpus/tagstack
#include <cstdint>
#include <cstdlib>

#include "Foundation/QLVStream.h"
#include "TavoFormat/TagStack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  QLVStream stream;
  if (size && !stream.write(data, static_cast<uint32_t>(size))) return 0;
  const StyleSheet sheet;
  TagStack stack;
  if (!stack.load_state(stream, sheet)) {
    if (!stack.is_empty()) std::abort();
    return 0;
  }
  uint32_t index = 0;
  for (uint32_t n = 0; stack.get_tag_index_from_top(index, n); ++n) {
    for (uint32_t cursor = TagStack::kNoIndex; stack.get_next_attr_index(index, cursor);) {
      uint32_t value = 0;
      StrDescriptor text;
      stack.get_attr_value(cursor, value);
      stack.get_attr_value(cursor, text);
    }
    CSSDescription description;
    stack.get_css_description(description, n);
  }
  QLVStream again;
  if (!stack.save_state(again)) return 0;
  TagStack reloaded;
  if (!reloaded.load_state(again, sheet) || reloaded.get_word_count() != stack.get_word_count())
    std::abort();
  for (uint32_t i = 0; i < stack.get_word_count(); ++i)
    if (reloaded.word(i) != stack.word(i)) std::abort();
  return 0;
}
