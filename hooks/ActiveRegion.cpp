/*
 * Builds the region record from values its caller supplies, and reads the attribute's JSON into
 * caller-owned outputs that keep their earlier values wherever the JSON gives nothing usable.
 */
#include "hooks/ActiveRegion.h"

#include "server/json/LazyJson.h"

namespace WebCore {

ActiveRegion::ActiveRegion(String targetId, String sourceId, int ordinal, int startByteOffset,
                           int endByteOffset)
    : targetId_(std::move(targetId)),
      sourceId_(std::move(sourceId)),
      ordinal_(ordinal),
      start_(startByteOffset),
      end_(endByteOffset) {}

void parseAttributes(const String& json, String& targetId, String& sourceId, int& ordinal) {
  // Held in a named string so the bytes outlive the parse call, which gets a raw pointer.
  const std::string utf8 = toUTF8(json);
  cJSON* root = lazyjson::cJSON_Parse(utf8.c_str(), true);
  if (!root) return;
  // Members are only looked up in an object; any other value has none.
  if (lazyjson::cJSON_is_val_object(root)) {
    bool found = false;
    const char* target = lazyjson::cJSON_GetStringItem(root, "targetId", &found);
    if (found && target) targetId = fromUTF8(target);
    const char* source = lazyjson::cJSON_GetStringItem(root, "sourceId", &found);
    if (found && source) sourceId = fromUTF8(source);
    const int value = lazyjson::cJSON_GetIntItem(root, "ordinal", &found);
    if (found) ordinal = value;
  }
  // Runs after the last lookup and for non-object values too, so a parsed array or number is also
  // released.
  cJSON_Delete(root);
}

}  // namespace WebCore
