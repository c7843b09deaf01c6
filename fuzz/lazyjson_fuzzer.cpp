// libFuzzer target for lazy JSON: arbitrary bytes parsed eagerly (which
// must agree with the installed cJSON) and lazily, then looked up member
// by member down the tree, printed and freed. Any crash, leak or sanitizer
// report is a fault.
//
// Run with a memory cap, e.g.
//   lazyjson_fuzzer -malloc_limit_mb=512 -rss_limit_mb=2048 fuzz/corpus/lazyjson
#include <cstdint>
#include <cstring>
#include <string>

#include "server/json/LazyJson.h"

namespace {

void walk(cJSON* item, int depth) {
  if (!item || depth > 64) return;
  if (lazyjson::cJSON_is_val_object(item)) {
    static const char* const names[] = {"targetId", "sourceId", "ordinal", "a", ""};
    for (const char* name : names) {
      bool found = false;
      lazyjson::cJSON_GetStringItem(item, name, &found);
      lazyjson::cJSON_GetIntItem(item, name, &found);
      lazyjson::cJSON_GetDoubleItem(item, name, &found);
      lazyjson::cJSON_GetBoolItem(item, name, &found);
    }
  }
  for (cJSON* child = item->child; child; child = child->next) walk(child, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  cJSON* eager = lazyjson::cJSON_Parse(text.c_str(), false);
  cJSON* installed = ::cJSON_Parse(text.c_str());
  if ((eager == nullptr) != (installed == nullptr)) __builtin_trap();
  if (eager) {
    char* a = ::cJSON_PrintUnformatted(eager);
    char* b = ::cJSON_PrintUnformatted(installed);
    if ((a == nullptr) != (b == nullptr) || (a && std::strcmp(a, b) != 0)) __builtin_trap();
    cJSON_free(a);
    cJSON_free(b);
  }
  cJSON_Delete(eager);
  cJSON_Delete(installed);

  cJSON* lazy = lazyjson::cJSON_Parse(text.c_str(), true);
  walk(lazy, 0);
  char* printed = lazyjson::cJSON_Print(lazy);
  cJSON_free(printed);
  cJSON_Delete(lazy);
  return 0;
}
