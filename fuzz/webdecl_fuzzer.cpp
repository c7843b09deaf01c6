// libFuzzer target for the web engine's declaration parser: the input is
// an inline style (UTF-8). The declarations are written back, parsed again
// and written again; the two texts must agree. Then the input is given to
// every property as a value through the style object. Any crash or
// sanitizer report is a fault, and so is a written text that does not read
// back to itself.
//
// Run with a memory cap, e.g.
//   webdecl_fuzzer -malloc_limit_mb=512 -rss_limit_mb=2048 fuzz/corpus/webdecl
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/webengine/CSSComputedStyleDeclaration.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/StylePropertySet.h"

using namespace WebCore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 14) return 0;
  const String text = fromUTF8(std::string_view(reinterpret_cast<const char*>(data), size));
  CSSParserContext context;
  context.quirks = size % 2 == 1;
  StylePropertySet set;
  (void)set.parseDeclarations(text, context);
  const String written = set.asText();
  StylePropertySet again;
  (void)again.parseDeclarations(written, context);
  if (again.asText() != written) __builtin_trap();

  RefPtr<Document> doc = Document::create(nullptr);
  (void)doc->writeUTF8("<!DOCTYPE html><body><p id=t>x</p></body>");
  doc->finishParsing();
  Element* p = doc->getElementById(u"t");
  p->setAttribute(u"style", text);
  CSSComputedStyleDeclaration computed(p, PseudoId::None);
  (void)computed.getPropertyValue(CSSPropertyFontSize);
  CSSStyleDeclaration* style = p->style();
  int ec = 0;
  for (int id = 1; id < CSSPropertyCount; ++id) {
    style->setProperty(static_cast<CSSPropertyID>(id), text, id % 3 ? u"" : u"important", ec);
    (void)style->getPropertyValue(static_cast<CSSPropertyID>(id));
  }
  (void)style->cssText();
  for (int id = 1; id < CSSPropertyCount; id += 7)
    (void)computed.getPropertyValue(static_cast<CSSPropertyID>(id));
  return 0;
}
