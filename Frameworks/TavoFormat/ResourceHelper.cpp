/*
 * Adds attributes to resource URIs and reads them back through the URI generator and extractor,
 * whose zero result becomes true here. The numeric overloads only convert between a number and
 * base-32 text, then go through the text overloads.
 */
#include <string_view>

#include "TavoFormat/BrevelUriText.h"
#include "TavoFormat/ResourceContainer.h"

using namespace brevel_text;

const char* ResourceHelper::getResourceExtension() {
  return FILE_EXT;
}

bool ResourceHelper::addProperty(String& list, const String& key, const String& value) {
  return URIGenerator::addURIAttributeValue(list, value, key, false) == 0;
}

bool ResourceHelper::addProperty(String& list, const String& key, uint32_t value) {
  char digits[16];
  String text;
  // Seven base-32 digits hold any 32-bit value, so the buffer has room to spare.
  if (!f_store_text(text, std::string_view(digits, base32(value, 0, digits)), String::ENC_SYSTEM)) {
    return false;
  }
  return addProperty(list, key, text);
}

bool ResourceHelper::getValueFromURI(String& out, const String& uri, const String& key) {
  if (!BrevelURIFormat::isValidURI(uri)) return false;
  return URIDataExtractor(uri).getURIAttributeValue(out, key) == 0;
}

bool ResourceHelper::getValueFromURI(uint32_t& value, const String& uri, const String& key) {
  String text;
  if (!getValueFromURI(text, uri, key)) return false;
  const SystemText digits(text);
  return parse_base32(digits.view(), value);
}
