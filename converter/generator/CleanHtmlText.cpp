// In-place cleaning of one HTML text.
#include "Foundation/Memory.h"
#include "converter/generator/EntryFunctions.h"
#include "converter/generator/GeneratorMessages.h"
#include "converter/pipeline/HtmlCleaner.h"

int32_t f_clean_html_text(String& text, uint8_t mode, uint16_t language, uint8_t hyphenate) {
  FOwned<HtmlCleaner> cleaner = f_make<HtmlCleaner>(text);
  if (!cleaner) return kErrNotEnoughMemory;
  const bool read = mode == 0 ? cleaner->parse_balanced() : cleaner->parse_plain();
  if (!read) return cleaner->get_error();
  // Written beside the text and moved in only when it succeeded, so that a
  // failed write leaves the text as it was.
  String cleaned;
  cleaned.set_encoding(text.get_encoding());
  if (cleaner->write(cleaned, language, hyphenate != 0) != 0) return cleaner->get_error();
  const int32_t name = text.get_name_id();
  text.move_from(cleaned);
  text.set_name_id(name);
  text.select_all();
  return 0;
}
