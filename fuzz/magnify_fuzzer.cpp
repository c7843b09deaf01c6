// libFuzzer target for the magnify anchors' attribute: arbitrary bytes read
// as the attribute's value by parseAttributes. Where the installed cJSON
// reads the same text as an object with a string "targetId" or "sourceId"
// or a number "ordinal", the outputs must agree with it (braces inside
// strings do not end the lazily kept object early). Any crash, leak or
// sanitizer report is a fault.
//
// Run with a memory cap, e.g.
//   magnify_fuzzer -malloc_limit_mb=512 -rss_limit_mb=2048 fuzz/corpus/magnify
#include <cjson/cJSON.h>

#include <cstdint>
#include <string>

#include "hooks/ActiveRegion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const WebCore::String value = WebCore::fromUTF8(bytes);
  WebCore::String target, source;
  int ordinal = -1;
  WebCore::parseAttributes(value, target, source, ordinal);

  // The installed parser sees the text the attribute's value encodes to.
  const std::string text = WebCore::toUTF8(value);
  cJSON* installed = ::cJSON_Parse(text.c_str());
  if (cJSON_IsObject(installed)) {
    const cJSON* t = ::cJSON_GetObjectItem(installed, "targetId");
    if (cJSON_IsString(t) && target != WebCore::fromUTF8(t->valuestring)) __builtin_trap();
    const cJSON* s = ::cJSON_GetObjectItem(installed, "sourceId");
    if (cJSON_IsString(s) && source != WebCore::fromUTF8(s->valuestring)) __builtin_trap();
    const cJSON* o = ::cJSON_GetObjectItem(installed, "ordinal");
    if (cJSON_IsNumber(o) && ordinal != o->valueint) __builtin_trap();
  }
  cJSON_Delete(installed);
  return 0;
}
